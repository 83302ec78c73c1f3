/*
 * Carries out what the owner or a member can do on the people page: open a person, answer a join
 * request, hand over the company, remove someone and make a new code. The riskier actions share
 * one path: confirm, check that the page and the ownership still stand, run the write through
 * attempt, then reload the session so that the page follows. Each action is a coroutine, so after
 * every wait the screen may be gone, and a guarded pointer is tested before members are touched
 * again.
 */
#include "screens/people/people_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "data/people_writes.h"
#include "ui/kit/attempt.h"
#include "ui/kit/marks.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen_scope.h"

#include <QGuiApplication>
#include <QClipboard>

namespace {

enum class MemberChoice { numbers, handOver, remove, email };

} // namespace

// Reads the ownership at the moment of the call, which is what makes it useful after a wait: a
// value kept from before the sheet opened could be out of date.
bool PeopleScreen::stillOwner() const { return c_.isOwnerProvider().value(); }

void PeopleScreen::reloadSession() {
    // The reload is started and left to run on its own. Its task is handed over as a parameter so
    // that it lives in the coroutine's frame, not in the short-lived lambda.
    auto t = c_.sessionController().reload();
    [](QCoro::Task<void> reload) -> QCoro::Task<void> { co_await std::move(reload); }(std::move(t));
}

// The member is taken by value because the coroutine outlives the call; a reference to the tapped
// row's data could dangle while the sheet is open.
QCoro::Task<void> PeopleScreen::open(Membership member) {
    QPointer<PeopleScreen> self(this);
    const bool own = member.user.id == c_.myIdProvider().value();
    QList<Choice<MemberChoice>> choices;
    // Only an owner looking at someone else gets the three company actions. For their own row, and
    // for everyone who is not the owner, the sheet offers just the email address to copy.
    if (stillOwner() && !own) {
        choices << Choice<MemberChoice>{MemberChoice::numbers, QStringLiteral("See their numbers"), std::nullopt,
                                        new IconTile(QStringLiteral("bar_chart"), QStringLiteral("grey"), 40)}
                << Choice<MemberChoice>{MemberChoice::handOver, QStringLiteral("Make them the owner"),
                                        QStringLiteral("You become an employee"),
                                        new IconTile(QStringLiteral("swap_horiz"), QStringLiteral("grey"), 40)}
                << Choice<MemberChoice>{MemberChoice::remove, QStringLiteral("Remove from the company"), std::nullopt,
                                        new IconTile(QStringLiteral("person_remove"), QStringLiteral("red"), 40)};
    } else {
        choices << Choice<MemberChoice>{MemberChoice::email, member.user.email, std::nullopt,
                                        new IconTile(QStringLiteral("mail_outline"), QStringLiteral("grey"), 40)};
    }
    auto pick = pickOne<MemberChoice>(this, choices, member.user.fullName);
    const std::optional<MemberChoice> chosen = co_await std::move(pick);
    // An empty choice means nothing was picked. The page is tested in the same line because the
    // cases below use this, which may have been deleted during the wait.
    if (!self || !chosen) co_return;
    switch (*chosen) {
    case MemberChoice::numbers:
        if (Navigation *nav = Navigation::of(this))
            nav->push(routes::pathWith(QStringLiteral("/stats/person/"), member.user.id));
        break;
    case MemberChoice::handOver: {
        // The confirmation and the second ownership check are inside handOver, so a choice made
        // here does not yet change anything. The same goes for remove.
        auto t = handOver(member);
        co_await std::move(t);
        break;
    }
    case MemberChoice::remove: {
        auto t = remove(member);
        co_await std::move(t);
        break;
    }
    case MemberChoice::email:
        QGuiApplication::clipboard()->setText(member.user.email);
        toast(this, QStringLiteral("Email copied"));
        break;
    }
}

