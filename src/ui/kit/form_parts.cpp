/*
 * Provides an error line that a form fills or hides, and a tappable tile that paints its own icon
 * and label. The tile's look and chosen state are fixed at construction; paintFace() works out
 * positions from the current size and cuts a label that does not fit with an ellipsis.
 */
#include "ui/kit/form_parts.h"

#include "ui/kit/icon.h"
#include "ui/kit/text_style.h"
#include "ui/scaffold/theme_apply.h"

#include <QFontMetrics>
#include <QPainter>

ZdText *fieldErrorText() {
    auto *t = new ZdText({}, ts(role(&ZdColors::danger), 18, 13));
    t->hide();
    return t;
}

void showFieldError(ZdText *line, const std::optional<QString> &message) {
    if (!line) return;
    line->setText(message.value_or(QString()));
    // Visibility follows the presence of a message, not its text, so an empty string still shows
    // the line.
    line->setVisible(message.has_value());
}

ChoiceTile::ChoiceTile(const QString &icon, const QString &label, bool chosen, std::function<void()> onTap, Look look)
    : icon_(icon), label_(label), chosen_(chosen), look_(look) {
    setOnTap(std::move(onTap));
    setAccessibleName(label);
    setSelectedState(chosen);
    setShapeRadius(12);
    if (look_ == Look::Stacked)
        setMinimumHeight(76);
    else
        setFixedHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ChoiceTile::sizeHint() const { return look_ == Look::Stacked ? QSize(100, 76) : QSize(120, 64); }

void ChoiceTile::paintFace(QPainter &p) {
    const ZdColors &z = zdc(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(chosen_ ? z.ink : z.line, chosen_ ? 2 : 1));
    p.setBrush(chosen_ ? z.surfaceSoft : z.surface);
    // Drawn 1 px inside the edge because a pen straddles its path: the 2 px outline would
    // otherwise lose its outer half.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    const QColor glyph = chosen_ ? z.ink : z.muted;
    if (look_ == Look::Stacked) {
        paintIcon(p, QRectF(0, 12, width(), 26), icon_, 24, glyph);
        const QFont f = ts({}, 18, 13, chosen_ ? 600 : 500).font();
        p.setFont(f);
        p.setPen(z.ink);
        p.drawText(QRectF(4, 44, width() - 8, 20), Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(label_, Qt::ElideRight, width() - 8));
        return;
    }
    const QFont f = ts({}, 20, 15, chosen_ ? 600 : 500).font();
    const int tw = QFontMetrics(f).horizontalAdvance(label_);
    // Centres icon, 8 px gap and label as one group: at width 120 with a label of 60, x is (120 -
    // 92) / 2 = 14 and the text starts at 46. A long label would push x below zero, hence the
    // floor of 8.
    const int x = qMax(8, (width() - (24 + 8 + tw)) / 2);
    paintIcon(p, QRectF(x, (height() - 24) / 2.0, 24, 24), icon_, 24, glyph);
    p.setFont(f);
    p.setPen(z.ink);
    p.drawText(QRectF(x + 32, 0, width() - x - 36, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(label_, Qt::ElideRight, width() - x - 36));
}
