#pragma once
// Text styles of the kit: size / line height in logical pixels, weight on the
// 100..900 scale, colour by palette role (resolved at paint time, so a theme
// change needs no rebuild).
#include "core/theme.h"

#include <QColor>
#include <QFont>
#include <functional>
#include <optional>

using ColorFn = std::function<QColor(const ZdColors &)>;

// A palette role as a colour function: role(&ZdColors::muted).
inline ColorFn role(QColor ZdColors::*member) {
    return [member](const ZdColors &z) { return z.*member; };
}
// A fixed colour (the few outside the palette: white on coloured faces).
inline ColorFn fixedColor(QColor color) {
    return [color](const ZdColors &) { return color; };
}

struct Ts {
    ColorFn color;     // empty: ink
    qreal size = 15;
    qreal height = 22;  // line height in pixels
    int weight = 400;
    bool mono = false;  // IBM Plex Mono and its fallbacks
    qreal letterSpacing = 0;  // extra pixels between letters (capital labels, codes)

    QColor colorIn(const ZdColors &z) const { return color ? color(z) : z.ink; }
    qreal lineHeightRatio() const { return height / size; }
    QFont font() const;
};

// ts(): colour (ink when absent), line height (size + 7 when absent), size 15,
// weight 400. ts() is 15/22; ts(role(&ZdColors::muted), 18, 13) the muted caption.
Ts ts(ColorFn color = {}, std::optional<qreal> height = std::nullopt, qreal size = 15, int weight = 400);
