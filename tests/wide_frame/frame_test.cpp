// The app frame and the wide frame in a real router view, signed in to the
// demo company of the in-process stand-in.
#include "core/container.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "demo_server.h"
#include "test_support.h"
#include "app.h"
#include "ui/frames/app_frame.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/screen.h"
#include "ui/prompts/sheets.h"
#include "ui/frames/shell.h"
#include "ui/frames/side_bar.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/frames/wide_frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Runs the event loop for six rounds, because handling one event can post another, such as a
// resize that asks for a new layout. It does not wait for time to pass, so what depends on a
// server reply or an animation goes through waitUntil instead.
void settle() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// A branch root as the real ones are built: a Screen with its title and a
// field to type into.
QWidget *branchScreen(const QString &title) {
    ScreenParams p;
    p.title = title;
    auto *field = new QLineEdit;
    // The name is built from the title, so a test can pick the field of one page: "Home" gives
    // "HomeField".
    field->setObjectName(title + QStringLiteral("Field"));
    field->setPlaceholderText(QStringLiteral("Note"));
    p.children = {new EmptyNote(QStringLiteral("This area is not built yet."), QStringLiteral("info_outline")), field};
    return new Screen(p);
}

// Each test gets its own server and its own client. SetUp starts only the server, which leaves
// room to set `bare` or `pageScreens`, or to add a company, before signIn builds the client and
// the window.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<DemoServer>(dir.path());
        ASSERT_TRUE(server->start());
    }

    void TearDown() override {
        // Taken down in the reverse order of building: the view in the window refers to the
        // router, the router's status source holds a reference to the container's session, and the
        // client talks to the server. Another order would leave one of them pointing at something
        // already gone.
        window.reset();
        router.reset();
        container.reset();
        server.reset();
    }

    // Screens with a title for these routes besides the branch roots; with
    // `bare`, the branch roots are plain widgets.
    QStringList pageScreens;
    bool bare = false;

    void signIn(const QString &email, QSize size = {1280, 800}) {
        auto prefs = std::make_shared<MemoryPrefs>();
        // The address goes into the prefs before the container is built from them, so the client
        // is pointed at the in-process server from the start.
        prefs->set(QStringLiteral("server"), server->baseUrl());
        container = std::make_unique<Container>(
            ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        SessionProvider &session = container->sessionProvider();
        container->sessionController();
        // Waits for signedOut before signing in, so that the later wait for ready can only be
        // answered by this sign-in.
        ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::signedOut; }));
        auto signingIn = container->sessionController().signIn(email, DemoServer::password);
        await(std::move(signingIn));
        ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::ready; }));

        for (const RouteDef &r : routes::table()) {
            // A screen name can come up for more than one route; the first one registers it and
            // the others are passed over. After that `pageScreens` is asked before the branch, so
            // a branch root named there gets a titled Screen even when `bare` is set.
            if (screens.has(r.screen)) continue;
            if (pageScreens.contains(r.screen)) {
                screens.add(r.screen, [t = r.screen](const RouteMatch &) { return branchScreen(t); });
            } else if (r.branch >= 0 && !bare) {
                // The title is the label of the tab at the branch's index, so page and tab carry
                // the same word. The builder below captures it by value, as it runs after this
                // loop has ended.
                const QString title = shellTabs(std::nullopt, false).at(r.branch).label;
                screens.add(r.screen, [title](const RouteMatch &) { return branchScreen(title); });
            } else {
                screens.add(r.screen, [](const RouteMatch &) { return new QWidget; });
            }
        }
        router = std::make_unique<Router>(screens);
        router->setStatusSource([&session] { return session.status(); });
        // The router is also the context object of the connection, so Qt drops the connection when
        // the router is deleted and `r` is never used after that.
        QObject::connect(&session, &SessionProvider::statusChanged, router.get(), [r = router.get()] { r->refresh(); });
        // Needs the router for its services, so it comes after the router is made, but before
        // router->start() asks for the first page.
        installFrames(screens, clientWideServices(*container, *router));

        window = std::make_unique<QWidget>();
        auto *lay = new QVBoxLayout(window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        view = new RouterView(*router, window.get());
        lay->addWidget(view);
        // The size is set before the router starts, so the first page is laid out at the size the
        // test asked for; 390 by 844 begins in the phone layout.
        window->resize(size);
        window->show();
        router->start();
        // The path alone is not enough: the tests use app() right after signIn, so the frame has
        // to be found in the window as well.
        ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/home") && app(); }));
        settle();
    }

    AppFrame *app() const { return window ? window->findChild<AppFrame *>() : nullptr; }
    // The frame and a page above the shell can each hold a side bar, so more than one may exist at
    // a time. Only the visible ones are of interest.
    QList<SideBar *> shownSideBars() const {
        QList<SideBar *> out;
        for (SideBar *s : window->findChildren<SideBar *>())
            if (s->isVisible()) out << s;
        return out;
    }
    // Null when no side bar is visible and also when several are, so a check that this is not null
    // proves there is exactly one.
    SideBar *sideBar() const {
        const auto shown = shownSideBars();
        return shown.size() == 1 ? shown.first() : nullptr;
    }
    void resize(int w, int h) {
        window->resize(w, h);
        settle();
    }
    QStringList labels() const {
        QStringList out;
        if (SideBar *s = sideBar())
            for (NavItem *i : s->items()) out << i->entry().label;
        return out;
    }
    // Settles first, so that a sheet opened by the click just before is counted. Null means that
    // no sheet is open.
    Sheet *topSheet() const {
        settle();
        const auto open = Sheet::open(window.get());
        return open.isEmpty() ? nullptr : open.last();
    }

    // A folder for this test alone, which QTemporaryDir removes together with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<DemoServer> server;
    std::unique_ptr<Container> container;
    ScreenRegistry screens;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
    // Owned by `window` as its child, so the pointer is good only as long as the window lives.
    RouterView *view = nullptr;
};

