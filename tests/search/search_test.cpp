// The search: grouping of an answer, the typing delay, one panel at a time,
// the Ctrl+K rule, choosing a row, placement, and pictures of the panel,
// against the stand-in's demo company.
#include "demo_company.h"
#include "demo_standin.h"

#include "core/container.h"
#include "core/format.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "screen_testing.h"
#include "test_support.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/card.h"
#include "ui/kit/loaded.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/scaffold/presentations.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/rows/status.h"
#include "ui/search/search.h"
#include "ui/search/search_panel.h"
#include "ui/scaffold/theme_apply.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

// Short, so that the tests do not wait out the real pause.
constexpr std::chrono::milliseconds kTypingDelay{20};

// --- grouping --------------------------------------------------------------------

UserBrief person(const QString &id, const QString &name) { return UserBrief{id, {}, name}; }

TEST(SearchGroups, SecondLinesAndPathsOfEveryKind) {
    SearchResults r;
    r.projects = {{"p1", "Lake House", "Mehta", "active"}, {"p2", "Office", "", "closed"}};
    // The current user is "me", so the first task reads as yours. The second belongs to somebody
    // else, whose name carries stray spaces: the line must still come out as the bare first name,
    // "Ravi".
    r.tasks = {{"t1", "Fix hinges", "todo", person("me", "Ira Sen")},
               {"t2", "Paint wall", "done", person("u2", "  Ravi   Kulkarni")}};
    // The second purchase has its last field empty, so its line must drop that part together with
    // its dot: number and status remain, with one dot between them and not two.
    r.purchases = {{"b1", 12, "Plywood", "requested", "Timber Co"}, {"b2", 7, "Nails", "approved", ""}};
    r.quotations = {{"q1", 4, "Kitchen", "Mehta"}};
    // An empty title falls back to "Meeting, " and the day, while a given one is kept. The id p/2
    // holds a slash that has to come out as %2F; left as it is, the path would have four segments
    // instead of three.
    r.meetings = {{QDate(2026, 3, 5), "", {"p1", "Lake House", {}}},
                  {QDate(2026, 3, 6), "Kick-off", {"p/2", "Office", {}}}};
    // A person's second line is the last field, and the e-mail address takes its place when that
    // is empty.
    r.people = {{"u2", "ravi@x.test", "Ravi Kulkarni", "Site supervisor"}, {"u3", "kabir@x.test", "Kabir Shah", ""}};
    // A fixed now keeps the result the same on whatever day the test runs. The wanted day texts
    // come from fmt::day too, so a change in how days are worded does not break this test.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    const QString held5 = fmt::day(QDate(2026, 3, 5), now), held6 = fmt::day(QDate(2026, 3, 6), now);

    const QList<SearchGroup> groups = searchGroups(r, "me", now);
    QStringList titles;
    for (const SearchGroup &g : groups) titles << g.title;
    // The order counts as well as the names, because the table below reaches its hits by group and
    // row index.
    EXPECT_EQ(titles, QStringList({"Projects", "Tasks", "Purchase requests", "Quotations", "Meeting notes", "People"}));

    struct Want {
        int group, hit;
        QString title, line, path;
    };
    const QString dot = QStringLiteral(" \u00B7 ");
    const QList<Want> wants = {
        {0, 0, "Lake House", "Mehta" + dot + "Running", "/project/p1"},
        {0, 1, "Office", "Closed", "/project/p2"},
        {1, 0, "Fix hinges", taskLampOf("todo").label + dot + "yours", "/task/t1"},
        {1, 1, "Paint wall", taskLampOf("done").label + dot + "Ravi", "/task/t2"},
        {2, 0, "Plywood", "P-12" + dot + "Timber Co" + dot + purchaseLampOf("requested").label, "/purchase/b1"},
        {2, 1, "Nails", "P-7" + dot + purchaseLampOf("approved").label, "/purchase/b2"},
        {3, 0, "Kitchen, Q-4", "Mehta", "/quotation/q1"},
        {4, 0, "Meeting, " + held5, "Lake House" + dot + held5, "/project/p1/meetings"},
        // An id never changes the shape of the route.
        {4, 1, "Kick-off", "Office" + dot + held6, "/project/p%2F2/meetings"},
        {5, 0, "Ravi Kulkarni", "Site supervisor", ""},
        {5, 1, "Kabir Shah", "kabir@x.test", ""},
    };
    for (const Want &w : wants) {
        SCOPED_TRACE(w.title.toStdString());
        const SearchHit &hit = groups[w.group].hits[w.hit];
        EXPECT_EQ(hit.title, w.title);
        EXPECT_EQ(hit.line, w.line);
        EXPECT_EQ(hit.path, w.path);
    }
}

