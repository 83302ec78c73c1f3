// The phone shell: its five tabs and their counts for owners and members, the
// screen-reader labels, the badge over the icon, tab taps against the router,
// the wide window without tabs or strip, and handing the branches over.
#include "demo_standin.h"

#include "core/container.h"
#include "core/prefs.h"
#include "core/realtime.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "test_support.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/notes.h"
#include "ui/frames/live_strip.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "ui/frames/shell.h"
#include "ui/rows/status.h"
#include "ui/scaffold/theme_apply.h"
#include "print_qstring.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

const QString kPassword = QStringLiteral("a-long-password");
// For an owner this makes 4 on Buying, 7 on Chat and 3 + 2 = 5 on More. The single notification
// shows on no tab.
const QByteArray kBadges = R"({"notifications":1,"to_do":0,"to_approve":0,"declined":0,"steps_to_check":0,
    "purchases_to_approve":4,"expenses_to_pay":3,"join_requests":2,"chat":7})";

// Fills just the four counts the tab cases vary; the other fields keep their defaults.
Badges badges(int purchases, int expenses, int joins, int chat) {
    Badges b;
    b.purchasesToApprove = purchases;
    b.expensesToPay = expenses;
    b.joinRequests = joins;
    b.chat = chat;
    return b;
}

TEST(ShellTabs, CountsByOwnerAndTheirLabels) {
    struct Case {
        const char *what;
        std::optional<Badges> badges;
        bool owner;
        QList<int> counts;
    };
    // Counts are in tab order: Home, Projects, Buying, Chat, More. The first two cases share their
    // figures, so the owner flag alone takes away Buying's 4 and More's 5 (3 expenses + 2 join
    // requests). With no badges at all, even an owner gets zeros.
    const Case cases[] = {
        {"owner", badges(4, 3, 2, 7), true, {0, 0, 4, 7, 5}},
        {"member: buying and more stay empty", badges(4, 3, 2, 7), false, {0, 0, 0, 7, 0}},
        {"nothing arrived yet", std::nullopt, true, {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        const QList<ShellTab> tabs = shellTabs(c.badges, c.owner);
        ASSERT_EQ(tabs.size(), 5) << c.what;
        QList<int> counts;
        for (const ShellTab &t : tabs) counts << t.count;
        EXPECT_EQ(counts, c.counts) << c.what;
    }
    QStringList labels;
    for (const ShellTab &t : shellTabs(std::nullopt, false)) {
        labels << t.label;
        // An icon name without a glyph would leave the tab with no picture, and the label check
        // below would not notice.
        EXPECT_FALSE(iconGlyph(t.icon).isEmpty()) << t.icon.toStdString();
    }
    EXPECT_EQ(labels, (QStringList{"Home", "Projects", "Buying", "Chat", "More"}));

    // A null badge means that no badge may exist at all, not that it is empty. 99 and 100 sit on
    // either side of the cap.
    struct Heard {
        int count;
        const char *badge, *name;
    };
    // The badge caps at 99+; a screen reader hears the full count.
    for (const Heard &h : {Heard{0, nullptr, "More"}, Heard{5, "5", "More, 5 waiting"},
                           Heard{99, "99", "More, 99 waiting"}, Heard{100, "99+", "More, 100 waiting"}}) {
        ShellTabButton b(ShellTab{"More", "menu", "menu", h.count}, false, [] {});
        EXPECT_EQ(b.accessibleName(), h.name);
        if (!h.badge) {
            EXPECT_EQ(b.badge(), nullptr);
            continue;
        }
        ASSERT_NE(b.badge(), nullptr);
        EXPECT_EQ(b.badge()->text(), h.badge);
    }
}

// A test calls signIn() first, then build(), which hands the container to the shell, and only then
// countsArrived(), which needs the shell to exist.
class ShellTest : public ::testing::Test {
protected:
    // Takes things down from the user inward: the window holds the view on the router and the
    // shell on the container, so it goes first, then the router, then the container.
    void TearDown() override {
        delete window;
        router.reset();
        // Readers let go of a turn after their last handle; let them before the container goes.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        c.reset();
    }

    // Signs in as the owner (or a member) of a company whose counts the server gives.
    void signIn(bool owner) {
        const QString boss = server.createUser("asha@example.com", kPassword, "Asha", "Verma");
        const QString org = server.addCompany("Verma Works", boss);
        const QString worker = server.createUser("ravi@example.com", kPassword, "Ravi", "Kulkarni");
        server.addMember(org, worker);
        // failNext() serves here to give a good answer: status 200 with fixed counts. It is set
        // before signing in, and 1000 times over, so that repeated fetches keep getting the same
        // figures.
        server.failNext("GET", "/me/badges/", 200, kBadges, 1000);
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set("server", server.baseUrl());
        c = std::make_unique<Container>(
            ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        // Both accounts exist whichever one signs in, so owner and member tests see the same
        // company and the same server answer.
        await(c->sessionController().signIn(owner ? "asha@example.com" : "ravi@example.com", kPassword));
        ASSERT_TRUE(waitUntil([&] { return c->sessionProvider().status() == SessionStatus::ready; }));
    }

    void build(QSize size) {
        // Each page gets a line edit, so that text typed into it can show whether a page was kept
        // or built anew.
        for (const char *name : {"HomeScreen", "ProjectsScreen", "PurchasesScreen", "ChatRoomsScreen", "MoreScreen"})
            screens.add(name, [name](const RouteMatch &) {
                auto *page = new QWidget;
                page->setObjectName(name);
                auto *lay = new QVBoxLayout(page);
                lay->addWidget(new QLineEdit);
                return page;
            });
        // The shell is made when this callback runs, not here, so the pointer stays null until
        // then; the wait at the end of build() checks for that first.
        screens.setShell([this](NavigationShell *nav) {
            shell = new Shell(*c, nav);
            return static_cast<QWidget *>(shell);
        });
        router = std::make_unique<Router>(screens);
        // The router asks for the status through this callback, so the container has to outlive
        // it.
        router->setStatusSource([this] { return c->sessionProvider().status(); });
        window = new QWidget;
        window->resize(size);
        auto *lay = new QVBoxLayout(window);
        lay->setContentsMargins(0, 0, 0, 0);
        view = new RouterView(*router, window);
        lay->addWidget(view);
        window->show();
        router->start();
        ASSERT_TRUE(waitUntil([&] { return shell != nullptr && shell->isVisible(); }));
    }

    bool countsArrived() {
        // Chat is the fourth tab and shows 7 for owners and members alike, so this wait works for
        // both. The other counts come in the same answer.
        return waitUntil([&] { return shell->tabButtons()[3]->tab().count == 7; });
    }

    DemoStandin server{QString(), DemoStandin::emptyStore};
    std::unique_ptr<Container> c;
    ScreenRegistry screens;
    std::unique_ptr<Router> router;
    QWidget *window = nullptr;
    RouterView *view = nullptr;
    // The window's widget tree owns the shell; a QPointer turns null by itself when the shell is
    // deleted.
    QPointer<Shell> shell;
};

TEST_F(ShellTest, OwnerSeesCountsOverTheIcons) {
    signIn(true);
    build({420, 820});
    ASSERT_TRUE(countsArrived());
    const QList<ShellTabButton *> b = shell->tabButtons();
    ASSERT_EQ(b.size(), 5);
    EXPECT_EQ(b[0]->badge(), nullptr);
    EXPECT_EQ(b[1]->badge(), nullptr);
    ASSERT_NE(b[4]->badge(), nullptr);
    EXPECT_EQ(b[4]->badge()->text(), "5");
    EXPECT_EQ(b[4]->accessibleName(), "More, 5 waiting");
    EXPECT_EQ(b[2]->badge()->text(), "4");

    // The badge's top is 4 px above the icon and its right edge 10 px beyond it.
    const QRect icon = b[4]->iconRect(), badge = b[4]->badgeRect();
    // Both rectangles must be in the same coordinates. QRect::right() is the last pixel inside, on
    // both sides of the comparison, so an icon ending at 50 wants a badge ending at 60.
    EXPECT_EQ(badge.top(), icon.top() - 4);
    EXPECT_EQ(badge.right(), icon.right() + 10);
    // One button per tab for screen readers, with nothing read inside it.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(b[4]);
    ASSERT_NE(face, nullptr);
    // The name already carries the count; a badge exposed as a child could be read out a second
    // time.
    EXPECT_EQ(face->childCount(), 0);
    EXPECT_EQ(face->text(QAccessible::Name), "More, 5 waiting");

    // Five equal shares of a 72 px bar along the bottom.
    EXPECT_EQ(shell->tabBar()->geometry().bottom(), shell->height() - 1);
    // At 420 px wide each tab gets 84; the 1 px of slack is for widths that do not divide by five.
    for (ShellTabButton *t : b) {
        EXPECT_EQ(t->height(), Shell::tabBarHeight);
        EXPECT_NEAR(t->width(), shell->width() / 5, 1);
    }
    EXPECT_TRUE(b[0]->selected());
    EXPECT_TRUE(b[0]->selectedState());
}

// The server sends a member the same figures as an owner, so the zeros for Buying and More come
// from the shell's own choice.
TEST_F(ShellTest, MemberSeesOnlyChatCounts) {
    signIn(false);
    build({420, 820});
    ASSERT_TRUE(countsArrived());
    QList<int> counts;
    for (ShellTabButton *t : shell->tabButtons()) counts << (t->badge() ? t->badge()->text().toInt() : 0);
    EXPECT_EQ(counts, (QList<int>{0, 0, 0, 7, 0}));
}

TEST_F(ShellTest, TappingTheCurrentTabGoesBackToItsRoot) {
    signIn(true);
    build({420, 820});
    // The query marks the branch's state: it has to survive a visit to another tab and be dropped
    // by a tap on the current one.
    router->go("/projects?status=closed");
    ASSERT_EQ(router->currentBranch(), 1);
    ASSERT_TRUE(shell->tabButtons()[1]->selected());
    QWidget *projects = shell->navigation()->branchPage(1);

    // Another tab, then back: the branch is as it was left.
    shell->tabButtons()[3]->click();
    EXPECT_EQ(router->currentBranch(), 3);
    EXPECT_TRUE(shell->tabButtons()[3]->selected());
    EXPECT_FALSE(shell->tabButtons()[1]->selected());
    shell->tabButtons()[1]->click();
    EXPECT_EQ(router->location(), "/projects?status=closed");

    // The current tab again: its root.
    shell->tabButtons()[1]->click();
    EXPECT_EQ(router->location(), "/projects");
    // Going to the root keeps the same page widget instead of building a new one.
    EXPECT_EQ(shell->navigation()->branchPage(1), projects);
}

TEST_F(ShellTest, WideWindowShowsTheBranchesAloneAndTheyMoveWhole) {
    signIn(true);
    build({1280, 800});
    EXPECT_FALSE(shell->tabBar()->isVisible());
    EXPECT_FALSE(shell->liveStrip()->isVisible());
    EXPECT_TRUE(shell->navigation()->isVisible());
    // The page still counts as inside a shell although no tab bar shows around it.
    EXPECT_TRUE(InShell::of(shell->navigation()->branchPage(0)));

    window->resize(420, 820);
    ASSERT_TRUE(waitUntil([&] { return shell->tabBar()->isVisible(); }));
    // isVisible() tells whether the strip has a place in the phone layout; whether it is open is
    // shown(), a separate matter.
    EXPECT_TRUE(shell->liveStrip()->isVisible());

    // Handed to another frame and back, with what was typed.
    auto *edit = shell->navigation()->branchPage(0)->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->setText("half a sentence");
    // Once taken, the branches have no parent, so no widget would delete them until
    // setNavigation() gives them one again.
    NavigationShell *nav = shell->takeNavigation();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(shell->navigation(), nullptr);
    EXPECT_EQ(nav->parentWidget(), nullptr);
    shell->tabButtons()[2]->click(); // nothing to switch while away
    shell->setNavigation(nav);
    EXPECT_EQ(nav->parentWidget(), shell.data());
    EXPECT_EQ(edit->text(), "half a sentence");
    // Qt hides a widget when its parent changes, so the page has to be shown again after the move.
    EXPECT_TRUE(waitUntil([&] { return edit->isVisible(); }));
    // Home is still the selected tab: the tap on Buying while the branches were away was not kept
    // for later.
    EXPECT_TRUE(shell->tabButtons()[0]->selected());
}

// The phone shell with the demo company, light and dark, to be looked at.
TEST(ShellPictures, DemoCompanyLightAndDark) {
    loadFonts();
    const QString password = QStringLiteral("demo-password-1");
    DemoStandin server(password);
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", server.baseUrl());
    // A short strip delay: the last picture need not wait out the real one.
    Container c(ContainerDeps{.prefs = prefs,
                              .tokenStore = std::make_shared<MemoryTokenStore>(),
                              .views = {.liveStrip = {.delay = std::chrono::milliseconds(30)}}});
    await(c.sessionController().signIn("owner@demo.zandrel.test", password));
    ASSERT_TRUE(waitUntil([&] { return c.sessionProvider().status() == SessionStatus::ready; }));
    ASSERT_TRUE(waitUntil([&] { return c.realtimeProvider().isConnected(); })) << "no strip in the first pictures";

    ScreenRegistry screens;
    const QList<QPair<QString, QString>> areas = {{"HomeScreen", "Home"},
                                                  {"ProjectsScreen", "Projects"},
                                                  {"PurchasesScreen", "Buying"},
                                                  {"ChatRoomsScreen", "Chat"},
                                                  {"MoreScreen", "More"}};
    for (const auto &[screen, area] : areas)
        screens.add(screen, [area](const RouteMatch &) {
            return static_cast<QWidget *>(
                new EmptyNote(area + " opens here once its screens are built.", "info_outline"));
        });
    QPointer<Shell> shell;
    screens.setShell([&](NavigationShell *nav) {
        shell = new Shell(c, nav);
        return static_cast<QWidget *>(shell.data());
    });
    // Locals are destroyed in reverse, so the window goes first, then the router, then the screens
    // and the container, as in TearDown() above.
    Router router(screens);
    router.setStatusSource([&] { return c.sessionProvider().status(); });
    QWidget window;
    window.resize(400, 780);
    auto *lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *view = new RouterView(router, &window);
    lay->addWidget(view);
    window.show();
    router.start();
    router.go("/chat");
    ASSERT_TRUE(waitUntil([&] { return shell && shell->isVisible(); }));
    // The demo's owner has something waiting in chat or buying.
    ASSERT_TRUE(waitUntil([&] {
        // Any badge will do, since the demo's figures are not fixed here; waiting for one puts
        // counts into the pictures.
        for (ShellTabButton *b : shell->tabButtons())
            if (b->badge()) return true;
        return false;
    }));
    // Light comes first, so the theme is still dark when the strip's picture is taken below.
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        // Lets the events posted by the theme change run before the window is grabbed.
        QCoreApplication::processEvents();
        const QString file = testing_support::outputPath(dark ? "shell-phone-dark.png" : "shell-phone-light.png");
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }
    // And with the connection-lost strip.
    emit c.realtimeProvider().connectedChanged(false);
    // Only the signal was sent by hand; the strip opens once its 30 ms count has run out.
    ASSERT_TRUE(waitUntil([&] { return shell->liveStrip()->shown(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(testing_support::outputPath("shell-phone-offline-dark.png")));
    // The theme is not tied to this window, so it is set back to light for tests that run later.
    applyZdTheme(false);
}

} // namespace
