/*
 * Paints a tappable line of text sized to its own words; measuring and painting must use the same
 * font and padding, or the text is cut short.
 */
#include "ui/kit/link_text.h"

#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QPainter>
#include <cmath>

LinkText::LinkText(const QString &text, std::function<void()> onTap, QWidget *parent) : ZdTappable(parent) {
    setText(text);
    radius_ = 6;
    inertSwallows_ = true;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap(std::move(onTap));
}

QSize LinkText::sizeHint() const {
    const QFontMetricsF fm(zdFont(14, 600));
    // Rounded up, so that a fractional text width still fits without an ellipsis.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 8, 21 + 8};
}

void LinkText::paintFace(QPainter &p) {
    const QFont font = zdFont(14, 600);
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(ZdContext::c(this).accent);
    const QString shown = fm.elidedText(text(), Qt::ElideRight, width() - 8);
    // drawText() takes the baseline here: an ascent of 14 and a descent of 3 in the 21 px line
    // give 4 + 2 + 14 = 20.
    p.drawText(QPointF(4, 4 + (21 - (fm.ascent() + fm.descent())) / 2 + fm.ascent()), shown);
}
