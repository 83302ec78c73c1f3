/*
 * Checks how locations become screens, first in the route table alone and then in a live router.
 * The table tests call the routes functions directly: matching, query parsing, redirects by
 * session status, and encoding of ids. The fixture tests give the router an empty widget per route
 * and a status they set themselves, then follow its stack through go, push, pop and replace. The
 * last router test uses a real container instead, and changes the server address under a running
 * router to see it follow the new session.
 */
#include "core/container.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/server_address.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "test_support.h"
#include "ui/router/router.h"
#include "print_qstring.h"

#include <QTcpServer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char *location;
    const char *screen;
    // Compared only when plain is false; for plain routes the value in the table below is just a
    // placeholder.
    PaneKind how;
    bool plain;
    int width;
    // The complete set of values, compared as a whole map, so an extra key fails as much as a
    // missing one. Defaults count too: /project/7 has to give tab "overview".
    QVariantMap values;
};

const PaneKind P = PaneKind::page, S = PaneKind::slide, D = PaneKind::dialog;

// Covers fixed paths next to ones with an id, and optional query parts both absent and present.
// /task/new and /project/start also show that a fixed word wins over an id in the same place.
TEST(RouteTable, EveryPathResolvesWithItsValues) {
    const PathCase cases[] = {
        {"/starting", "StartingScreen", P, true, 720, {}},
        {"/offline", "OfflineScreen", P, true, 720, {}},
        {"/signin", "SignInScreen", P, true, 720, {}},
        {"/join", "JoinScreen", P, true, 720, {}},
        {"/reset", "ResetPasswordScreen", P, true, 720, {}},
        {"/waiting", "WaitingScreen", P, true, 720, {}},
        {"/home", "HomeScreen", P, true, 720, {}},
        {"/projects", "ProjectsScreen", P, true, 720, {}},
        {"/buying", "PurchasesScreen", P, true, 720, {}},
        {"/chat", "ChatRoomsScreen", P, true, 720, {}},
        {"/more", "MoreScreen", P, true, 720, {}},
        {"/inbox", "InboxScreen", S, false, 720, {}},
        {"/profile", "ProfileScreen", P, false, 720, {}},
        {"/tasks", "TaskListScreen", P, false, 720, {}},
        {"/tasks?title=Due%20today&path=/tasks/due/",
         "TaskListScreen",
         P,
         false,
         720,
         {{"title", "Due today"}, {"path", "/tasks/due/"}}},
        {"/task/new", "NewTaskScreen", D, false, 880, {}},
        {"/task/new?project=p1&step=s2&quotation=q3",
         "NewTaskScreen",
         D,
         false,
         880,
         {{"project", "p1"}, {"step", "s2"}, {"quotation", "q3"}}},
        {"/task/5", "TaskScreen", S, false, 720, {{"id", "5"}}},
        {"/project/start", "StartProjectScreen", P, false, 720, {}},
        {"/project/start?quotation=q9", "StartProjectScreen", P, false, 720, {{"quotation", "q9"}}},
        {"/project/7", "ProjectScreen", P, false, 720, {{"id", "7"}, {"tab", "overview"}}},
        {"/project/7?tab=plan", "ProjectScreen", P, false, 720, {{"id", "7"}, {"tab", "plan"}}},
        {"/project/7/meetings", "MeetingsScreen", S, false, 720, {{"id", "7"}}},
        {"/project/7/lists", "ProjectListsScreen", P, false, 720, {{"id", "7"}}},
        {"/project/7/money", "ProjectMoneyScreen", S, false, 720, {{"id", "7"}}},
        {"/project/7/history", "PlanHistoryScreen", S, false, 720, {{"id", "7"}}},
        {"/step/3", "StepScreen", S, false, 720, {{"id", "3"}}},
        {"/quotations", "QuotationsScreen", P, false, 720, {}},
        {"/quotation/4", "QuotationScreen", S, false, 720, {{"id", "4"}}},
        {"/purchase/8", "PurchaseScreen", S, false, 720, {{"id", "8"}}},
        {"/buy", "AskToBuyScreen", D, false, 760, {{"lines", QStringList{}}}},
        {"/buy?project=p&lines=a,,b,a&edit=e",
         "AskToBuyScreen",
         D,
         false,
         760,
         {{"project", "p"}, {"lines", QStringList{"a", "b"}}, {"edit", "e"}}},
        {"/expenses", "ExpensesScreen", P, false, 720, {}},
        {"/expenses/add", "AddExpenseScreen", D, false, 560, {}},
        {"/expenses/add?project=p2", "AddExpenseScreen", D, false, 560, {{"project", "p2"}}},
        {"/expenses/pay", "ExpensesPayScreen", S, false, 720, {}},
        {"/stats/me", "StatsScreen", P, false, 720, {}},
        {"/stats/people", "PeopleStatsScreen", P, false, 720, {}},
        {"/stats/person/5", "StatsScreen", S, false, 720, {{"personId", "5"}}},
        {"/money", "MoneyScreen", P, false, 720, {}},
        {"/people", "PeopleScreen", P, false, 720, {}},
        {"/standard-steps", "StandardStepsScreen", P, false, 720, {}},
        {"/chat/7", "ChatRoomScreen", S, false, 720, {{"room", "7"}, {"title", "Chat"}}},
        {"/chat/7?title=Site%20A", "ChatRoomScreen", S, false, 720, {{"room", "7"}, {"title", "Site A"}}},
    };
    for (const PathCase &c : cases) {
        const RouteMatch m = routes::match(QString::fromUtf8(c.location));
        // Stops the test on a failed match, because def is dereferenced on the next lines.
        ASSERT_TRUE(m) << c.location;
        EXPECT_EQ(m.def->screen, QString::fromUtf8(c.screen)) << c.location;
        EXPECT_EQ(m.def->plain, c.plain) << c.location;
        if (!c.plain) {
            EXPECT_EQ(m.def->how, c.how) << c.location;
        }
        EXPECT_EQ(m.def->width, c.width) << c.location;
        EXPECT_EQ(m.values, c.values) << c.location;
    }
}

