#include "ui/kit/icon.h"

#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <cmath>

ZdIcon::ZdIcon(const QString &name, qreal size, ColorFn color, QWidget *parent)
    : QWidget(parent), name_(name), size_(size), color_(std::move(color)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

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
    if (name.isEmpty())
        return;
    // Names the table lacks are drawn through the icon font's ligatures.
    const QString known = iconGlyph(name);
    const QString glyph = known.isEmpty() ? name : known;
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(iconFont(size));
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, glyph);
    p.restore();
}
