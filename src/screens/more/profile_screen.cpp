/*
 * Builds the page with the user's details, look, notification switches and device facts, and
 * rebuilds it when the user, ownership, session, theme mode or form changes. The work meets in
 * redraw: it takes the upper parts from mainParts, puts the switches behind a loader over
 * settings_, adds the device block and lays all of it out as one column or as two in the wide
 * body. The live row also has a shorter path, where followLive swaps it alone inside liveHolder_.
 * Actions that take time run as coroutines through runProfileTask, which logs what they throw.
 */
#include "screens/more/profile_screen.h"

#include "core/container.h"
#include "core/realtime.h"
#include "core/server_address.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/theme.h"
#include "core/version.h"
#include "screens/auth/confirm_sign_out.h"
#include "screens/more/more_rules.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/switch_row.h"
#include "ui/lists/cols.h"
#include "ui/prompts/update_dialog.h"
#include "ui/rows/status.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

ScreenParams profileParams() {
    ScreenParams p;
    p.title = QStringLiteral("Profile and settings");
    p.wideTitle = QStringLiteral("Settings");
    p.gap = 22;
    // The wide body starts as an empty widget with a layout. redraw fetches that layout through
    // params() and fills it, so both must exist before the first redraw.
    p.wideBody = new QWidget;
    auto *lay = new QVBoxLayout(p.wideBody);
    lay->setContentsMargins(0, 0, 0, 0);
    return p;
}

QString deviceHeading() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return QStringLiteral("This PC");
#else
    return QStringLiteral("This device");
#endif
}

// Starts a page action without waiting for it. A tap handler has nobody to pass an exception to,
// so failures end here as a warning in the log.
void runProfileTask(QCoro::Task<void> task) {
    // The task comes in as a parameter, not a capture: parameters are moved into the coroutine's
    // frame, while the lambda object itself is gone at the end of this statement, long before a
    // suspended task resumes.
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception &e) {
            qWarning("Profile action failed: %s", e.what());
        } catch (...) {
            qWarning("Profile action failed");
        }
    }(std::move(task));
}

QWidget *changeWord() { return new ZdText(QStringLiteral("Change"), styles::bodySmall(role(&ZdColors::accent), 600)); }

} // namespace

ProfileScreen::ProfileScreen(Container &container, ThemeModeController &theme, QWidget *parent)
    : Screen(profileParams(), parent), c_(container), theme_(theme),
      settings_(notificationSettingsProvider(container)) {
    c_.meProvider().onChange(this, [this](const auto &) { redraw(); });
    c_.isOwnerProvider().onChange(this, [this](bool) { redraw(); });
    connect(&c_.sessionController(), &SessionController::stateChanged, this, &ProfileScreen::redraw);
    connect(&theme_, &ThemeModeController::modeChanged, this, &ProfileScreen::redraw);
    connect(&c_, &Container::chainChanged, this, &ProfileScreen::followLive);
    // The form decides in redraw between one column and two, so a change of form needs a full
    // rebuild, not just a new size.
    connect(this, &Screen::formChanged, this, &ProfileScreen::redraw);
    followLive();
    redraw();
}

// The live row follows the current connection, also after the chain is rebuilt.
void ProfileScreen::followLive() {
    // The old link goes first. If the provider returned the same Realtime again, keeping it would
    // leave two links and build the row twice for each change.
    disconnect(liveLink_);
    liveLink_ = connect(&c_.realtimeProvider(), &Realtime::connectedChanged, this, [this](bool) {
        // The holder is a guarded pointer: it is null before the first redraw and again once a
        // rebuild has deleted the old one. There is then no row to swap, and the next redraw reads
        // the state afresh.
        if (!liveHolder_) return;
        auto *lay = liveHolder_->layout();
        while (QLayoutItem *item = lay->takeAt(0)) {
            if (QWidget *w = item->widget()) w->deleteLater();
            delete item;
        }
        lay->addWidget(liveRow());
    });
}

QWidget *ProfileScreen::liveRow() {
    // The state is read from the provider at build time, not taken from the signal's argument, so
    // redraw and followLive can share this method.
    const bool on = c_.realtimeProvider().isConnected();
    RowOptions o;
    o.subtitle = on ? QStringLiteral("On: changes show up by themselves") : QStringLiteral("Reconnecting…");
    o.leading = on ? new IconTile(QStringLiteral("sync"), QStringLiteral("green"), 36)
                   : new IconTile(QStringLiteral("sync_problem"), QStringLiteral("amber"), 36);
    o.titleWeight = 500;
    o.chevron = false;
    return new ZdRow(QStringLiteral("Live updates"), o);
}

