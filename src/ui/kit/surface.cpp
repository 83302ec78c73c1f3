/*
 * Paints rounded faces and card shadows with the caller's painter. A bordered face shares one path
 * between fill and stroke, so the two edges agree.
 */
#include "ui/kit/surface.h"

#include <QPainter>

QPainterPath surfaceShape(const QRectF &r, qreal radius) {
    QPainterPath shape;
    shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return shape;
}

void paintSurface(QPainter &p, const QRectF &r, qreal radius, const QColor &face, const QColor &border) {
    if (!border.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        p.fillPath(shape, face);
        return;
    }
    const QPainterPath shape = surfaceShape(r, radius);
    p.fillPath(shape, face);
    p.strokePath(shape, QPen(border, 1));
}

void paintCardShadow(QPainter &p, const QRectF &card, qreal radius, int elevation, const QColor &colour) {
    p.save();
    p.setPen(Qt::NoPen);
    const int layers = qMax(4, elevation / 2);
    QColor layer = colour;
    // Whole-number division: at elevation 12 there are 6 layers, and an alpha of 80 gives each 80
    // / 8 = 10.
    layer.setAlpha(colour.alpha() / (layers + 2));
    p.setBrush(layer);
    for (int i = layers; i >= 1; --i) {
        // For elevation 12 the outermost layer grows by 6: 3.6 above the card, 6 at the sides and
        // 8.4 below.
        const qreal grow = elevation * 0.5 * i / layers;
        p.drawRoundedRect(card.adjusted(-grow, -grow * 0.6, grow, grow * 1.4), radius + grow, radius + grow);
    }
    p.restore();
}
