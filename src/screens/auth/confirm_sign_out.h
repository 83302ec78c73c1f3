#pragma once
#include <QCoroTask>
#include <QWidget>

class SessionController;

// "Sign out?" and, when answered, signs out and waits for it.
QCoro::Task<void> confirmSignOut(QWidget *context, SessionController &session);
