#pragma once
// The few colours that are the same in both themes, each named once by its
// role. Every other colour is the palette's (core/theme.h), by role.
#include <QColor>
#include <QList>

namespace fixedColors {
QColor onStrong(); // white: words and glyphs on strong faces (lamps, avatars, photos)
QColor dangerFill(bool dark); // the filled danger button's face, by brightness
QColor brandFace(); // the brand mark's square
const QList<QColor> &brandBars(); // its three bars, top to bottom
const QList<QColor> &avatars(); // the person marks' faces
QColor dialogBarrier(); // black at 45 % behind a centred dialog
QColor slideBarrier(); // behind a panel sliding in from the side
QColor searchBarrier(); // behind the search panel
QColor shadow(int alpha); // black at `alpha`, for shadows
} // namespace fixedColors
