#pragma once
// Col: children stacked with a fixed gap (absent ones skipped). Two: two
// components side by side, each half of the width left after a 10 px gap.
#include <QList>
#include <QWidget>

class QVBoxLayout;

// A widget's height at a width: its height-for-width where it has one, else
// its size hint's height; 0 for no widget.
int heightAtWidth(const QWidget *widget, int width);

class Col : public QWidget {
    Q_OBJECT
public:
    explicit Col(qreal gap = 10, const QList<QWidget *> &children = {}, QWidget *parent = nullptr);
    void add(QWidget *child);
    int count() const;

private:
    QVBoxLayout *layout_;
};

class Two : public QWidget {
    Q_OBJECT
public:
    Two(QWidget *first, QWidget *second, QWidget *parent = nullptr);
    QWidget *first() const { return first_; }
    QWidget *second() const { return second_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    static int heightOf(const QWidget *w, int width);
    QWidget *first_;
    QWidget *second_;
};
