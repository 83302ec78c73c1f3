#pragma once
// A walk of a window's accessibility tree, as a screen reader meets it: every
// shown element that a user can act on or move to must say what it is.
#include <QStringList>

class QWidget;

namespace testing_support {

// The shown interactive elements under `root` (buttons, tick boxes, links,
// tabs, fields, list items, table rows, cells and column heads, and anything
// that can be pressed or ticked) whose accessible name is empty, each
// described by its role, class, object name and the names around it.
QStringList unnamedControls(QWidget *root);

// How many shown interactive elements the walk met (so that a walk of an
// empty window does not pass for a named one).
int interactiveCount(QWidget *root);

} // namespace testing_support
