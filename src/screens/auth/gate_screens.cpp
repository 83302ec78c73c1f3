/*
 * Draws the waiting, offline and starting screens, the first two from the session's state. The
 * waiting screen keeps its fields and buttons for life and rebuilds the greeting and request boxes
 * around them on each state change. The offline screen swaps just its two texts. Button actions
 * receive a copy of the services and weak field pointers rather than the screen, so a request does
 * not depend on the screen still being there.
 */
#include "screens/auth/gate_screens.h"

#include "core/api.h"
#include "core/create_key.h"
#include "core/session.h"
#include "core/session_values.h"
#include "screens/auth/auth_actions.h"
#include "screens/auth/auth_frame.h"
#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/notes.h"
#include "ui/kit/spinner.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QJsonObject>
#include <QPainter>
#include <QVBoxLayout>

// ---------------------------------------------------------------- waiting

WaitingScreen::WaitingScreen(GateServices services, QWidget *parent)
    : QWidget(parent), services_(std::move(services)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new AuthFrame(std::nullopt, this);
    layout->addWidget(frame_);

    // Made once here and handed to every render(), so typed text survives a change of the session
    // state.
    code_ = new ZdField(QStringLiteral("Join a company"), {}, FieldOptions{.hint = QStringLiteral("Company code")});
    name_ = new ZdField(QStringLiteral("Or start a new company"), {},
                        FieldOptions{.hint = QStringLiteral("Company name")});
    const GateServices s = services_;
    QPointer<ZdField> code = code_;
    QPointer<ZdField> name = name_;
    join_ = new ActionButton(QStringLiteral("Ask to join"), [s, code] { return askToJoin(s, code); }, Btn::outline);
    // One company however often a lost answer is sent again.
    auto key = std::make_shared<CreateKey>();
    // The key is made once, outside the action, and shared by pointer: every tap passes the same
    // CreateKey object, even if the action itself is copied.
    create_ = new ActionButton(QStringLiteral("Create my company"), [s, name, key] { return startCompany(s, name, key); },
                               Btn::grey);
    check_ = new ActionButton(QStringLiteral("Check again"), [s] { return reloadSession(s); }, Btn::text);
    check_->setFixedButtonHeight(44);
    signOut_ = new ActionButton(QStringLiteral("Sign out"), [s] { return signOutOf(s); }, Btn::text);
    signOut_->setFixedButtonHeight(44);

    if (services_.session) {
        connect(services_.session, &SessionProvider::stateChanged, this,
                [this](const SessionState &state) { render(state); });
        // The signal reports later changes only, so the present state is drawn directly.
        render(services_.session->state());
    } else {
        // Without a session an empty state still gives the greeting, both forms and the buttons.
        render(SessionState{});
    }
}

QString WaitingScreen::askedOn(const QDateTime &createdAt) {
    // The change to local time must come before the date is taken: a request made at 23:30 UTC on
    // 4 March reads "Asked 5/3" where clocks are two hours ahead.
    const QDate d = createdAt.toLocalTime().date();
    return QStringLiteral("Asked %1/%2").arg(d.day()).arg(d.month());
}

// The labels are replaced on each render and held weakly, so a deleted one gives an empty text
// here rather than a dangling pointer.
QString WaitingScreen::greeting() const { return hello_ ? hello_->text() : QString(); }
QString WaitingScreen::subline() const { return sub_ ? sub_->text() : QString(); }

void WaitingScreen::render(const SessionState &state) {
    bool anyPending = false;
    // Two lists put waiting requests above refused ones, whatever their order in the state. A
    // request with any other status adds no box.
    QList<QWidget *> pending, refused;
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
    // One pending request is enough for the hopeful line, even when others were refused.
    sub_ = new ZdText(anyPending ? QStringLiteral("You get in the moment the CEO lets you in.")
                                 : QStringLiteral("You are not in a company yet."),
                      ts(role(&ZdColors::muted)));
    auto *greet = new Col(gap::small, {hello_, sub_});
    greet->setContentsMargins(0, gap::wide, 0, 0);
    QList<QWidget *> children{greet};
    children << pending << refused;
    // The lasting fields and buttons go into new columns before setChildren runs, because it
    // deletes whatever it was given before and is not given again: the old greeting, boxes and
    // columns.
    children << gateGroup(12, {code_, join_}) << gateGroup(12, {name_, create_}) << gateGroup(4, {check_, signOut_});
    frame_->setChildren(children);
}

// ---------------------------------------------------------------- offline

OfflineScreen::OfflineScreen(GateServices services, QWidget *parent) : QWidget(parent), services_(std::move(services)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(gap::wide, gap::wide, gap::wide, gap::wide);
    auto *icon = new ZdIcon(QStringLiteral("wifi_off"), 40, role(&ZdColors::muted));
    auto *title = title_ = new ZdText(QString(), styles::sheetTitle());
    title->setAlignment(Qt::AlignHCenter);
    auto *text = text_ = new ZdText(QString(), ts(role(&ZdColors::muted)));
    text->setAlignment(Qt::AlignHCenter);
    // Needs title_ and text_ to exist, so it comes after both are made; the connection below
    // repeats it on later changes.
    showReason();
    if (services_.session)
        connect(services_.session, &SessionProvider::stateChanged, this, &OfflineScreen::showReason);
    const GateServices s = services_;
    retry_ = new ActionButton(QStringLiteral("Try again"), [s] { return reloadSession(s); });
    auto *iconRow = new QWidget;
    auto *iconLayout = new QHBoxLayout(iconRow);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(icon, 0, Qt::AlignHCenter);
    // The server line stands here so that a wrong address can be corrected without signing in or
    // out.
    auto *column = new Col(gap::block, {iconRow, title, text, retry_, new ServerLine(services_)});
    column->setMaximumWidth(420);
    // Equal stretches above and below keep the column in the middle of the height.
    outer->addStretch(1);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    column->setMinimumWidth(0);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void OfflineScreen::showReason() {
    // Reads the session's current state instead of a signal argument, so the constructor can call
    // it too. Having no session counts as out of reach.
    const bool unreadable = services_.session && services_.session->state().unreadable;
    title_->setText(unreadable ? QStringLiteral("The server’s answer could not be read")
                               : QStringLiteral("Cannot reach the server"));
    text_->setText(unreadable ? QStringLiteral("The server answered, but not in a form this app reads. You stay signed in.")
                              : QStringLiteral("Check the internet connection. You stay signed in."));
}

void OfflineScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The colour is looked up at each paint and not stored, so a repaint uses the theme then in
    // force.
    p.fillRect(rect(), zdc(this).page);
}

// ---------------------------------------------------------------- starting

StartingScreen::StartingScreen(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    // A lone spinner that depends on no session or server, so this screen can stand before either
    // is ready.
    layout->addWidget(new Spinner(36, 4, role(&ZdColors::primary)), 0, Qt::AlignCenter);
}

void StartingScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), zdc(this).page);
}
