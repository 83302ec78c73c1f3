/*
 * Asks before signing out, watching the session through a weak pointer because it may be destroyed
 * while the question is open.
 */
#include "screens/auth/confirm_sign_out.h"

#include "core/session.h"
#include "ui/prompts/confirm.h"

#include <QPointer>

QCoro::Task<void> confirmSignOut(QWidget *context, SessionController &session) {
    QPointer<SessionController> guard(&session);
    const bool yes = co_await confirm(context, QStringLiteral("Sign out"), QStringLiteral("Sign out?"));
    if (yes && guard) co_await guard->signOut();
}
