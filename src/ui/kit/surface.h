#pragma once
// The painters of the kit's raised faces: a rounded surface with its hairline
// border, and the soft shadow under an elevated card.
#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The shape of a rounded face over `r`, half a pixel inside it so that a 1 px
// border stroked along it stays within `r`.
QPainterPath surfaceShape(const QRectF &r, qreal radius);

// Fills a rounded face and strokes its 1 px border along surfaceShape; with no
// border colour the face fills the whole of `r`.
void paintSurface(QPainter &p, const QRectF &r, qreal radius, const QColor &face, const QColor &border = QColor());

// The soft shadow of a card raised to `elevation`: max(4, elevation / 2)
// rounded layers that grow outwards, more below the card than above it, each
// adding colour.alpha() / (layers + 2). The painter's hints are the caller's.
void paintCardShadow(QPainter &p, const QRectF &card, qreal radius, int elevation, const QColor &colour);
