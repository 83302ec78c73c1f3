#pragma once
// The inbox's writes: marking read (one notification as it opens, in
// InboxRows::open, or all of them).
#include <QCoroTask>

class Container;
class QWidget;

// Marks every notification read, through attempt (the message of a refusal
// shows as a snack bar).
QCoro::Task<void> markAllRead(QWidget *context, Container &container);