TEST(RouteTable, ShapeAndUnknownPaths) {
    const auto &t = routes::table();
    EXPECT_EQ(t.size(), 37);
    // Entries count from zero. The five branches share one entry, so 37 routes make 32 entries of
    // their own plus the shell, 33 in all.
    EXPECT_EQ(t.last().entry, 32); // 33 top-level entries
    int branches = 0;
    for (const RouteDef &s : t)
        if (s.branch >= 0) {
            EXPECT_EQ(s.entry, routes::shellEntry);
            // Branches must be numbered 0 to 4 in table order; a gap, a repeat or a swap fails
            // here.
            EXPECT_EQ(s.branch, branches++);
        }
    EXPECT_EQ(branches, 5);
    // An id that is absent or empty, a segment too many, a trailing slash and an empty path all
    // match nothing, rather than the nearest route.
    for (const char *unknown : {"/nowhere", "/task", "/task/5/extra", "/project//lists", "/home/", ""})
        EXPECT_FALSE(routes::match(QString::fromUtf8(unknown))) << unknown;
}

// Empty parts are dropped and a repeat keeps its first place, so "b,a,b" gives b, a. Parts aren't
// trimmed: " a" and "a" stay two lines.
TEST(RouteTable, LinesQuery) {
    struct Case {
        const char *text;
        QStringList want;
    };
    const Case cases[] = {
        {"", {}}, {",,,", {}}, {"a,,b,a", {"a", "b"}}, {"b,a,b", {"b", "a"}}, {" a,a", {" a", "a"}},
    };
    for (const Case &c : cases) EXPECT_EQ(routes::parseLines(QString::fromUtf8(c.text)), c.want) << c.text;
}

