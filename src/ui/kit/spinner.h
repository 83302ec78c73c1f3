#pragma once
// A circular indeterminate spinner; turns only while visible.
#include "ui/kit/text_style.h"

#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(qreal diameter = 36, qreal stroke = 4, ColorFn color = role(&ZdColors::primary), QWidget *parent = nullptr);
    void setColor(ColorFn color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    qreal diameter_, stroke_;
    ColorFn color_;
    QTimer timer_;
    int step_ = 0;
};
