#include "screens/people/people_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "ui/kit/attempt.h"
#include "ui/kit/marks.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen_scope.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QJsonObject>

namespace {

enum class MemberChoice { numbers, handOver, remove, email };

QString orgPath(Container &c) { return QStringLiteral("/orgs/") + pathSegment(c.orgIdProvider().value()); }

} // namespace

bool PeopleScreen::stillOwner() const { return c_.isOwnerProvider().value(); }

void PeopleScreen::changed(QStringList announced) {
    if (announced.isEmpty()) announced = {keys::org(), keys::inbox()};
    c_.doing().changed(announced);
    auto t = c_.sessionController().reload();
    [](QCoro::Task<void> reload) -> QCoro::Task<void> { co_await std::move(reload); }(std::move(t));
}

QCoro::Task<void> PeopleScreen::open(Membership member) {
    QPointer<PeopleScreen> self(this);
    const bool own = member.user.id == c_.myIdProvider().value();
    QList<Choice<MemberChoice>> choices;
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
    if (!self || !chosen) co_return;
    switch (*chosen) {
    case MemberChoice::numbers:
        if (Navigation *nav = Navigation::of(this)) nav->push(routes::pathWith(QStringLiteral("/stats/person/"), member.user.id));
        break;
    case MemberChoice::handOver: {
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
    Container *c = &c_;
    const QString path = orgPath(c_) + QStringLiteral("/join-requests/") + pathSegment(request.id) +
                         (approve ? QStringLiteral("/approve/") : QStringLiteral("/reject/"));
    const QString done =
        approve ? fmt::firstName(request.user.fullName) + QStringLiteral(" is in") : QStringLiteral("Rejected");
    auto run = attempt(
        this,
        [c, path]() -> QCoro::Task<void> {
            auto t = c->doing().api().post(path);
            co_await std::move(t);
        },
        done);
    const bool ok = co_await std::move(run);
    if (ok && self) changed();
}

QCoro::Task<void> PeopleScreen::handOver(Membership member) {
    QPointer<PeopleScreen> self(this);
    const QString first = fmt::firstName(member.user.fullName);
    auto ask = confirm(this, QStringLiteral("Hand over the company"), QStringLiteral("Make ") + first + QStringLiteral(" the CEO?"),
                       {QStringLiteral("They can then approve purchases, pay expenses, start and close projects. You "
                                       "become an employee and lose these rights."),
                        true});
    const bool yes = co_await std::move(ask);
    // The session may have changed while the sheet stood.
    if (!yes || !self || !stillOwner()) co_return;
    Container *c = &c_;
    const QString path = orgPath(c_) + QStringLiteral("/transfer/");
    const QString id = member.id;
    auto run = attempt(
        this,
        [c, path, id]() -> QCoro::Task<void> {
            auto t = c->doing().api().post(path, QJsonObject{{QStringLiteral("membership_id"), id}});
            co_await std::move(t);
        },
        first + QStringLiteral(" is the CEO now"));
    const bool ok = co_await std::move(run);
    // The user is an employee now: what every reader may see changed, not only
    // the company's members and the inbox.
    if (ok && self) changed({keys::all()});
}

QCoro::Task<void> PeopleScreen::remove(Membership member) {
    QPointer<PeopleScreen> self(this);
    const QString first = fmt::firstName(member.user.fullName);
    auto ask = confirm(this, QStringLiteral("Remove"), QStringLiteral("Remove ") + first + QStringLiteral("?"),
                       {QStringLiteral("They can no longer see anything. Projects they managed pass to a helper, or "
                                       "to you. Their finished work stays."),
                        true});
    const bool yes = co_await std::move(ask);
    if (!yes || !self || !stillOwner()) co_return;
    Container *c = &c_;
    const QString path = orgPath(c_) + QStringLiteral("/members/") + pathSegment(member.id) + QStringLiteral("/");
    auto run = attempt(
        this,
        [c, path]() -> QCoro::Task<void> {
            auto t = c->doing().api().del(path);
            co_await std::move(t);
        },
        QStringLiteral("Removed"));
    const bool ok = co_await std::move(run);
    if (ok && self) changed();
}

QCoro::Task<void> PeopleScreen::newCode() {
    QPointer<PeopleScreen> self(this);
    auto ask = confirm(this, QStringLiteral("Make a new code"), QStringLiteral("Make a new code?"),
                       {QStringLiteral("The old code stops working at once."), false});
    const bool yes = co_await std::move(ask);
    if (!yes || !self || !stillOwner()) co_return;
    Container *c = &c_;
    const QString path = orgPath(c_) + QStringLiteral("/join-code/rotate/");
    auto run = attempt(
        this,
        [c, path]() -> QCoro::Task<void> {
            auto t = c->doing().api().post(path);
            co_await std::move(t);
            auto reload = c->sessionController().reload();
            co_await std::move(reload);
        },
        QStringLiteral("New code made"));
    co_await std::move(run);
}
