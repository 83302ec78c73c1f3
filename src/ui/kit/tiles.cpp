/*
 * Lays number tiles out side by side, each a rounded card with a large value over a muted caption,
 * its colours looked up from the theme when painted.
 */
#include "ui/kit/tiles.h"

#include "ui/kit/surface.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

Tiles::Tiles(const QList<Tile> &tiles, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Equal stretch, with the tiles' Ignored width policy, shares the row evenly however long a
    // value is.
    for (const Tile &t : tiles) row->addWidget(new TileBox(t, this), 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TileBox::TileBox(const Tile &tile, QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(0);
    ColorFn valueColor;
    if (tile.tone) {
        const QString tone = *tile.tone;
        // The tone is copied into the closure, which is still called after the Tile reference has
        // gone.
        valueColor = [tone](const ZdColors &z) { return z.tone(tone).text; };
    }
    auto *value = new ZdText(tile.value, ts(valueColor, 32, 26, 600), this);
    value->setShrinkToFit(true);
    value->setObjectName(QStringLiteral("zdTileValue"));
    col->addWidget(value);
    col->addWidget(new ZdText(tile.label, ts(role(&ZdColors::muted), 18, 13), this));
    // Takes up the spare height below the caption when a neighbour is taller.
    col->addStretch(1);
    setAccessibleName(tile.value + QStringLiteral(" ") + tile.label);
}

void TileBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    paintSurface(p, rect(), 14, z.surface, z.line);
}