QCoro::Task<void> PeopleScreen::decide(JoinRequest request, bool approve) {
    QPointer<PeopleScreen> self(this);
    // The write's inputs are collected before the wait and captured by value, so the work needs
    // nothing from the screen once it runs.
    const Doing doing = c_.doing();
    const QString orgId = c_.orgIdProvider().value();
    const QString done =
        approve ? fmt::firstName(request.user.fullName) + QStringLiteral(" is in") : QStringLiteral("Rejected");
    auto run = attempt(
        this, [doing, orgId, id = request.id, approve] { return people_writes::decide(doing, orgId, id, approve); },
        done);
    const bool ok = co_await std::move(run);
    // The session is reloaded only after a successful write. When that failed there is no new
    // state to fetch, and when the page is gone reloadSession must not be called on it.
    if (ok && self) reloadSession();
}

QCoro::Task<void> PeopleScreen::handOver(Membership member) {
    QPointer<PeopleScreen> self(this);
    const QString first = fmt::firstName(member.user.fullName);
    auto ask = confirm(this, QStringLiteral("Hand over the company"),
                       QStringLiteral("Make ") + first + QStringLiteral(" the CEO?"),
                       {QStringLiteral("They can then approve purchases, pay expenses, start and close projects. You "
                                       "become an employee and lose these rights."),
                        true});
    const bool yes = co_await std::move(ask);
    // The session may have changed while the sheet stood.
    if (!yes || !self || !stillOwner()) co_return;
    const Doing doing = c_.doing();
    const QString orgId = c_.orgIdProvider().value();
    // This is the id of the membership, not of the user. The statistics route in open takes the
    // user's id, so the two must not be swapped.
    const QString id = member.id;
    auto run = attempt(
        this, [doing, orgId, id] { return people_writes::handOver(doing, orgId, id); },
        first + QStringLiteral(" is the CEO now"));
    const bool ok = co_await std::move(run);
    if (ok && self) reloadSession();
}

QCoro::Task<void> PeopleScreen::remove(Membership member) {
    QPointer<PeopleScreen> self(this);
    const QString first = fmt::firstName(member.user.fullName);
    auto ask = confirm(this, QStringLiteral("Remove"), QStringLiteral("Remove ") + first + QStringLiteral("?"),
                       {QStringLiteral("They can no longer see anything. Projects they managed pass to a helper, or "
                                       "to you. Their finished work stays."),
                        true});
    const bool yes = co_await std::move(ask);
    // Three ways out before anything is written: the user said no, the page was closed, or the
    // ownership was lost while the question stood.
    if (!yes || !self || !stillOwner()) co_return;
    const Doing doing = c_.doing();
    const QString orgId = c_.orgIdProvider().value();
    auto run = attempt(
        this, [doing, orgId, id = member.id] { return people_writes::remove(doing, orgId, id); },
        QStringLiteral("Removed"));
    const bool ok = co_await std::move(run);
    if (ok && self) reloadSession();
}

QCoro::Task<void> PeopleScreen::newCode() {
    QPointer<PeopleScreen> self(this);
    auto ask = confirm(this, QStringLiteral("Make a new code"), QStringLiteral("Make a new code?"),
                       {QStringLiteral("The old code stops working at once."), false});
    const bool yes = co_await std::move(ask);
    if (!yes || !self || !stillOwner()) co_return;
    // The container is captured instead of the screen, so the reload after the write does not
    // depend on the page still being open.
    Container *c = &c_;
    const QString orgId = c_.orgIdProvider().value();
    auto run = attempt(
        this,
        [c, orgId]() -> QCoro::Task<void> {
            auto t = people_writes::newJoinCode(c->doing(), orgId);
            co_await std::move(t);
            // Here the reload belongs to the attempted work, unlike in the other actions: the new
            // code is on the organisation in the session, and the card cannot show it before the
            // session is read again.
            auto reload = c->sessionController().reload();
            co_await std::move(reload);
        },
        QStringLiteral("New code made"));
    co_await std::move(run);
}
