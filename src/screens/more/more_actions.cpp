/*
 * Sends the profile page's changes: the muted notifications, the personal details and the
 * password. flip edits a local copy, working_, and starts sendMuted unless a send is running, in
 * which case again_ asks that send for another round. The two forms collect text through askForm
 * and do their writes in the callback they give it.
 */
#include "screens/more/profile_screen.h"

#include "core/container.h"
#include "core/session.h"
#include "core/sync_hub.h"
#include "data/me_writes.h"
#include "ui/kit/attempt.h"
#include "ui/kit/loaded.h"
#include "ui/prompts/sheets.h"

#include <QJsonObject>

// A flip changes the working copy at once; the PATCHes go one at a time, each
// with the copy as it then stands, so a quick second flip never undoes the first.
void ProfileScreen::flip(const QString &key, bool on) {
    // The list names what is muted, so switching off adds the key and switching on removes it.
    // Removing first keeps a key from appearing twice. From [a], b off gives [a, b]; if a goes on
    // during that send, the next round sends [b].
    if (!working_) working_ = settings_->value() ? settings_->value()->muted : QStringList();
    working_->removeAll(key);
    if (!on) working_->append(key);
    if (sending_) {
        again_ = true;
        return;
    }
    auto t = sendMuted();
    // The task is moved into a parameter, which lives in the coroutine's frame until it ends; a
    // capture would die with the temporary lambda.
    [](QCoro::Task<void> run) -> QCoro::Task<void> { co_await std::move(run); }(std::move(t));
}

QCoro::Task<void> ProfileScreen::sendMuted() {
    QPointer<ProfileScreen> self(this);
    sending_ = true;
    bool ok = true;
    do {
        // Cleared before the copy is taken, so a flip made during the wait sets it again and is
        // not missed.
        again_ = false;
        // A copy, because flip may change working_ while this list is being sent.
        const QStringList list = *working_;
        const Doing doing = c_.doing();
        auto run = attempt(this, [doing, list] { return me_writes::setMuted(doing, list); });
        ok = co_await std::move(run);
        if (!self) co_return;
    } while (ok && again_);
    // A refusal ends the loop even when again_ is set, so flips made during that wait are dropped
    // with working_.
    sending_ = false;
    again_ = false;
    // Done or refused: the switches show the server's list from here on.
    working_.reset();
    settings_->invalidate();
    if (!ok && notifications_) notifications_->refresh();
}

// Opens the form filled with the user's present details; until the user is loaded, nothing opens.
QCoro::Task<void> ProfileScreen::aboutYou() {
    QPointer<ProfileScreen> self(this);
    const std::optional<Me> me = c_.meProvider().value();
    if (!me) co_return;
    Container *c = &c_;
    QList<Ask> asks{
        {QStringLiteral("first_name"), QStringLiteral("First name"), AskKind::text, me->firstName},
        {QStringLiteral("last_name"), QStringLiteral("Last name"), AskKind::text, me->lastName},
        {QStringLiteral("phone"), QStringLiteral("Phone"), AskKind::text, me->phone},
        {QStringLiteral("job_title"), QStringLiteral("Job title"), AskKind::text, me->jobTitle,
         QStringLiteral("For example: technician")},
    };
    auto form = askForm(
        this, QStringLiteral("Save"), asks,
        [c](QVariantMap values) -> QCoro::Task<void> {
            QJsonObject body;
            // These keys must match those of the asks above, as a key with no answer is sent as an
            // empty string. All four are sent, changed or not.
            for (const char *k : {"first_name", "last_name", "phone", "job_title"})
                body.insert(QLatin1String(k), values.value(QLatin1String(k)).toString());
            auto t = me_writes::aboutMe(c->doing(), body);
            co_await std::move(t);
            // Runs after the write has finished, so the session picks up the new details.
            auto reload = c->sessionController().reload();
            co_await std::move(reload);
        },
        QStringLiteral("About you"));
    co_await std::move(form);
}

// The answers go straight to the session controller, looked up by the keys of the asks.
QCoro::Task<void> ProfileScreen::changePassword() {
    QPointer<ProfileScreen> self(this);
    Container *c = &c_;
    QList<Ask> asks{
        {QStringLiteral("old_password"), QStringLiteral("Password now"), AskKind::secret},
        {QStringLiteral("new_password"),
         QStringLiteral("New password"),
         AskKind::secret,
         {},
         QStringLiteral("At least 8 characters")},
    };
    auto form = askForm(
        this, QStringLiteral("Change the password"), asks,
        [c](QVariantMap values) -> QCoro::Task<void> {
            auto t = c->sessionController().changePassword(values.value("old_password").toString(),
                                                           values.value("new_password").toString());
            co_await std::move(t);
        },
        QStringLiteral("Change the password"),
        QStringLiteral("Every other device is signed out. This one stays signed in."));
    co_await std::move(form);
}