TEST(SearchGroups, EmptyGroupsAreLeftOutAndNoUserIsNeverYours) {
    SearchResults r;
    // The task's person and the current user both have an empty id here, so a plain comparison of
    // the two would match and call the task yours.
    r.tasks = {{"t1", "Fix", "todo", person("", "")}};
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    const QList<SearchGroup> groups = searchGroups(r, "", now);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].title, "Tasks");
    EXPECT_FALSE(groups[0].hits[0].line.endsWith("yours"));
    EXPECT_TRUE(searchGroups(SearchResults{}, "me", now).isEmpty());
}

// --- the panel against the stand-in ---------------------------------------------------

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadFonts(); }

    // The order matters: makeContainer reads the server's address, and the router is built from
    // the filled registry. If the session does not become ready, the ASSERT leaves SetUp, and
    // gtest then skips the test body but still runs TearDown.
    void SetUp() override {
        // With a scale of 0 a panel is gone as soon as close() returns, which the tests rely on
        // when they check current() on the next line. The test of the closing animation sets the
        // scale back to 1.
        presentations::setDurationScale(&window, 0);
        applyZdTheme(false);
        server = std::make_unique<DemoStandin>(testing_support::demoPassword);
        c = makeContainer();
        auto signingIn =
            c->sessionController().signIn(QStringLiteral("owner@demo.zandrel.test"), testing_support::demoPassword);
        await(std::move(signingIn));
        ASSERT_TRUE(waitUntil([&] { return c->sessionProvider().status() == SessionStatus::ready; }));

        // Each screen of the real route table gets an empty widget, so a route can be pushed
        // without the screen's own code or data. The tests look at the router's path and stack,
        // not at what is shown.
        for (const RouteDef &def : routes::table())
            screens.add(def.screen, [](const RouteMatch &) { return new QWidget; });
        router = std::make_unique<Router>(screens);
        // A constant, not the container's own status, so the router stays usable in the shortcut
        // test, where a signed-out container is handed over beside it.
        router->setStatusSource([] { return SessionStatus::ready; });
        router->go("/home");
        window.resize(1280, 800);
        window.show();
    }

    void TearDown() override {
        if (SearchPanel *p = SearchPanel::current(&window)) p->close();
        // Deferred deletes are carried out by an event loop, and none runs between tests, so they
        // are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The picture test ends with the dark theme on, and the theme is not held by the fixture,
        // so it is put back for the next test.
        applyZdTheme(false);
    }

    // Needs the server to be up, for its address. The preferences and the token store live in
    // memory and are new on each call, so two containers share the server but no session.
    std::unique_ptr<Container> makeContainer() {
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set("server", server->baseUrl());
        ContainerDeps deps{prefs, std::make_shared<MemoryTokenStore>()};
        deps.views.search.typingDelay = kTypingDelay;
        return std::make_unique<Container>(deps);
    }

    SearchServices services() { return {c.get(), router.get()}; }

    // EXPECT records a refused opening but goes on, so the result may be null or a panel that was
    // already open.
    SearchPanel *open() {
        EXPECT_TRUE(openSearch(&window, services()));
        return SearchPanel::current(&window);
    }

    // There is no results widget until something has been asked, hence the null test first. An
    // earlier answer also counts as data, so a test that types over one waits for the new query or
    // request before it calls this.
    bool answered(SearchPanel *p) {
        return waitUntil([&] { return p->results() && p->results()->showing() == Loaded::Showing::data; }, 10s);
    }

    // The group's title is also the object name of its widget. A group that is not in the answer
    // gives an empty list, so callers check for that before they take the first row.
    QList<ZdRow *> rowsOf(SearchPanel *p, const QString &group) {
        QWidget *g = p->results()->content()->findChild<QWidget *>(group);
        return g ? g->findChildren<ZdRow *>() : QList<ZdRow *>{};
    }

    // The company's search requests so far, and the query of the last one as sent.
    int searches() const { return server->count("GET", searchPath()); }
    QString lastSearchQuery() const {
        const QStringList all = server->queries("GET", searchPath());
        return all.isEmpty() ? QString() : all.last();
    }
    // The id comes from the signed-in session, so this is of use only after SetUp has waited for
    // ready.
    QString searchPath() const { return "/orgs/" + c->orgIdProvider().value() + "/search/"; }

    // Members are destroyed from the last to the first: the window with its child widgets goes
    // before the router and the container that a panel on it was given, and the server goes last.
    std::unique_ptr<DemoStandin> server;
    std::unique_ptr<Container> c;
    ScreenRegistry screens;
    std::unique_ptr<Router> router;
    QWidget window;
};

