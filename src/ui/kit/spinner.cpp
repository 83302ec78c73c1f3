/*
 * Draws a turning arc whose angle comes from a running clock, while a timer merely asks for
 * repaints. Showing the widget picks the interval and starts the timer, and hiding it stops the
 * timer. The clock runs on while hidden, so the arc reappears where the elapsed time puts it.
 */
#include "ui/kit/spinner.h"

#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QScreen>
#include <cmath>

Spinner::Spinner(qreal diameter, qreal stroke, ColorFn color, QWidget *parent)
    : QWidget(parent), diameter_(diameter), stroke_(stroke), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Loading"));
    timer_.setInterval(17);
    connect(&timer_, &QTimer::timeout, this, [this] {
        ++frames_;
        update();
    });
    clock_.start();
}

void Spinner::setColor(ColorFn color) {
    color_ = std::move(color);
    update();
}

QSize Spinner::sizeHint() const {
    const int s = int(std::ceil(diameter_));
    return {s, s};
}

void Spinner::showEvent(QShowEvent *) {
    // One step per frame of the display it is on, 60 a second at most.
    const qreal rate = screen() ? screen()->refreshRate() : 60;
    // Rounding up keeps the rate under the limit: 60 Hz gives 16.67, so 17 ms; 144 Hz is held to
    // 60 and also gives 17; 30 Hz gives 34. The lower bound of 1 keeps a reported rate of 0 from
    // dividing by zero.
    timer_.setInterval(int(std::ceil(1000.0 / qBound<qreal>(1, rate, 60))));
    timer_.start();
}

void Spinner::hideEvent(QHideEvent *) { timer_.stop(); }

void Spinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    // The colour is looked up at each paint, so a changed palette shows at the next frame.
    QPen pen(color_ ? color_(z) : z.primary, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal d = qMin(width(), height()) - stroke_;
    const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
    // A 270 degree arc going round once every two seconds, whatever the frame rate.
    const int start = -int(clock_.elapsed() % 2000 * 360 / 2000) * 16;
    // Qt counts sixteenths of a degree, anticlockwise from three o'clock. At 500 ms start is -90 *
    // 16, so the arc begins at 0, a quarter turn clockwise from its place at twelve.
    p.drawArc(r, start + 90 * 16, 270 * 16);
}
