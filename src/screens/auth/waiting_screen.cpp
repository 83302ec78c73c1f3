/*
 * Tells a user without a company how the requests stand and offers the ways on: ask to join, start
 * a company, check again or sign out. The fields and buttons are made once in the constructor,
 * while render() makes the greeting and the request boxes anew from each SessionState and lays
 * everything out again. With a session, render() runs at the start and on each stateChanged;
 * without one it runs a single time on an empty state.
 */
#include "screens/auth/waiting_screen.h"

#include "core/api.h"
#include "core/create_key.h"
#include "core/session.h"
#include "core/session_values.h"
#include "screens/auth/auth_actions.h"
#include "screens/auth/auth_parts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/layout.h"
#include "ui/kit/notes.h"
#include "ui/kit/text.h"

#include <QJsonObject>

WaitingScreen::WaitingScreen(GateServices services, QWidget *parent)
    : Screen(gateParams(), parent), services_(std::move(services)) {
    code_ = new ZdField(QStringLiteral("Join a company"), {}, FieldOptions{.hint = QStringLiteral("Company code")});
    name_ =
        new ZdField(QStringLiteral("Or start a new company"), {}, FieldOptions{.hint = QStringLiteral("Company name")});
    const GateServices s = services_;
    // The actions hold weak pointers and a copy of the services, so none of them captures the
    // screen.
    QPointer<ZdField> code = code_;
    QPointer<ZdField> name = name_;
    join_ = new ActionButton(
        QStringLiteral("Ask to join"), [s, code] { return askToJoin(s, code); }, Btn::outline);
    // One company however often a lost answer is sent again.
    auto key = std::make_shared<CreateKey>();
    create_ = new ActionButton(
        QStringLiteral("Create my company"), [s, name, key] { return startCompany(s, name, key); }, Btn::grey);
    check_ = new ActionButton(
        QStringLiteral("Check again"), [s] { return reloadSession(s); }, Btn::text);
    check_->setFixedButtonHeight(44);
    signOut_ = new ActionButton(
        QStringLiteral("Sign out"), [s] { return signOutOf(s); }, Btn::text);
    signOut_->setFixedButtonHeight(44);

    if (services_.session) {
        connect(services_.session, &SessionProvider::stateChanged, this,
                [this](const SessionState &state) { render(state); });
        // The signal tells of later changes only, so the present state is drawn by hand.
        render(services_.session->state());
    } else {
        render(SessionState{});
    }
}

QString WaitingScreen::askedOn(const QDateTime &createdAt) {
    // Local time is taken before the date, which can move the day: 20:00 UTC on 4 March is 01:30
    // on 5 March at +5:30, giving "Asked 5/3".
    const QDate d = createdAt.toLocalTime().date();
    return QStringLiteral("Asked %1/%2").arg(d.day()).arg(d.month());
}

// Empty before the first render and whenever the text has been destroyed.
QString WaitingScreen::greeting() const { return hello_ ? hello_->text() : QString(); }
QString WaitingScreen::subline() const { return sub_ ? sub_->text() : QString(); }

void WaitingScreen::render(const SessionState &state) {
    bool anyPending = false;
    QList<QWidget *> pending, refused;
    // Pending boxes are gathered apart from refused ones so that they stand first, whatever the
    // order of the requests. A request with another status gets no box.
    for (const JoinRequest &r : state.joinRequests) {
        if (r.status == JoinRequest::pending) {
            anyPending = true;
            pending << new InfoBox(QStringLiteral("schedule"), QStringLiteral("Waiting for the CEO of ") + r.orgName,
                                   askedOn(r.createdAt), QStringLiteral("blue"));
        } else if (r.status == JoinRequest::rejected) {
            refused << new InfoBox(QStringLiteral("block"), r.orgName + QStringLiteral(" said no"), r.note,
                                   QStringLiteral("red"));
        }
    }
    const QString first = state.me ? state.me->firstName : QString();
    hello_ = new ZdText(QStringLiteral("Hello ") + first, styles::recordTitle());
    sub_ = new ZdText(anyPending ? QStringLiteral("You get in the moment the CEO lets you in.")
                                 : QStringLiteral("You are not in a company yet."),
                      styles::body(role(&ZdColors::muted)));
    auto *greet = new Col(gap::small, {hello_, sub_});
    greet->setContentsMargins(0, gap::wide, 0, 0);
    QList<QWidget *> children{greet};
    children << pending << refused;
    // The same field objects go back in, so what the user has typed is not lost when the state
    // changes.
    children << gateGroup(gap::group, {code_, join_}) << gateGroup(gap::group, {name_, create_})
             << gateGroup(gap::tight, {check_, signOut_});
    setChildren(children);
}
