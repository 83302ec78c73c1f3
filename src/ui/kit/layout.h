#pragma once
// Col: children stacked with a fixed gap (absent ones skipped). Two: two
// components side by side, each half of the width left after a 10 px gap.
#include <QList>
#include <QWidget>

class QVBoxLayout;

// The kit's spacings by name, in logical pixels. A screen spaces its parts with
// these; another figure is the exception that a comment there explains.
namespace gap {
constexpr int hair = 2; // a title and its second line
constexpr int tight = 4; // lines of one block
constexpr int small = 6; // chips, marks and texts of one row
constexpr int item = 8; // items of a small group
constexpr int row = 10; // the kit's default: rows, a title and its list
constexpr int group = 12; // groups in a card
constexpr int block = 16; // blocks of a pane, a page's side padding
constexpr int section = 20; // sections of a screen
constexpr int wide = 24; // sections of a wide page
} // namespace gap

// A widget's height at a width: its height-for-width where it has one, else
// its size hint's height; 0 for no widget.
int heightAtWidth(const QWidget *widget, int width);

class Col : public QWidget {
    Q_OBJECT
public:
    explicit Col(qreal gap = gap::row, const QList<QWidget *> &children = {}, QWidget *parent = nullptr);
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