QList<QWidget *> ProfileScreen::mainParts() {
    // The user is dereferenced below without a check. redraw returns early when there is none, so
    // call this only after that test.
    const std::optional<Me> &me = c_.meProvider().value();
    QList<QWidget *> parts;
    // Header.
    auto *head = new QWidget;
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(14); // between the avatar and the names: the profile head's own gap
    hl->addWidget(new Avatar(me->fullName, me->id, 56));
    auto *names = new QVBoxLayout;
    names->setSpacing(gap::hair);
    names->addWidget(new ZdText(me->fullName, styles::cardTitle()));
    const std::optional<Organisation> &org = c_.sessionProvider().state().org;
    names->addWidget(
        new ZdText(moreRole(c_.isOwnerProvider().value(), me) + QStringLiteral(" · ") + (org ? org->name : QString()),
                   styles::bodySmall(role(&ZdColors::muted))));
    hl->addLayout(names, 1);
    parts << head;

    // Account.
    RowOptions email;
    email.subtitle = me->email;
    email.titleWeight = 500;
    email.chevron = false;
    // Blank facts are dropped so that no lone separator shows. A phone of spaces and the job title
    // "Fitter" give just "Fitter"; with both blank the row has no subtitle at all. Trimming serves
    // the test only, the text is shown as stored.
    QStringList facts;
    for (const QString &f : {me->phone, me->jobTitle})
        if (!f.trimmed().isEmpty()) facts << f;
    // The tap handlers hold a guarded pointer and test it, so a tap that arrives after the page is
    // gone does nothing.
    QPointer<ProfileScreen> self(this);
    RowOptions details;
    if (!facts.isEmpty()) details.subtitle = facts.join(QStringLiteral(" · "));
    details.titleWeight = 500;
    details.trailing = changeWord();
    details.chevron = false;
    details.onTap = [self] {
        if (self) runProfileTask(self->aboutYou());
    };
    RowOptions password;
    password.titleWeight = 500;
    password.trailing = changeWord();
    password.chevron = false;
    password.onTap = [self] {
        if (self) runProfileTask(self->changePassword());
    };
    parts << new ListCard({new ZdRow(QStringLiteral("Email"), email),
                           new ZdRow(QStringLiteral("Name, phone, job title"), details),
                           new ZdRow(QStringLiteral("Password"), password)});

    // Look.
    ThemeModeController *theme = &theme_;
    // The switcher works on plain ints, so the modes are cast on the way in and back again in the
    // handler. The handler only sets the mode; modeChanged then brings the redraw.
    auto *switcher = makeSwitcher<int>({{int(ThemeMode::light), QStringLiteral("Light")},
                                        {int(ThemeMode::dark), QStringLiteral("Dark")},
                                        {int(ThemeMode::system), QStringLiteral("Auto")}},
                                       int(theme_.mode()), [theme](const int &mode) { theme->set(ThemeMode(mode)); });
    parts << new Col(gap::group, {new SectionTitle(QStringLiteral("Look")), switcher});
    return parts;
}

QWidget *ProfileScreen::switches(const NotificationSettings &settings) {
    QList<QWidget *> rows;
    QPointer<ProfileScreen> self(this);
    for (const QJsonObject &cat : settings.categories) {
        const QString key = cat.value("key").toString();
        const QJsonValue label = cat.value("label");
        // A label that is not a JSON string is turned into text through QVariant, so the number 5
        // shows as "5" and not as an empty label.
        const QString text = label.isString() ? label.toString() : label.toVariant().toString();
        // The user's own flips win over the loaded settings while working_ holds a value. Without
        // this, a redraw in the middle of a save would put a switch back to its old place.
        const QStringList &muted = working_ ? *working_ : settings.muted;
        // The data lists what is muted, the switch shows what is on, hence the negation: with
        // "chat" among the muted keys, the switch for "chat" stands off.
        rows << new SwitchRow(text, std::nullopt, !muted.contains(key), [self, key](bool on) {
            if (self) self->flip(key, on);
        });
    }
    return new Col(gap::group, {new SectionTitle(QStringLiteral("Notifications")), new ListCard(rows)});
}

void ProfileScreen::redraw() {
    if (!c_.meProvider().value()) {
        // Without a user there is nothing to draw from, and mainParts would read an empty
        // optional.
        setChildren({});
        return;
    }
    QPointer<ProfileScreen> self(this);
    QList<QWidget *> first = mainParts();
    // A new list each time: the flips in flight live in working_, not in the widgets.
    notifications_ = loadedOver<NotificationSettings>(
        settings_, [self](const NotificationSettings &s) { return self ? self->switches(s) : nullptr; },
        [self] {
            if (self) self->settings_->invalidate();
        });

    // This device.
    liveHolder_ = new QWidget;
    auto *ll = new QVBoxLayout(liveHolder_);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(liveRow());
    RowOptions server;
    server.subtitle = c_.serverProvider().address();
    server.leading = new IconTile(QStringLiteral("dns"), QStringLiteral("grey"), 36);
    server.titleWeight = 500;
    server.chevron = false;
    RowOptions update;
    update.subtitle = QStringLiteral("Version ") + appVersion() + QStringLiteral(" · check for a newer one");
    update.leading = new IconTile(QStringLiteral("system_update"), QStringLiteral("grey"), 36);
    update.titleWeight = 500;
    update.chevron = true;
    // Both the page pointer and the container are reached through self at tap time, so the test
    // has to come before either is used.
    update.onTap = [self] {
        if (self) runProfileTask(checkUpdatesNow(self->c_.updatesIfProvided(), self));
    };
    auto *device = new Col(gap::group, {new SectionTitle(deviceHeading()),
                                        new ListCard({liveHolder_, new ZdRow(QStringLiteral("Server"), server),
                                                      new ZdRow(QStringLiteral("Software update"), update)}),
                                        new ZdButton(
                                            QStringLiteral("Sign out"),
                                            [self] {
                                                if (self)
                                                    runProfileTask(confirmSignOut(self, self->c_.sessionController()));
                                            },
                                            Btn::dangerFill, QStringLiteral("logout"))});

    QLayout *wide = params().wideBody->layout();
    // takeAt hands over the layout item but not its widget, so both are disposed of here. The
    // widget goes by deleteLater because a redraw can start from a signal sent by something inside
    // it.
    while (QLayoutItem *item = wide->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    // On the wide page the device block ends the first column, the notifications get the second,
    // and the ordinary children are emptied so nothing shows twice. In the other forms the
    // notifications come before the device block in a single column.
    if (form() == Form::widePage) {
        first << device;
        setChildren({});
        auto *cols = new Cols({ColSpec{first, std::nullopt, 22}, ColSpec{{notifications_}, std::nullopt, 22}}, 24, 380);
        wide->addWidget(new WidePage({cols}, 22, 1120));
    } else {
        first << notifications_ << device;
        setChildren(first);
    }
}
