/*
 * Draws the More menu and rebuilds all of it whenever something it shows changes. The constructor
 * ties redraw to the badges, the expense summary, the user, the owner flag and the theme mode,
 * then calls it once for the first picture. redraw reads the current values, builds the parts with
 * item and tile, and hands the full list to setChildren. Taps either push a route through open or
 * run a prompt through runMenuPrompt.
 */
#include "screens/more/more_screen.h"

#include "core/container.h"
#include "core/session.h"
#include "core/theme.h"
#include "core/version.h"
#include "screens/auth/confirm_sign_out.h"
#include "screens/more/more_rules.h"
#include "ui/kit/kit.h"
#include "ui/prompts/update_dialog.h"
#include "ui/rows/status.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

ScreenParams moreParams() {
    ScreenParams p;
    p.title = QStringLiteral("More");
    p.search = true;
    p.gap = gap::block;
    return p;
}

// Settled when the program is built: Windows, Linux and macOS say PC, and every other platform
// says phone.
QString deviceTitle() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    return QStringLiteral("This PC");
#else
    return QStringLiteral("This phone");
#endif
}

// Runs a prompt on its own; nothing it throws reaches the event loop.
QCoro::Task<void> runMenuPrompt(QCoro::Task<void> task) {
    // The task is a by-value parameter, so this coroutine's frame holds it while it runs, although
    // the callers below drop the task they get back.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning("More menu action failed: %s", e.what());
    } catch (...) {
        qWarning("More menu action failed");
    }
}

} // namespace

// The sources are connected before the first redraw, which shows whatever values are there
// already. Values that arrive later bring another redraw. The container and the theme controller
// are kept by reference and must outlive the screen.
MoreScreen::MoreScreen(Container &container, ThemeModeController &theme, QWidget *parent)
    : Screen(moreParams(), parent), c_(container), theme_(theme), badges_(badgesProvider(container)),
      summary_(expenseSummaryProvider(container)) {
    connect(badges_.get(), &ReaderBase::changed, this, &MoreScreen::redraw);
    connect(summary_.get(), &ReaderBase::changed, this, &MoreScreen::redraw);
    c_.meProvider().onChange(this, [this](const auto &) { redraw(); });
    c_.isOwnerProvider().onChange(this, [this](bool) { redraw(); });
    connect(&theme_, &ThemeModeController::modeChanged, this, &MoreScreen::redraw);
    redraw();
}

// Outside a navigation there is nowhere to push, and the tap does nothing.
void MoreScreen::open(const QString &route) {
    if (Navigation *nav = Navigation::of(this)) nav->push(route);
}

QWidget *MoreScreen::item(const QString &title, const QString &subtitle, const QString &icon, const QString &route,
                          int count) {
    RowOptions o;
    o.subtitle = subtitle;
    o.leading = new IconTile(icon, QStringLiteral("grey"), 40);
    o.titleWeight = 500;
    o.chevron = true;
    // A count of 3 puts a dot with 3 at the row's end; 0 adds no dot.
    if (count >= 1) o.trailing = new CountDot(count);
    // The route is copied, as the tap comes long after the argument is gone.
    o.onTap = [this, route] { open(route); };
    return new ZdRow(title, o);
}

// The whole card takes the tap, so the icon and texts inside need no handlers.
QWidget *MoreScreen::tile(const QString &title, const QString &subtitle, const QString &icon, const QString &route) {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(new IconTile(icon, QStringLiteral("grey"), 40), 0, Qt::AlignLeft);
    lay->addSpacing(gap::row);
    lay->addWidget(new ZdText(title, styles::body({}, 500)));
    auto *sub = new ZdText(subtitle, styles::bodySmall(role(&ZdColors::muted)));
    // Kept on one line, so a long subtitle does not make the tile taller.
    sub->setWrap(false);
    lay->addWidget(sub);
    return new ZdCard(box, QMargins(14, 14, 14, 14), [this, route] { open(route); });
}

