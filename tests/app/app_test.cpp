// The root window's app-wide reactions: the search chord and coming back to
// the foreground, against the in-process stand-in.
#include "app.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "core/token_store.h"
#include "demo_standin.h"
#include "test_support.h"
#include "ui/frames/shell.h"
#include "ui/frames/side_bar.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/screen_scope.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

const QString kPassword = QStringLiteral("long enough 1");

class App : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<DemoStandin>(kPassword, DemoStandin::emptyStore);
        const QString owner = server->createUser(QStringLiteral("owner@app.test"), kPassword, QStringLiteral("Ira"),
                                                 QStringLiteral("Sen"));
        server->addCompany(QStringLiteral("Sen Works"), owner);
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set(QStringLiteral("server"), server->baseUrl());
        container = std::make_unique<Container>(
            ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        app = std::make_unique<ZandrelApp>(*container);
        app->resize(1000, 700);
        app->show();
        // A failure here is fatal inside SetUp, so the test body does not run against a window
        // that is still starting.
        ASSERT_TRUE(waitUntil([&] { return container->sessionProvider().status() == SessionStatus::signedOut; }));
    }

    void signIn() {
        auto task = container->sessionController().signIn(QStringLiteral("owner@app.test"), kPassword);
        await(std::move(task));
        // The sign-in call can end before the session has loaded what it needs, so the tests go on
        // from the ready status and not from the end of the call.
        ASSERT_TRUE(waitUntil([&] { return container->sessionProvider().status() == SessionStatus::ready; }));
    }

    // Whether the root window took the key before the focused widget saw it
    // (it filters the whole application).
    bool taken(QKeyEvent::Type type, int key, Qt::KeyboardModifiers mods, bool repeat = false) {
        // A filter on the application sees the event before its receiver does. If the filter
        // consumes it, the probe's handler does not run, the count stays the same and the result
        // is true. sendEvent returns after delivery, so no wait is needed.
        QKeyEvent event(type, key, mods, QString(), repeat);
        const int before = probe.seen;
        QCoreApplication::sendEvent(&probe, &event);
        return probe.seen == before;
    }

    // Members are destroyed from the last to the first: the window goes before the container it
    // refers to, and the container before the server it talks to. Keep this order, as there is no
    // TearDown to do it.
    std::unique_ptr<DemoStandin> server;
    std::unique_ptr<Container> container;
    std::unique_ptr<ZandrelApp> app;
    // Stands for the focused widget. It is never shown and needs no focus, since the events are
    // sent straight to it; it counts presses and releases alike, so one comparison serves both
    // types.
    struct KeyProbe : QWidget {
        int seen = 0;
        void keyPressEvent(QKeyEvent *) override { ++seen; }
        void keyReleaseEvent(QKeyEvent *) override { ++seen; }
    } probe;

    static void settle() {
        // Handling one event may post others, such as a layout after a resize, so several rounds
        // are run. This does not wait for timers or for the server; use waitUntil for those.
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }
    // Null means either no visible side bar or more than one, so a caller's check for a bar also
    // checks that it is the single one.
    SideBar *shownSideBar() const {
        SideBar *found = nullptr;
        for (SideBar *s : app->findChildren<SideBar *>())
            if (s->isVisible()) {
                if (found) return nullptr; // two side bars are a fault too
                found = s;
            }
        return found;
    }
    // The front-most visible Screen.
    Screen *shownScreen() const {
        // Later siblings lie above earlier ones, so the last match is kept. Screens in windows of
        // their own are left out by the window check.
        Screen *last = nullptr;
        for (Screen *s : app->findChildren<Screen *>())
            if (s->isVisible() && s->window() == app.get()) last = s;
        return last;
    }
};

