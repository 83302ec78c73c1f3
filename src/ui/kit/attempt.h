#pragma once
// Runs a user action and reports its outcome as a snack bar.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

using Action = std::function<QCoro::Task<void>()>;

// Awaits the action. On success shows `done` (when given) and gives true. An
// ApiError shows its message and gives false. Both show in the window the
// context stood in, also when the context itself has gone meanwhile (a button
// rebuilt with its pane); not when the window went. Any other error is reported with qWarning and gives false:
// nothing escapes into the event loop, the client goes on running.
QCoro::Task<bool> attempt(QWidget *context, Action action, std::optional<QString> done = std::nullopt);
