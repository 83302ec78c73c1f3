#pragma once
// Runs a user action and reports its outcome as a snack bar.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

using Action = std::function<QCoro::Task<void>()>;
// After a lost answer (no answer came, status 0): reads the record again and
// tells whether it now shows the action done.
using Settle = std::function<QCoro::Task<bool>()>;

// Awaits the action. On success shows `done` (when given), tells the action
// area the context stands in (action_area.h) and gives true. An ApiError shows
// its message and gives false; but when no answer came and `settle` finds the
// action done all the same, it shows `done` instead and gives true (the area
// is not told: the answer was not the action's own). Both show in the window
// the context stood in, also when the context itself has gone meanwhile (a
// button rebuilt with its pane); not when the window went. Any other error is
// reported with qWarning and gives false: nothing escapes into the event loop,
// the client goes on running.
QCoro::Task<bool> attempt(QWidget *context, Action action, std::optional<QString> done = std::nullopt,
                          Settle settle = {});