// While starting, offline or without a company, one path is allowed and the others lead to it.
// Signed out allows the three sign-in paths. Ready turns the sign-in and gate paths back to /home
// and leaves the rest alone.
TEST(RouteTable, RedirectForEachStatus) {
    using St = SessionStatus;
    struct Case {
        St status;
        const char *path;
        // Null means the path may stay, which redirect reports as an empty optional.
        const char *want;
    };
    const Case cases[] = {
        {St::starting, "/home", "/starting"},   {St::starting, "/starting", nullptr},
        {St::starting, "/signin", "/starting"}, {St::offline, "/task/5", "/offline"},
        {St::offline, "/offline", nullptr},     {St::signedOut, "/home", "/signin"},
        {St::signedOut, "/signin", nullptr},    {St::signedOut, "/join", nullptr},
        {St::signedOut, "/reset", nullptr},     {St::signedOut, "/waiting", "/signin"},
        {St::noCompany, "/signin", "/waiting"}, {St::noCompany, "/waiting", nullptr},
        {St::noCompany, "/home", "/waiting"},   {St::ready, "/signin", "/home"},
        {St::ready, "/join", "/home"},          {St::ready, "/reset", "/home"},
        {St::ready, "/waiting", "/home"},       {St::ready, "/starting", "/home"},
        {St::ready, "/offline", "/home"},       {St::ready, "/task/5", nullptr},
        {St::ready, "/home", nullptr},
    };
    for (const Case &c : cases) {
        const auto got = routes::redirect(c.status, QString::fromUtf8(c.path));
        if (c.want) {
            ASSERT_TRUE(got.has_value()) << c.path;
            EXPECT_EQ(*got, QString::fromUtf8(c.want)) << c.path;
        } else {
            EXPECT_FALSE(got.has_value()) << c.path << " -> " << got.value_or("").toStdString();
        }
    }
}

// A router with a stand-in screen for every route, and a status we set.
struct RouterFixture : ::testing::Test {
    ScreenRegistry screens;
    // Takes screens at construction, so screens has to be declared first; it is then also
    // destroyed after the router.
    Router router{screens};
    SessionStatus status = SessionStatus::ready;

    void SetUp() override {
        for (const RouteDef &s : routes::table()) screens.add(s.screen, [](const RouteMatch &) { return new QWidget; });
        // Reads the member at the time of the call, so a later change of status is seen without
        // setting the source again.
        router.setStatusSource([this] { return status; });
    }
    // The order matters: refresh() asks the source again, so the new value must be in place before
    // it runs.
    void setStatus(SessionStatus s) {
        status = s;
        router.refresh();
    }
};

TEST_F(RouterFixture, FollowsTheSessionStatus) {
    // Set directly without a refresh, because the go that follows asks for the status itself.
    status = SessionStatus::starting;
    router.go("/home");
    EXPECT_EQ(router.path(), "/starting");
    setStatus(SessionStatus::signedOut);
    EXPECT_EQ(router.path(), "/signin");
    router.go("/join");
    EXPECT_EQ(router.path(), "/join");
    setStatus(SessionStatus::signedOut); // a re-run keeps the sign-in path
    EXPECT_EQ(router.path(), "/join");
    router.go("/reset");
    EXPECT_EQ(router.path(), "/reset");
    // A signed-out user asking for a task ends at /signin, not back at /reset where they were.
    router.go("/task/5");
    EXPECT_EQ(router.path(), "/signin");
    setStatus(SessionStatus::noCompany);
    EXPECT_EQ(router.path(), "/waiting");
    // /waiting isn't allowed once ready, so the refresh alone moves on to /home without a call to
    // go.
    setStatus(SessionStatus::ready);
    EXPECT_EQ(router.path(), "/home");
    router.push("/task/5");
    EXPECT_EQ(router.path(), "/task/5");
    setStatus(SessionStatus::offline);
    EXPECT_EQ(router.path(), "/offline");
    EXPECT_FALSE(router.canPop()); // a gate screen replaces the stack
    setStatus(SessionStatus::ready);
    EXPECT_EQ(router.path(), "/home"); // the left location is not remembered
}

