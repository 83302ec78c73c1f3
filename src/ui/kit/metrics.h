#pragma once
// The kit's repeated sizes by name, in logical pixels (spacings are `gap`, in
// layout.h). A size that stands in one place only stays there, with a comment
// where it is not plain.
#include <QSize>

namespace metric {
constexpr int control = 44; // a one-line control on a wide window; a square icon button
constexpr int switcher = 48; // the height of a row of choices (Switcher)
constexpr int listSwitcher = 360; // the switcher above a wide list or table
constexpr int chatColumn = 300; // the rooms list and the room's details beside a chat
constexpr int gateColumn = 440; // the card and the column of a gate page
constexpr QSize photo(140, 96); // a photo tile and the box that adds one
} // namespace metric
