#pragma once
// A press that lands on a button the user has not seen yet is not the user's
// choice: a detail pane that moves on to the next record puts the new
// record's button where the pointer already is, and a button that has just
// run its action may act on something else now. Such presses are dropped for
// a short grace time. The grace belongs to the window (the app sets it from
// its view settings); a window without one drops nothing.
#include <chrono>

class QWidget;

namespace press_grace {

void setGrace(QWidget *window, std::chrono::milliseconds grace);
// The grace of the window that shows `widget`; zero when none was set.
std::chrono::milliseconds of(const QWidget *widget);

// Marks a subtree whose content is replaced under the pointer (a split view's
// detail pane): buttons inside it take no press for the grace after they appear.
void markArrivalArea(QWidget *area);
bool inArrivalArea(const QWidget *widget);

} // namespace press_grace