TEST_F(RouterFixture, StackAndBranches) {
    router.go("/home");
    ASSERT_EQ(router.stack().size(), 1u);
    // The id identifies a page on the stack, so comparing it later shows whether the page was kept
    // or made anew.
    const quint64 shellId = router.stack()[0].id;
    EXPECT_TRUE(router.stack()[0].shell);
    EXPECT_FALSE(router.branchVisited(1)); // no branch before its first visit

    // Going from one branch to another switches inside the shell page and doesn't add to the
    // stack.
    router.go("/projects");
    EXPECT_EQ(router.stack()[0].id, shellId); // the shell stays
    EXPECT_EQ(router.currentBranch(), 1);
    EXPECT_TRUE(router.branchVisited(0));
    EXPECT_TRUE(router.branchVisited(1));

    router.push("/project/7?tab=plan");
    router.push("/task/5");
    // The shell at the bottom, then the project, then the task.
    EXPECT_EQ(router.stack().size(), 3u);
    EXPECT_EQ(router.location(), "/task/5");
    EXPECT_TRUE(router.canPop());
    router.pop();
    // The query comes back with the path, so the project page returns on its plan tab.
    EXPECT_EQ(router.location(), "/project/7?tab=plan");
    router.pop();
    EXPECT_EQ(router.location(), "/projects");
    EXPECT_FALSE(router.canPop());
    router.pop(); // nothing to pop
    EXPECT_EQ(router.location(), "/projects");

    router.go("/task/5"); // a top-level route alone
    EXPECT_EQ(router.stack().size(), 1u);
    EXPECT_FALSE(router.stack()[0].shell);
    // An unknown location leads home and brings the shell back, although the stack held just a
    // page outside it.
    router.go("/nowhere");
    EXPECT_EQ(router.location(), "/home");
}

// A form that gives way to what it made: back skips the form.
TEST_F(RouterFixture, ReplaceTakesTheRoutesPlace) {
    router.go("/projects");
    router.push("/project/start");
    // The id is kept while two more pages come and go, to address this one page wherever it
    // stands.
    const quint64 form = router.top()->id;
    router.push("/task/5");
    router.replace(form, "/project/7?tab=plan"); // in its place, under what stands above it
    ASSERT_EQ(router.stack().size(), 3u);
    // Index 1 is between the shell and the task; the task above isn't disturbed by the change
    // beneath it.
    EXPECT_EQ(router.stack()[1].match.location, "/project/7?tab=plan");
    EXPECT_NE(router.stack()[1].id, form); // a new page
    // Takes off /task/5, so the project that replaced the form is now the top.
    router.pop();
    router.replace(0, "/task/6"); // 0: the top
    EXPECT_EQ(router.location(), "/task/6");
    router.pop();
    EXPECT_EQ(router.location(), "/projects");
    // By now that id belongs to no page. The call must be ignored and not fall back to the top, or
    // /projects would be replaced.
    router.replace(form, "/task/7"); // gone already: nothing
    EXPECT_EQ(router.location(), "/projects");
    EXPECT_EQ(router.stack().size(), 1u);

    router.push("/project/start");
    // The stack was shell and form. The form goes and no second shell is added, which leaves a
    // single page.
    router.replace(0, "/projects"); // a branch path works as go
    EXPECT_EQ(router.stack().size(), 1u);
    EXPECT_TRUE(router.stack()[0].shell);
    EXPECT_EQ(router.location(), "/projects");
}

TEST_F(RouterFixture, RouteWithoutScreenIsLeftOut) {
    // Two screens out of the whole table, so the other routes behave as if they weren't there.
    ScreenRegistry few;
    few.add("HomeScreen", [](const RouteMatch &) { return new QWidget; });
    few.add("ProjectScreen", [](const RouteMatch &) { return new QWidget; });
    Router r(few);
    r.go("/task/new"); // its screen is not there: goes home
    EXPECT_EQ(r.location(), "/home");
    // Without its own screen this path would also fit the project route with the id "start". The
    // router must stay where it is instead of opening that project.
    r.push("/project/start"); // not the project with the id "start" either
    EXPECT_EQ(r.location(), "/home");
    r.push("/project/7");
    EXPECT_EQ(r.location(), "/project/7");
}

