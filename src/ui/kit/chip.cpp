/*
 * Paints a one-line label on a rounded, tone-coloured face, and wraps a set of widgets in a flow
 * layout. The size hint and the painting add up the same parts, 8 px at each side plus an icon and
 * its gap if there is one, so the text fits at the hinted width and is elided when the chip gets
 * less.
 */
#include "ui/kit/chip.h"

#include "ui/scaffold/fonts.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
QFont chipFont() { return zdFont(13, 600); }
constexpr int kIcon = 15;
} // namespace

ZdChip::ZdChip(const QString &label, const QString &tone, const QString &icon, QWidget *parent)
    : QWidget(parent), label_(label), tone_(tone), icon_(icon) {
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize ZdChip::sizeHint() const {
    const QFontMetricsF fm(chipFont());
    // Rounded up, since a width cut down to whole pixels could bring on the ellipsis: a 40.2 px
    // label with an icon asks for 16 + 41 + 20 = 77 px.
    int w = 16 + int(std::ceil(fm.horizontalAdvance(label_)));
    if (!icon_.isEmpty()) w += kIcon + 5;
    return {w, 24};
}

// Leaves 12 px for the text, so a tight layout can shorten the label: 28 px without an icon, 48 px
// with one.
QSize ZdChip::minimumSizeHint() const { return {16 + (icon_.isEmpty() ? 0 : kIcon + 5) + 12, 24}; }

void ZdChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ToneColors t = ZdContext::c(this).tone(tone_);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, t.face);
    qreal x = 8;
    if (!icon_.isEmpty()) {
        paintIcon(p, QRectF(x, (height() - kIcon) / 2.0, kIcon, kIcon), icon_, kIcon, t.text);
        x += kIcon + 5;
    }
    const QFont font = chipFont();
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(t.text);
    const QString shown = fm.elidedText(label_, Qt::ElideRight, width() - x - 8);
    p.drawText(QPointF(x, (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent()), shown);
}

ChipRow::ChipRow(const QList<QWidget *> &items, QWidget *parent) : QWidget(parent) {
    auto *flow = new FlowLayout(this, 8, 8);
    for (QWidget *w : items)
        if (w) flow->addWidget(w);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int ChipRow::count() const { return layout()->count(); }