// The limit belongs to the full side: 1200 gives the full side bar, 1199 the compact one.
TEST_F(Frame, SideBarIsFullFrom1200AndCompactBelow) {
    signIn(DemoServer::owner, {1200, 800});
    ASSERT_TRUE(sideBar());
    EXPECT_FALSE(sideBar()->compact());
    EXPECT_EQ(sideBar()->width(), SideBar::fullWidth);
    EXPECT_EQ(sideBar()->companyName(), "Demo Interiors");
    EXPECT_EQ(sideBar()->userRole(), "CEO");
    // The page's own top bar stands beside it, clear of the side bar.
    Screen *home = window->findChild<Screen *>();
    ASSERT_TRUE(home && home->header());
    // Measured in window coordinates: the header begins at the x where the side bar ends, so the
    // two neither overlap nor leave a gap.
    EXPECT_EQ(home->header()->mapTo(window.get(), QPoint(0, 0)).x(), SideBar::fullWidth);

    resize(1199, 800);
    ASSERT_TRUE(sideBar());
    EXPECT_TRUE(sideBar()->compact());
    EXPECT_EQ(sideBar()->width(), SideBar::compactWidth);
    // Compact entries say what they are in their tooltips.
    NavItem *tasks = sideBar()->item("Tasks");
    ASSERT_TRUE(tasks);
    EXPECT_TRUE(tasks->toolTip().startsWith("Tasks"));
    // `home` is the pointer from before the resize, so this also relies on the page being kept
    // while the side bar narrows.
    EXPECT_EQ(home->header()->mapTo(window.get(), QPoint(0, 0)).x(), SideBar::compactWidth);
    // A short window scrolls the entries without narrowing them.
    resize(1199, 500);
    // A compact entry is as wide as it is high. A scroll bar that took its room from the entries
    // would make this width smaller.
    EXPECT_EQ(tasks->width(), NavItem::rowHeight);

    resize(1200, 800);
    ASSERT_TRUE(sideBar());
    EXPECT_EQ(sideBar()->width(), SideBar::fullWidth);
}