// The pause is a setting (short here): what is checked is the timer's state
// and the requests, never how long anything took.
TEST_F(SearchTest, AsksOnlyAfterAPauseAndForTwoCharactersOrMore) {
    SearchPanel *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->field()->text().isEmpty());
    EXPECT_FALSE(p->awaitingPause());
    // Later counts are taken relative to this one, so requests made before the typing do not
    // matter.
    const int before = searches();
    auto pauseRunsOut = [&] { return waitUntil([&] { return !p->awaitingPause(); }, 2s); };

    // One character, also with spaces around it, shows only the field.
    p->field()->setText(" k ");
    EXPECT_TRUE(p->awaitingPause());
    ASSERT_TRUE(pauseRunsOut());
    // The query is stored trimmed, and it is taken over even when it is too short to be asked.
    EXPECT_EQ(p->query(), "k");
    EXPECT_EQ(p->results(), nullptr);
    EXPECT_EQ(searches(), before);

    // Keys within one pause give one request, for the whole word, and none before the pause.
    p->field()->clear();
    for (QChar ch : QStringLiteral("kitchen")) {
        p->field()->insert(QString(ch));
        EXPECT_TRUE(p->awaitingPause());
    }
    // Still the last settled text: neither the clear() nor the seven keys after it reach the query
    // until the pause has run out.
    EXPECT_EQ(p->query(), "k");
    EXPECT_EQ(searches(), before) << "asked before the pause";
    ASSERT_TRUE(pauseRunsOut());
    EXPECT_EQ(p->query(), "kitchen");
    ASSERT_TRUE(waitUntil([&] { return searches() == before + 1; }, 2s));
    EXPECT_EQ(lastSearchQuery(), "q=kitchen");
    ASSERT_TRUE(answered(p));

    // The same text again after a pause asks nothing; another key keeps the answer until its pause.
    p->field()->setText(" kitchen");
    ASSERT_TRUE(pauseRunsOut());
    p->field()->insert("s");
    EXPECT_TRUE(p->awaitingPause());
    EXPECT_EQ(p->results()->showing(), Loaded::Showing::data) << "the answer stays while typing";
    // No events run between the two edits, so the timer cannot fire for "kitchens". What settles
    // is the query that has already been answered.
    p->field()->setText("kitchen");
    ASSERT_TRUE(pauseRunsOut());
    // A few rounds of the event loop give an unwanted request the chance to go out before the
    // count is read. Waiting for the count itself would prove nothing, as it is already right at
    // the start.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(searches(), before + 1);

    // The text goes into the query escaped; nothing found says so.
    p->field()->setText("a&b=c #1");
    ASSERT_TRUE(waitUntil([&] { return searches() == before + 2; }, 2s));
    // Here & becomes %26, = becomes %3D, a space %20 and # %23. Sent raw, the & would begin a
    // second parameter and the # would cut the query off.
    EXPECT_EQ(lastSearchQuery(), "q=a%26b%3Dc%20%231");
    ASSERT_TRUE(answered(p));
    auto *none = p->results()->content()->findChild<ZdText *>("searchNothing");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), QStringLiteral("Nothing found for \u201Ca&b=c #1\u201D"));

    // Clearing the field hides the results once the pause has run out.
    p->field()->clear();
    EXPECT_TRUE(p->awaitingPause());
    EXPECT_NE(p->results(), nullptr);
    ASSERT_TRUE(pauseRunsOut());
    EXPECT_EQ(p->results(), nullptr);
    EXPECT_EQ(searches(), before + 2);
}

