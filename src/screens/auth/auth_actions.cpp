/*
 * Runs the gate's requests as coroutines: a write goes out first, and the session is reloaded or
 * signed in once that write has succeeded. A failure leaves as an exception at its co_await, so
 * the later steps do not run. Widgets come in as QPointer, because a screen may close while an
 * answer is awaited.
 */
#include "screens/auth/auth_actions.h"

#include "core/create_key.h"
#include "core/session.h"
#include "data/auth_writes.h"
#include "ui/kit/field.h"

QCoro::Task<void> reloadSession(GateServices s) { co_await s.controller().reload(); }
QCoro::Task<void> signOutOf(GateServices s) { co_await s.controller().signOut(); }

QCoro::Task<void> askToJoin(GateServices s, QPointer<ZdField> code) {
    // Read before the first wait into a copy of its own, so the request does not depend on the
    // field living on.
    const QString joinCode = code ? code->text().trimmed() : QString();
    auto sent = auth_writes::askToJoin(s.doing, joinCode);
    co_await std::move(sent);
    // Emptied only once the request is in.
    if (code) code->setText({});
    co_await s.controller().reload();
}

QCoro::Task<void> startCompany(GateServices s, QPointer<ZdField> name, std::shared_ptr<CreateKey> key) {
    const QString orgName = name ? name->text().trimmed() : QString();
    auto sent = auth_writes::startCompany(s.doing, orgName, key->headers());
    co_await std::move(sent);
    // Not reached when the request failed, so another press then sends the same key. It comes
    // before the reload, so a failed reload does not leave the used key in place.
    key->renew();
    co_await s.controller().reload();
}

QCoro::Task<void> sendRegisterCode(GateServices services, QString email) {
    auto sent = auth_writes::sendCode(services.doing, email, QStringLiteral("register"));
    co_await std::move(sent);
}

// The code first: a refused code ends here, before any account is made.
QCoro::Task<void> verifyAndRegister(GateServices services, QString email, QString code, QString name, QString password,
                                    QString company, bool join) {
    // The word must match the one sendRegisterCode() asked the code for.
    auto verified = auth_writes::verifyCode(services.doing, email.trimmed(), QStringLiteral("register"), code);
    co_await std::move(verified);
    // The one company text fills one of two arguments. With join true and "AB12" they are "AB12"
    // and nullopt; with join false, nullopt and "AB12".
    auto registered = services.controller().registerAccount(email, password, name,
                                                            join ? std::optional<QString>(company) : std::nullopt,
                                                            join ? std::nullopt : std::optional<QString>(company));
    co_await std::move(registered);
}

QCoro::Task<void> sendResetCode(GateServices services, QString email) {
    auto sent = auth_writes::sendCode(services.doing, email, QStringLiteral("reset"));
    co_await std::move(sent);
}

// The new password is in force once the reset answered; signing in may still fail on its own.
QCoro::Task<void> resetAndSignIn(GateServices services, QString email, QString code, QString password) {
    auto reset = auth_writes::resetPassword(services.doing, email.trimmed(), code, password);
    co_await std::move(reset);
    // A refused reset has thrown by now, so no sign-in is tried with a password that was not set.
    auto signedIn = services.controller().signIn(email, password);
    co_await std::move(signedIn);
}