// Builds new widgets on each call, so nothing may be kept in a row between redraws: what it shows
// has to come from the providers, the readers or the theme.
void MoreScreen::redraw() {
    const bool owner = c_.isOwnerProvider().value();
    const std::optional<Me> &me = c_.meProvider().value();
    QList<QWidget *> parts;

    RowOptions user;
    user.subtitle = moreRole(owner, me) + QStringLiteral(" · profile");
    // Before the user is loaded, the row shows "?" as its avatar and an empty name, and still
    // leads to the profile.
    user.leading = me ? new Avatar(me->fullName, me->id, 52) : new Avatar(QStringLiteral("?"), QString(), 52);
    user.titleWeight = 500;
    user.onTap = [this] { open(QStringLiteral("/profile")); };
    parts << new ListCard({new ZdRow(me ? me->fullName : QString(), user)});

    const std::optional<ExpenseSummary> summary = summary_->value();
    auto *tiles = new Two(tile(QStringLiteral("My expenses"), expensesTileSubtitle(summary),
                               QStringLiteral("account_balance_wallet"), QStringLiteral("/expenses")),
                          tile(QStringLiteral("My numbers"), QStringLiteral("What I finished"),
                               QStringLiteral("bar_chart"), QStringLiteral("/stats/me")));
    parts << tiles;

    // The owner gets People in the Company list further down, with its count, so it is left out
    // here to avoid showing it twice.
    if (!owner) {
        const MoreItem people = peopleItem();
        parts << new ListCard({item(people.title, people.subtitle, people.icon, people.route, 0)});
    }

    parts << new SectionTitle(deviceTitle());
    auto *look = new QWidget;
    auto *lookLay = new QVBoxLayout(look);
    lookLay->setContentsMargins(0, 0, 0, 0);
    lookLay->setSpacing(gap::row);
    lookLay->addWidget(new ZdText(QStringLiteral("Look"), styles::body({}, 500)));
    // The switcher's callback needs only the controller, so it captures that and not the screen.
    ThemeModeController *theme = &theme_;
    // The modes travel as ints and are cast back on a choice. Setting a mode reaches this screen
    // again through modeChanged, which redraws the switcher with the new choice.
    auto *switcher = makeSwitcher<int>({{int(ThemeMode::light), QStringLiteral("Light")},
                                        {int(ThemeMode::dark), QStringLiteral("Dark")},
                                        {int(ThemeMode::system), QStringLiteral("Auto")}},
                                       int(theme_.mode()), [theme](const int &mode) { theme->set(ThemeMode(mode)); });
    lookLay->addWidget(switcher);
    parts << new ZdCard(look);

    RowOptions update;
    update.subtitle = QStringLiteral("Version ") + appVersion();
    update.leading = new IconTile(QStringLiteral("system_update"), QStringLiteral("grey"), 40);
    update.titleWeight = 500;
    update.chevron = true;
    // The prompt runs on its own, so the tap returns without waiting for the check.
    update.onTap = [this] { runMenuPrompt(checkUpdatesNow(c_.updatesIfProvided(), this)); };
    // Notifications leads to the profile, the page that holds the mute switches.
    parts << new ListCard({item(QStringLiteral("Notifications"), QStringLiteral("What to tell me about"),
                                QStringLiteral("notifications_none"), QStringLiteral("/profile"), 0),
                           new ZdRow(QStringLiteral("Software update"), update)});

    parts << new ZdButton(
        QStringLiteral("Sign out"), [this] { runMenuPrompt(confirmSignOut(this, c_.sessionController())); },
        Btn::dangerFill, QStringLiteral("logout"));

    // The badges are used only here, so for other users a badge change redraws the same menu. With
    // two join requests, People shows a 2.
    if (owner) {
        parts << new SectionTitle(QStringLiteral("Company"));
        QList<QWidget *> rows;
        for (const MoreItem &i : companyItems(badges_->value()))
            rows << item(i.title, i.subtitle, i.icon, i.route, i.count);
        parts << new ListCard(rows);
    }
    // The parts go over in one call, once all are built.
    setChildren(parts);
}