TEST_F(SearchTest, AFailedSearchShowsItsMessageWithoutRetry) {
    SearchPanel *p = open();
    // Set up before the typing, because the request goes out by itself once the 20 ms pause is
    // over.
    server->failNext("GET", searchPath(), 500);
    p->field()->setText("kitchen");
    ASSERT_TRUE(waitUntil([&] { return p->results() && p->results()->showing() == Loaded::Showing::error; }, 3s));
    EXPECT_NE(p->results()->content()->findChild<ZdText *>("zdLoadError"), nullptr);
    // findChildren goes down through all levels, so a retry button nested in another widget would
    // be found as well.
    for (QAbstractButton *b : p->results()->findChildren<QAbstractButton *>()) EXPECT_NE(b->text(), "Try again");
}

TEST_F(SearchTest, OnePanelAtATime) {
    SearchPanel *first = open();
    ASSERT_NE(first, nullptr);
    // Marks this panel, so that the empty field at the end of the test proves a new panel and not
    // the old one shown again.
    first->field()->setText("typed");

    // Every way in does nothing while a panel is open.
    EXPECT_FALSE(openSearch(&window, services()));
    SearchBox box(services(), &window);
    box.click();
    SearchIcon icon(services(), &window);
    icon.click();
    // Counting the layers would reveal a second panel stacked on the first, which current() alone
    // might not.
    EXPECT_EQ(OverlayHost::of(&window)->layers(OverlayHost::Search).size(), 1);
    EXPECT_EQ(SearchPanel::current(&window), first);
    EXPECT_EQ(SearchPanel::current(box.window()), first) << "asked from any widget of the window";

    // The panel is the window's: another window opens one of its own, and
    // neither sees the other's.
    QWidget other;
    // The scale is set for one window at a time, so this one needs its own 0 for close() to take
    // effect at once.
    presentations::setDurationScale(&other, 0);
    other.resize(1280, 800);
    other.show();
    EXPECT_EQ(SearchPanel::current(&other), nullptr);
    ASSERT_TRUE(openSearch(&other, services()));
    SearchPanel *second = SearchPanel::current(&other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(SearchPanel::current(&window), first);
    second->close();
    EXPECT_EQ(SearchPanel::current(&other), nullptr);
    EXPECT_EQ(SearchPanel::current(&window), first);

    // A press on the barrier closes it; the next opening is a new, empty panel.
    QPointer<SearchPanel> gone = first;
    // The wide card begins at x = 1280 - 32 - 600 = 648, so a press at x = 10 lands on the barrier
    // to its left.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 400));
    EXPECT_EQ(SearchPanel::current(&window), nullptr);
    // Closing takes the panel off the window at once, but the object lives until its deferred
    // delete is handled; before that the QPointer would not be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    box.click();
    ASSERT_NE(SearchPanel::current(&window), nullptr);
    EXPECT_TRUE(SearchPanel::current(&window)->field()->text().isEmpty());
}

TEST_F(SearchTest, PressesInsideTheCardKeepItOpen) {
    SearchPanel *p = open();
    // Halfway across and 4 pixels above the lower edge: still on the card, though close to the
    // barrier.
    QTest::mouseClick(p->card(), Qt::LeftButton, {}, QPoint(p->card()->width() / 2, p->card()->height() - 4));
    EXPECT_EQ(SearchPanel::current(&window), p);
}

TEST_F(SearchTest, WhileAnimatedTheClosingPanelStillCountsAsOpen) {
    presentations::setDurationScale(&window, 1);
    SearchPanel *p = open();
    // The opening has to be finished first, so that close() starts from a fully open panel and has
    // an animation to run.
    ASSERT_TRUE(waitUntil([&] { return p->progress() == 1; }, 1s));
    p->close();
    EXPECT_FALSE(openSearch(&window, services()));
    ASSERT_TRUE(waitUntil([&] { return SearchPanel::current(&window) == nullptr; }, 1s));
    EXPECT_TRUE(openSearch(&window, services()));
}

// Ctrl+K takes the key only from 900 wide (height does not count) and while
// the session is ready; otherwise the key goes on.
TEST_F(SearchTest, ShortcutOpensOnlyWhenWideEnoughAndReady) {
    // A new container has an empty token store, so it settles at signedOut and serves as the
    // session that is not ready, beside the signed-in one.
    auto notReady = makeContainer();
    ASSERT_TRUE(waitUntil([&] { return notReady->sessionProvider().status() == SessionStatus::signedOut; }));
    struct Case {
        QSize size;
        bool ready;
        bool taken;
        bool wideForm;
    };
    // 900x400 is the telling row: wide enough for the key to be taken, but too low for the wide
    // form, so the panel opens as on a phone. 1280x800 fails on the session alone.
    for (const Case &k : {Case{{899, 800}, true, false, false}, Case{{900, 800}, true, true, true},
                          Case{{900, 400}, true, true, false}, Case{{1280, 800}, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << k.size.width() << "x" << k.size.height() << " ready " << k.ready);
        window.resize(k.size);
        QCoreApplication::processEvents();
        const SearchServices s{k.ready ? c.get() : notReady.get(), router.get()};
        EXPECT_EQ(searchShortcut(&window, s), k.taken);
        SearchPanel *p = SearchPanel::current(&window);
        EXPECT_EQ(p != nullptr, k.taken);
        if (!p) continue;
        EXPECT_EQ(p->wideForm(), k.wideForm);
        // A second press while open is still taken, and opens nothing more.
        EXPECT_TRUE(searchShortcut(&window, s));
        EXPECT_EQ(OverlayHost::of(&window)->layers(OverlayHost::Search).size(), 1);
        // A panel keeps the form it opened in, so one left open would spoil the check of the next
        // row.
        p->close();
    }
}

TEST_F(SearchTest, ChoosingARowClosesThePanelAndPushesItsRoute) {
    SearchPanel *p = open();
    p->field()->setText("Nandini");
    ASSERT_TRUE(answered(p));
    // A person opens nothing and keeps the panel open.
    const QList<ZdRow *> people = rowsOf(p, "People");
    ASSERT_FALSE(people.isEmpty());
    // A person's hit has an empty path, so its row shows no chevron and a click leads nowhere.
    EXPECT_FALSE(people[0]->showsChevron());
    people[0]->click();
    EXPECT_EQ(SearchPanel::current(&window), p);
    EXPECT_EQ(router->path(), "/home");

    p->field()->setText("kitchen");
    // The answer for "Nandini" is still showing, so answered() could pass at once on the old rows.
    // Waiting for the query first makes sure that the new text has been taken up.
    ASSERT_TRUE(waitUntil([&] { return p->query() == "kitchen"; }, 1s));
    ASSERT_TRUE(answered(p));
    const QList<ZdRow *> tasks = rowsOf(p, "Tasks");
    ASSERT_FALSE(tasks.isEmpty());
    EXPECT_TRUE(tasks[0]->showsChevron());
    // Comparing the depth shows that the route was pushed on top of /home and did not replace it.
    const size_t depth = router->stack().size();
    tasks[0]->click();
    EXPECT_EQ(SearchPanel::current(&window), nullptr);
    EXPECT_TRUE(router->path().startsWith("/task/")) << router->path().toStdString();
    EXPECT_EQ(router->stack().size(), depth + 1);
}

TEST_F(SearchTest, PlacementOfTheWideAndThePhoneForm) {
    SearchPanel *wide = open();
    ASSERT_TRUE(wide->wideForm());
    EXPECT_EQ(wide->cancelButton(), nullptr);
    // The card is 600 wide and ends 32 short of the right edge, so x is 1280 - 32 - 600 = 648. Its
    // height depends on the content and is therefore compared with itself.
    EXPECT_EQ(wide->cardRect(), QRect(1280 - 32 - 600, 86, 600, wide->cardRect().height()));
    // One letter asks nothing, and "an" overtakes it before the pause can run out, so one request
    // goes out.
    wide->field()->setText("a"); // long answers must stay inside the window
    wide->field()->setText("an");
    ASSERT_TRUE(answered(wide));
    // The card grows with its content through posted layout requests. They are sent before
    // measuring, or else the limits might be checked against the height from before the answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    testing_support::settle();
    // Three quarters of 800 is 600. A card of that height with its top at 86 has its bottom() at
    // 685, just within the limit of 686.
    EXPECT_LE(wide->cardRect().bottom(), int(800 * 0.75) + 86);
    EXPECT_LE(wide->cardRect().height(), int(800 * 0.75));
    wide->close();

    window.resize(600, 800);
    QCoreApplication::processEvents();
    SearchPanel *phone = open();
    ASSERT_FALSE(phone->wideForm());
    ASSERT_NE(phone->cancelButton(), nullptr);
    EXPECT_EQ(phone->cardRect().topLeft(), QPoint(0, 0));
    EXPECT_EQ(phone->cardRect().width(), 600);
    // Widening the window keeps the form it opened in.
    window.resize(1280, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(phone->wideForm());
    // The form is fixed at opening, but the phone card goes on following the window's full width.
    EXPECT_EQ(phone->cardRect().width(), 1280);
    static_cast<QAbstractButton *>(phone->cancelButton())->click();
    EXPECT_EQ(SearchPanel::current(&window), nullptr);
}

TEST_F(SearchTest, SearchBoxShowsTheKeyCapFrom260AndReadsAsOneButton) {
    SearchBox box(services(), &window);
    // 259 and 260 lie on either side of the line for the key cap.
    for (int w : {259, 260, 420}) {
        box.resize(w, 44);
        EXPECT_EQ(box.showsKeyCap(), w >= 260) << w;
    }
    EXPECT_EQ(box.height(), 44);
    EXPECT_EQ(box.accessibleName(), "Search");
    SearchIcon icon(services(), &window);
    EXPECT_EQ(icon.toolTip(), "Search");
}

TEST_F(SearchTest, PicturesOfThePanel) {
    // The window owns the box and deletes it. At 420 wide the box, which starts at x = 600, lies
    // outside the window, so it can appear in the wide pictures only.
    auto *box = new SearchBox(services(), &window);
    box->setGeometry(600, 20, 420, 44);
    box->show();
    // Two themes and two sizes give four files, from search_wide_light.png to
    // search_phone_dark.png.
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        for (QSize size : {QSize(1280, 800), QSize(420, 800)}) {
            window.resize(size);
            QCoreApplication::processEvents();
            SearchPanel *p = open();
            ASSERT_NE(p, nullptr);
            p->field()->setText("kitchen");
            ASSERT_TRUE(answered(p));
            testing_support::settleForPicture(&window);
            const QString name =
                QStringLiteral("search_%1_%2.png").arg(size.width() >= 900 ? "wide" : "phone", dark ? "dark" : "light");
            EXPECT_TRUE(window.grab().save(testing_support::outputPath(name)));
            p->close();
            // Deletes the closed panel now, so that nothing of it is left on the window when the
            // next picture is taken.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