TEST_F(Frame, ActiveEntryFollowsTheLocation) {
    signIn(DemoServer::owner);
    // Joins the labels of all active entries, so two active at once would read "Home,Projects" and
    // fail the comparison just as a wrong one would.
    auto active = [&] {
        QStringList on;
        if (SideBar *s = sideBar())
            for (NavItem *i : s->items())
                if (i->active()) on << i->entry().label;
        return on.join(',');
    };
    EXPECT_EQ(active(), "Home");
    // A tap replaces the location: a branch switches the shell's branch.
    sideBar()->item("Projects")->click();
    ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/projects"); }));
    EXPECT_EQ(router->stack().size(), 1u);
    EXPECT_EQ(active(), "Projects");
    // A slide-over or a dialog stands above the page: the page underneath names the area.
    router->push(QStringLiteral("/purchase/7"));
    ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/purchase/7"); }));
    settle();
    // On its own, /purchase/7 belongs to Buying. "Projects" here shows that the area is taken from
    // the page below the one just pushed.
    EXPECT_EQ(active(), "Projects");
    // /more belongs to no entry's area, so the expected list is empty.
    router->go(QStringLiteral("/more"));
    ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/more"); }));
    settle();
    EXPECT_EQ(active(), "");
}

TEST_F(Frame, BareBranchesGetTheFrameTopBarAndPagesBringTheirOwn) {
    bare = true;
    // These are screen names from the route table, not paths: they give /tasks and /project/3 a
    // Screen with a top bar, while the branch roots stay plain widgets.
    pageScreens = {"TaskListScreen", "ProjectScreen"};
    signIn(DemoServer::owner);
    WideFrame *outer = app()->wideFrame();
    ASSERT_TRUE(outer->chromeShown());
    ASSERT_TRUE(outer->topBar()->titleText());
    EXPECT_EQ(outer->topBar()->titleText()->text(), "Home");
    router->go(QStringLiteral("/chat"));
    ASSERT_TRUE(waitUntil([&] { return outer->topBar()->titleText()->text() == QLatin1String("Chat"); }));

    // A page of its own above the shell: its own frame with a side bar, and
    // no back on the first route.
    router->go(QStringLiteral("/tasks"));
    ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/tasks"); }));
    settle();
    // Looks the page up again at each call, because the top route changes during the test. Null
    // when the page is not a Screen.
    auto shownScreen = [&] { return qobject_cast<Screen *>(view->screenOf(router->top()->id)); };
    ASSERT_TRUE(shownScreen());
    ASSERT_EQ(shownSideBars().size(), 1);
    EXPECT_TRUE(sideBar()->item("Tasks")->active());
    auto *tasksBar = qobject_cast<TopBar *>(shownScreen()->header());
    ASSERT_TRUE(tasksBar);
    // /tasks came by go(), which leaves nothing below it to return to. The project page further
    // down is pushed on top of it, so its back button shows and leads to /tasks.
    EXPECT_FALSE(tasksBar->backButton()->isVisible());
    router->push(QStringLiteral("/project/3"));
    ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/project/3"); }));
    settle();
    auto *projectBar = qobject_cast<TopBar *>(shownScreen()->header());
    ASSERT_TRUE(projectBar);
    EXPECT_TRUE(projectBar->backButton()->isVisible());
    ASSERT_EQ(shownSideBars().size(), 1);
    EXPECT_TRUE(sideBar()->item("Projects")->active());
    projectBar->backButton()->click();
    ASSERT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/tasks"); }));
}