TEST_F(App, SearchChordIsTakenOnlyWhenWideEnoughAndReady) {
    // Not ready yet: the key goes on to the focused widget.
    EXPECT_FALSE(taken(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier));
    signIn();

    // Each refused row departs from the accepted chord in one condition: width, repeat, type,
    // modifier or key. A failing row therefore points at the condition that broke.
    struct Case {
        const char *what;
        QSize size;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        bool repeat;
        bool expected;
    } cases[] = {
        {"ctrl+k at 900", {900, 700}, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, false, true},
        {"ctrl+k at 900 but low: height does not count",
         {900, 400},
         QEvent::KeyPress,
         Qt::Key_K,
         Qt::ControlModifier,
         false,
         true},
        {"ctrl+k at 899", {899, 700}, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, false, false},
        {"key repeat", {1000, 700}, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, true, false},
        {"key release", {1000, 700}, QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier, false, false},
        {"k alone", {1000, 700}, QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, false, false},
        {"ctrl+j", {1000, 700}, QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, false, false},
    };
    for (const Case &c : cases) {
        // The first two rows both expect the chord to be taken, so whatever the first press opened
        // must not keep the second from being taken.
        app->resize(c.size);
        EXPECT_EQ(taken(c.type, c.key, c.mods, c.repeat), c.expected) << c.what;
    }
}

TEST_F(App, ForegroundWhileReadyRefreshesEverything) {
    SyncHub &hub = container->syncHubProvider();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(hub.pendingKeys().contains(QStringLiteral("all"))) << "signed out: nothing to refresh";

    signIn();
    // Signing in may queue refreshes of its own. They are drained first, so that an "all" seen
    // later can only come from the foreground signal.
    ASSERT_TRUE(waitUntil([&] { return hub.pendingKeys().isEmpty(); }));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(hub.pendingKeys().isEmpty());
    // There is no wait before the check: the key must be queued by the time the signal's slots
    // have run, before the event loop can work the queue off.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(hub.pendingKeys().contains(QStringLiteral("all")));
}

// Every place the side bar leads to keeps the side bar on a wide window, so
// the user can always go on from there; on a phone the page has a way out.
TEST_F(App, EverySideBarEntryKeepsAWayBack) {
    signIn();
    app->resize(1280, 800);
    Router &router = app->findChild<RouterView *>()->router();
    ASSERT_TRUE(waitUntil([&] { return router.path() == QLatin1String("/home") && shownSideBar(); }));
    // The labels are copied and the item is looked up again on each turn, because a navigation may
    // build the side bar anew and leave old item pointers dangling.
    QStringList labels;
    for (NavItem *i : shownSideBar()->items()) labels << i->entry().label;
    // Without this an empty side bar would pass, since the loop below would have nothing to visit.
    ASSERT_GE(labels.size(), 5);
    QList<QString> paths;
    for (const QString &label : std::as_const(labels)) {
        NavItem *item = shownSideBar()->item(label);
        ASSERT_TRUE(item) << label.toStdString();
        // The path is copied before the click for the same reason, and is kept for the phone half
        // of the test.
        const QString path = item->entry().path;
        paths << path;
        item->click();
        ASSERT_TRUE(waitUntil([&] { return router.path() == path; })) << label.toStdString();
        settle();
        SideBar *bar = shownSideBar();
        ASSERT_TRUE(bar) << label.toStdString() << ": no side bar on " << path.toStdString();
        EXPECT_TRUE(bar->item(label)->active()) << label.toStdString();
        if (label == QLatin1String("Tasks")) {
            QDir().mkpath(ZANDREL_TEST_OUT);
            app->grab().save(QStringLiteral(ZANDREL_TEST_OUT "/app-tasks-wide.png"));
        }
        // Going home through the bar of the page just reached shows that this bar works, and gives
        // the next entry the same starting point.
        bar->item("Home")->click();
        ASSERT_TRUE(waitUntil([&] { return router.path() == QLatin1String("/home"); })) << label.toStdString();
    }

    // Phone-sized: the same places, reached by address, show a menu or back button.
    app->resize(390, 844);
    settle();
    for (const QString &path : std::as_const(paths)) {
        router.go(path);
        settle();
        // A page outside the shell must bring its own menu or back button. A page inside it, or a
        // location with no Screen shown, must have the shell's tabs instead.
        if (Screen *page = shownScreen(); page && !InShell::of(page)) {
            const bool wayOut = (page->menuButton() && page->menuButton()->isVisible()) ||
                                (page->backButton() && page->backButton()->isVisible());
            EXPECT_TRUE(wayOut) << path.toStdString();
        } else {
            // A branch root: the shell's tabs stay under it.
            bool tabs = false;
            for (Shell *shell : app->findChildren<Shell *>())
                tabs = tabs || (shell->isVisible() && shell->navigation());
            EXPECT_TRUE(tabs) << path.toStdString();
        }
    }
}

} // namespace
