#pragma once
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;

// The bottom bar of a form or detail screen. From 700 px of its own width, and
// while every button fits at its full label, the note and the buttons stand
// in one row; otherwise they stack full width.
class FootBar : public QWidget {
    Q_OBJECT
public:
    FootBar(QList<QWidget *> buttons, std::optional<QString> note = std::nullopt, QWidget *parent = nullptr);
    bool isRow() const { return row_; }
    const QList<QWidget *> &buttons() const { return buttons_; }
    QWidget *noteLabel() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int rowWidth = 700;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void arrange(bool row);
    bool fitsRow(int width) const;
    static int rowButtonWidth(const QWidget *button);
    QList<QWidget *> buttons_;
    QLabel *note_ = nullptr;
    bool row_ = false;
    bool arranged_ = false;
};