TEST_F(Frame, MemberSeesNoOwnerEntriesAndNoCompanySwitch) {
    signIn(DemoServer::member);
    ASSERT_TRUE(sideBar());
    EXPECT_EQ(labels(), (QStringList{"Home", "Tasks", "Projects", "Buying", "Expenses", "Chat", "Numbers", "People",
                                     "Settings"}));
    // The same label leads to another place by role: a member sees their own numbers, an owner
    // those of the people.
    EXPECT_EQ(sideBar()->item("Numbers")->entry().path, "/stats/me");
    EXPECT_EQ(sideBar()->userName(), "Kabir Shah");
    EXPECT_EQ(sideBar()->userRole(), "Carpenter");
    // One company: no chevron, and a tap on the header opens nothing.
    EXPECT_FALSE(sideBar()->offersSwitch());
    EXPECT_FALSE(sideBar()->header()->findChild<QWidget *>("switchChevron"));
    sideBar()->header()->click();
    EXPECT_EQ(topSheet(), nullptr);
    // Whatever the server counts, owner-only counts stay off.
    ASSERT_TRUE(waitUntil([&] {
        SideBar *s = sideBar();
        return s && s->item("Buying") && !s->item("Buying")->countDot() && !s->item("People")->countDot() &&
               !s->item("Expenses")->countDot();
    }));
}

TEST_F(Frame, OwnerOfTwoCompaniesSwitchesThroughThePrompt) {
    // Added before signIn, so both companies are there when the client first reads them.
    const QString second = server->addCompany(QStringLiteral("Second Works"), server->userId(DemoServer::owner));
    signIn(DemoServer::owner);
    ASSERT_TRUE(sideBar());
    EXPECT_TRUE(sideBar()->offersSwitch());
    EXPECT_TRUE(sideBar()->header()->findChild<QWidget *>("switchChevron"));
    const QString first = container->orgIdProvider().value();
    // Makes sure the client starts in the other company; otherwise the wait for `second` below
    // would pass without any switch.
    ASSERT_NE(first, second);

    sideBar()->header()->click();
    Sheet *sheet = topSheet();
    ASSERT_TRUE(sheet);
    // The row is found by its text: the label's parent widget is the row itself. If the parent
    // were of another type, the cast would give null and the check after the loop would fail.
    ZdRow *row = nullptr;
    for (ZdText *t : sheet->findChildren<ZdText *>())
        if (t->text() == QLatin1String("Second Works")) row = qobject_cast<ZdRow *>(t->parentWidget());
    ASSERT_TRUE(row);
    row->click();
    ASSERT_TRUE(waitUntil([&] { return container->orgIdProvider().value() == second; }));
    ASSERT_TRUE(waitUntil([&] { return sideBar() && sideBar()->companyName() == QLatin1String("Second Works"); }));
}

// A page pushed on a phone stands as a slide-over once the window is wide; its
// dimmed area covers the side bar. The first click on an entry goes there.
TEST_F(Frame, AfterAPhoneToWideResizeTheFirstSideBarClickNavigates) {
    signIn(DemoServer::owner, {390, 844});
    router->push(QStringLiteral("/purchase/7"));
    settle();
    resize(1280, 800);
    ASSERT_TRUE(app()->isWide());
    // How a page is shown follows from the present width, not from the width at which it was
    // pushed.
    ASSERT_EQ(view->shownAs(router->stack().back().id), RouterView::Shown::slide);
    NavItem *projects = sideBar()->item("Projects");
    ASSERT_TRUE(projects);
    // Click where the entry is seen, on whatever stands on top there.
    const QPoint at = projects->mapTo(window.get(), projects->rect().center());
    // QTest::mouseClick hands the event to the widget it is given, without looking at what covers
    // it. So the test asks the window what lies on top at this point and clicks that; a click sent
    // to `projects` itself would pass by the dimmed area.
    QWidget *top = window->childAt(at);
    ASSERT_TRUE(top);
    QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(window.get(), at));
    EXPECT_TRUE(waitUntil([&] { return router->path() == QLatin1String("/projects"); }))
        << router->path().toStdString();
    // One entry left means the slide-over went away with the navigation instead of staying below
    // the new page.
    EXPECT_EQ(router->stack().size(), 1u);

    // Beside the side bar the dimmed area still closes the slide-over.
    router->push(QStringLiteral("/purchase/7"));
    settle();
    // A point 40 px to the right of the side bar, at half the window's height of 800.
    const QPoint beside(SideBar::fullWidth + 40, 400);
    // Once it has slid in, its dimmed area stands there.
    const auto dimmedThere = [&]() -> QWidget * {
        QWidget *top = window->childAt(beside);
        // Walks up from the widget that was hit to see if it is part of the slide-over. It returns
        // the widget that was hit, not the ancestor, since that is the one a real click would
        // reach.
        for (QWidget *w = top; w; w = w->parentWidget())
            if (w->inherits("SlideOverPage")) return top;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return dimmedThere() != nullptr; }));
    QWidget *dim = dimmedThere();
    QTest::mouseClick(dim, Qt::LeftButton, {}, dim->mapFrom(window.get(), beside));
    EXPECT_TRUE(
        waitUntil([&] { return router->stack().size() == 1u && router->path() == QLatin1String("/projects"); }));
}