// An address where nothing answers: a port that was free a moment ago.
QString deadAddress() {
    QTcpServer probe;
    // Port 0 lets the system pick a free one. The probe closes when the function returns, so a
    // connection to the address is then refused.
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

// A new server address rebuilds the session's chain under the same router:
// the redirect goes through /starting and on to the new session's status.
TEST(RouterSession, FollowsTheSessionAcrossAChainRebuild) {
    struct Case {
        const char *name;
        bool tokens;
        const char *settles;
    };
    // Without tokens there is nobody to sign in, so the session ends at /signin. With tokens it
    // has to ask the server, gets no answer and ends at /offline.
    const Case cases[] = {{"no tokens", false, "/signin"}, {"tokens, no server", true, "/offline"}};
    for (const Case &c : cases) {
        auto prefs = std::make_shared<MemoryPrefs>();
        // Stored before the container is made, so the first session already starts with this
        // address.
        prefs->set(QStringLiteral("server"), deadAddress());
        auto tokens = std::make_shared<MemoryTokenStore>();
        if (c.tokens) {
            tokens->access = QStringLiteral("a");
            tokens->refresh = QStringLiteral("r");
        }
        Container container(ContainerDeps{.prefs = prefs, .tokenStore = tokens});
        ScreenRegistry screens;
        for (const RouteDef &s : routes::table()) screens.add(s.screen, [](const RouteMatch &) { return new QWidget; });
        Router router(screens);
        router.followSession(container.sessionProvider());
        QStringList seen;
        // Records the path at each change, so short stops such as /starting can be checked after
        // the router has moved on.
        QObject::connect(&router, &Router::changed, [&] { seen << router.path(); });
        router.start();
        // The session settles through the event loop, so the test waits for the path instead of
        // reading it straight away.
        ASSERT_TRUE(testing_support::waitUntil([&] { return router.path() == QLatin1String(c.settles); })) << c.name;
        if (!c.tokens) {
            router.go(QStringLiteral("/join")); // a sign-in path stays while signed out
            EXPECT_EQ(router.path(), "/join");
        }

        // A QPointer turns null when its object is deleted, which is how the end of the old
        // session is seen below.
        QPointer<SessionController> before = container.sessionProvider().controller();
        // Drops the moves of the first start, so that seen.first() is the first step of the
        // rebuild.
        seen.clear();
        // Tokens belong to one server: the next one has its own pair.
        const QString next = deadAddress();
        // The second pair is filed under the origin of the next address. With it the new session
        // has tokens as well, and ends at /offline like the first.
        if (c.tokens) tokens->others.insert(TokenStore::originOf(next), {QStringLiteral("a2"), QStringLiteral("r2")});
        container.serverProvider().set(next);
        ASSERT_TRUE(testing_support::waitUntil([&] { return router.path() == QLatin1String(c.settles); })) << c.name;
        EXPECT_TRUE(before.isNull()) << c.name; // the old session is gone, the router stayed
        ASSERT_FALSE(seen.isEmpty()) << c.name;
        // Even from /join, where the case without tokens stands, the rebuild has to pass through
        // /starting.
        EXPECT_EQ(seen.first(), "/starting") << c.name;
        EXPECT_EQ(seen.last(), QString::fromLatin1(c.settles)) << c.name;
    }
}

} // namespace

// These ids contain the characters that divide a location. pathWith must encode them so that "a/b"
// stays one segment and "7?x=1#top" starts neither a query nor a fragment.
TEST(RouteTable, IdsWithPathCharactersStayOneSegment) {
    for (const QString &id :
         {QStringLiteral("a/b"), QStringLiteral("7?x=1#top"), QStringLiteral(".."), QStringLiteral("."),
          QStringLiteral("50% off"), QStringLiteral("two words"), QStringLiteral("x#top"), QStringLiteral("a&b=c+d")}) {
        // The prefix is passed apart from the id, because only the id may be encoded; the slashes
        // of the prefix have to keep their meaning.
        const RouteMatch task = routes::match(routes::pathWith(QStringLiteral("/task/"), id));
        ASSERT_TRUE(task) << id.toStdString();
        EXPECT_EQ(task.def->screen, QStringLiteral("TaskScreen")) << id.toStdString();
        EXPECT_EQ(task.params.value(QStringLiteral("id")).toString(), id);
        // As query values, two of them: each comes back whole, and neither adds a key.
        const RouteMatch form = routes::match(routes::pathWith(QStringLiteral("/task/new?project="), id) +
                                              routes::pathWith(QStringLiteral("&step="), id + QStringLiteral("-2")));
        ASSERT_TRUE(form) << id.toStdString();
        EXPECT_EQ(form.path, QStringLiteral("/task/new")) << id.toStdString();
        EXPECT_EQ(form.query.value(QStringLiteral("project")).toString(), id);
        EXPECT_EQ(form.query.value(QStringLiteral("step")).toString(), id + QStringLiteral("-2"));
        // Unencoded, "a&b=c+d" would end the project value at "a" and add a key b, making more
        // than two.
        EXPECT_EQ(form.query.size(), 2) << id.toStdString();
    }
}
