#pragma once
#include <functional>
class QWidget;
// Whether the widget's window is wide: at least 900 wide and 480 high.
bool isWideWindow(const QWidget *widget);
// Calls changed whenever the widget's window crosses the wide line (and when
// the widget is shown or moves to another window), for sizes that depend on it.
void followWide(QWidget *widget, std::function<void()> changed);