TEST_F(Frame, CrossingTheWideLineMovesTheSamePages) {
    signIn(DemoServer::owner, {1000, 700});
    AppFrame *frame = app();
    ASSERT_TRUE(frame && frame->isWide());
    // A QPointer turns null when its widget is deleted, which is how the loop below notices a page
    // that was rebuilt instead of moved.
    QPointer<QLineEdit> field = window->findChild<QLineEdit *>("HomeField");
    ASSERT_TRUE(field);
    field->setFocus();
    field->setText(QStringLiteral("Check the north gate"));
    // The page inside leaves the side bar to the frame: one side bar, compact here.
    ASSERT_EQ(shownSideBars().size(), 1);
    EXPECT_TRUE(sideBar()->compact());
    EXPECT_TRUE(frame->wideFrame()->isAncestorOf(field));

    // Crosses the line by width and then by height: 899 is too narrow, and 479 is too low at a
    // width of 1000 that was wide enough one step earlier.
    const struct {
        int w, h;
        bool wide;
    } steps[] = {{899, 700, false}, {1000, 700, true}, {1000, 479, false}, {1300, 800, true}};
    for (const auto &s : steps) {
        resize(s.w, s.h);
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        ASSERT_TRUE(field) << "the page was rebuilt";
        EXPECT_EQ(frame->isWide(), s.wide);
        EXPECT_EQ(field->text(), "Check the north gate");
        if (s.wide) {
            EXPECT_TRUE(frame->wideFrame()->isAncestorOf(field));
            EXPECT_EQ(shownSideBars().size(), 1);
            EXPECT_FALSE(frame->phoneFrame()->isVisible());
        } else {
            EXPECT_TRUE(frame->phoneFrame()->isAncestorOf(field));
            EXPECT_TRUE(frame->phoneFrame()->tabBar()->isVisible());
            EXPECT_TRUE(shownSideBars().isEmpty());
        }
        // Qt hides a widget that gets a new parent until it is shown again, so a move without a
        // new show() would fail here.
        EXPECT_TRUE(field->isVisible());
    }
    // The last step was 1300 wide, which is past the limit of 1200 for the full side bar.
    EXPECT_FALSE(sideBar()->compact());
}

TEST_F(Frame, PicturesFullAndCompactLightAndDark) {
    // Comes before any widget is made, so the text is measured and drawn with these fonts.
    loadFonts();
    signIn(DemoServer::owner);
    // Wait for the counters so the picture shows them.
    ASSERT_TRUE(waitUntil([&] {
        SideBar *s = sideBar();
        return s && s->item("Home") && s->item("Home")->countDot();
    }));
    const struct {
        const char *name;
        int w, h;
    } sizes[] = {{"full", 1280, 800}, {"compact", 1024, 720}};
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        for (const auto &s : sizes) {
            resize(s.w, s.h);
            settle();
            // Two sizes in two themes give four pictures; the first is wide_frame_full_light.png.
            const QString name = QStringLiteral("wide_frame_%1_%2.png").arg(s.name, dark ? "dark" : "light");
            EXPECT_TRUE(window->grab().save(testing_support::outputPath(name))) << name.toStdString();
        }
    }
    // The theme holds for the whole application, so without this the tests that run later in the
    // same process would start dark.
    applyZdTheme(false);
}

} // namespace
