/*
 * Paints a rounded track and clips a fill to it, whose width follows the fraction kept by
 * setFraction().
 */
#include "ui/kit/bar.h"

#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

Bar::Bar(qreal fraction, QWidget *parent) : QWidget(parent) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFraction(fraction);
}

void Bar::setFraction(qreal fraction) {
    // NaN and infinities count as 0; 1.7 becomes 1, and 0.456 is named 46%.
    fraction_ = std::isfinite(fraction) ? qBound<qreal>(0, fraction, 1) : 0;
    setAccessibleName(QStringLiteral("%1%").arg(qRound(fraction_ * 100)));
    update();
}

void Bar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, width(), 6), 3, 3);
    p.fillPath(track, z.line);
    if (fraction_ > 0) {
        // At 1% of 120 px the fill is 1.2 px wide and would stick out of the track's round end.
        p.setClipPath(track);
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 0, width() * fraction_, 6), 3, 3);
        p.fillPath(fill, z.ok);
    }
}
