/*
 * Draws icons as font glyphs, either as a widget of their own or inside another widget's painting.
 * Both ways end in paintIcon(), which keeps finished glyphs in the shared QPixmapCache and copies
 * them on later paints. ZdIcon looks its colour up at each paint, so a repaint is enough to pick
 * up a changed palette.
 */
#include "ui/kit/icon.h"

#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPixmapCache>
#include <cmath>

ZdIcon::ZdIcon(const QString &name, qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), name_(name), size_(size), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A repaint is enough, with no new layout pass, because the size hint depends on size_ alone.
void ZdIcon::setName(const QString &name) {
    name_ = name;
    update();
}

void ZdIcon::setColor(ColorFn color) {
    color_ = std::move(color);
    update();
}

QSize ZdIcon::sizeHint() const {
    const int s = int(std::ceil(size_));
    return {s, s};
}

void ZdIcon::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZdColors &z = ZdContext::c(this);
    paintIcon(p, rect(), name_, size_, color_ ? color_(z) : z.ink);
}

void paintIcon(QPainter &p, const QRectF &rect, const QString &name, qreal size, const QColor &color) {
    if (name.isEmpty()) return;
    // Names the table lacks are drawn through the icon font's ligatures.
    const QString known = iconGlyph(name);
    const QString glyph = known.isEmpty() ? name : known;
    const auto drawGlyph = [&](QPainter &q, const QRectF &r) {
        q.setRenderHint(QPainter::TextAntialiasing);
        q.setFont(iconFont(size));
        q.setPen(color);
        q.drawText(r, Qt::AlignCenter, glyph);
    };
    const QTransform world = p.worldTransform();
    // The copy below is made without a transform, which can stand in for a plain shift but not for
    // scaling or rotation; those cases draw the glyph directly.
    if (world.type() > QTransform::TxTranslate || !p.device() || rect.isEmpty()) {
        p.save();
        drawGlyph(p, rect);
        p.restore();
        return;
    }
    // Shaping a glyph costs more than copying it: each icon is drawn once per
    // size, colour, pixel ratio and place within a pixel, then copied. The
    // copy lands on whole pixels with the glyph where it would have been drawn.
    const QPointF at = world.map(rect.topLeft());
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    // A rectangle at (10.5, 4) gives whole (10, 4) and within (0.5, 0); the half pixel is drawn
    // into the pixmap.
    const QPointF within = at - whole;
    const qreal dpr = p.device()->devicePixelRatioF();
    // Anything new that alters the drawn glyph must join this key, or a picture made for other
    // settings is returned. A changed fontsGeneration() leaves the earlier pictures unmatched.
    const QString key = QStringLiteral("zd-icon:%1:%2:%3:%4:%5x%6:%7,%8:%9")
                            .arg(name)
                            .arg(size)
                            .arg(color.rgba(), 0, 16)
                            .arg(dpr)
                            .arg(rect.width())
                            .arg(rect.height())
                            .arg(within.x())
                            .arg(within.y())
                            .arg(fontsGeneration());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // The offset within the pixel needs room too: 24 wide plus 0.5 at a pixel ratio of 2 gives
        // 49 device pixels.
        pixmap = QPixmap(QSize(int(std::ceil((rect.width() + within.x()) * dpr)),
                               int(std::ceil((rect.height() + within.y()) * dpr))));
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter q(&pixmap);
        q.setRenderHints(p.renderHints());
        drawGlyph(q, QRectF(within, rect.size()));
        q.end();
        QPixmapCache::insert(key, pixmap);
    }
    p.save();
    // The point in whole already has the shift applied by world.map(), so leaving the transform on
    // would shift the icon twice.
    p.setWorldTransform(QTransform());
    p.drawPixmap(whole, pixmap);
    p.restore();
}
