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
    ColorFn color; // empty: ink
    qreal size = 15;
    qreal height = 22; // line height in pixels
    int weight = 400;
    bool mono = false; // IBM Plex Mono and its fallbacks
    qreal letterSpacing = 0; // extra pixels between letters (capital labels, codes)

    QColor colorIn(const ZdColors &z) const { return color ? color(z) : z.ink; }
    qreal lineHeightRatio() const { return height / size; }
    QFont font() const;
};

// ts(): colour (ink when absent), line height (size + 7 when absent), size 15,
// weight 400. ts() is 15/22; ts(role(&ZdColors::muted), 18, 13) the muted caption.
Ts ts(ColorFn color = {}, std::optional<qreal> height = std::nullopt, qreal size = 15, int weight = 400);

// The text styles the screens use, named by what they are (size / line
// height). A screen takes one of these; a size outside them is the exception
// that a comment there explains. Colour and weight stay the caller's.
namespace styles {
// A record's title at the head of its screen: 26/32 semibold.
inline Ts recordTitle(ColorFn color = {}) { return ts(std::move(color), 32, 26, 600); }
// The top bar's page title, a money total: 24/30 semibold.
inline Ts pageTitle(ColorFn color = {}) { return ts(std::move(color), 30, 24, 600); }
// A prompt's or gate screen's title, a big figure: 22/28 semibold.
inline Ts sheetTitle(ColorFn color = {}) { return ts(std::move(color), 28, 22, 600); }
// A dialog's and a pane's title: 20/26 semibold.
inline Ts paneTitle(ColorFn color = {}) { return ts(std::move(color), 26, 20, 600); }
// A card's headline: 19/26 semibold.
inline Ts cardTitle(ColorFn color = {}) { return ts(std::move(color), 26, 19, 600); }
// A section title: 18/24 semibold.
inline Ts sectionTitle(ColorFn color = {}) { return ts(std::move(color), 24, 18, 600); }
// A field's label, a form heading: 16/23 semibold.
inline Ts label(ColorFn color = {}, int weight = 600) { return ts(std::move(color), 23, 16, weight); }
// A row's title: 16/22.
inline Ts rowTitle(ColorFn color = {}, int weight = 500) { return ts(std::move(color), 22, 16, weight); }
// The body text: 15/22.
inline Ts body(ColorFn color = {}, int weight = 400) { return ts(std::move(color), 22, 15, weight); }
// The 14 px body line: 14/20, a row's subtitle.
inline Ts bodySmall(ColorFn color = {}, int weight = 400) { return ts(std::move(color), 20, 14, weight); }
// The muted caption used across the client: 13/18.
inline Ts caption(ColorFn color = role(&ZdColors::muted), int weight = 400) {
    return ts(std::move(color), 18, 13, weight);
}
// A column head, a small capital label, a count: 12/16 semibold.
inline Ts tag(ColorFn color = role(&ZdColors::muted), int weight = 600) { return ts(std::move(color), 16, 12, weight); }
} // namespace styles
