#pragma once
// A circular indeterminate spinner; turns only while visible. It redraws only
// itself, at most once per frame of its display (and never above 60 a second).
#include "ui/kit/text_style.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(qreal diameter = 36, qreal stroke = 4, ColorFn color = role(&ZdColors::primary), QWidget *parent = nullptr);
    void setColor(ColorFn color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The frames it asked for so far, and the time between two of them.
    int frames() const { return frames_; }
    int frameInterval() const { return timer_.interval(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    qreal diameter_, stroke_;
    ColorFn color_;
    QTimer timer_;
    QElapsedTimer clock_;
    int frames_ = 0;
};
