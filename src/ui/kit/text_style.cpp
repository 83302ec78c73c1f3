/*
 * Fills a Ts from a few arguments and makes the QFont for one; colour and line height stay outside
 * the font, for the drawing code.
 */
#include "ui/kit/text_style.h"

#include "ui/scaffold/fonts.h"

QFont Ts::font() const {
    QFont f = mono ? zdMonoFont(size, weight) : zdFont(size, weight);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

Ts ts(ColorFn color, std::optional<qreal> height, qreal size, int weight) {
    Ts t;
    t.color = std::move(color);
    t.size = size;
    t.height = height.value_or(size + 7);
    t.weight = weight;
    return t;
}
