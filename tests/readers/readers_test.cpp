#include "core/api.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/realtime.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "core/token_store.h"
#include "api/json_reader.h"
#include "data/answers.h"
#include "data/readers.h"
#include "signed_in_test.h"
#include "standin.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

QByteArray fixture(const QString &file, const QString &key) {
    const auto doc = QJsonDocument::fromJson(testing_support::readFixture("records/" + file + ".json"));
    return QJsonDocument(doc.object().value(key).toObject()).toJson(QJsonDocument::Compact);
}
QByteArray pageOf(const QByteArray &item) {
    return "{\"count\":1,\"next\":null,\"previous\":null,\"results\":[" + item + "]}";
}
QByteArray listOf(const QByteArray &item) { return "[" + item + "]"; }
// The query a period sends, as the request log records it.
QString periodText(const QString &period) {
    const QVariantMap q = periodQuery(period);
    return "from=" + q.value("from").toString() + "&to=" + q.value("to").toString();
}

class ReadersTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        if (HasFatalFailure()) return;
        org.set(orgId);
        ReaderRegistry::of(*c).setOrgId(&org);
    }

    template <typename H> bool settled(const H &h) {
        return waitUntil([&] { return !h->running() && (h->hasValue() || h->error()); });
    }
    bool gone() {
        return waitUntil([&] { return ReaderRegistry::of(*c).alive() == 0; });
    }
    std::function<int()> arrivals(const QString &path) {
        return testing_support::answersArriving(&c->apiProvider(), path);
    }

    Observable<QString> org;
};

} // namespace

// Each reader asks for its path and query, reads the answer into its records,
// runs again on its change key and keeps its live topic while it lives.
TEST_F(ReadersTest, EveryReaderAsksItsPathAndFollowsItsKey) {
    struct Row {
        const char *name;
        std::function<std::shared_ptr<ReaderBase>()> make;
        QString path; // relative to /api/v1; "{org}" is the chosen company
        QString query; // expected query text, as sent
        QByteArray body; // empty: the stand-in's own answer
        QString key; // a change key that runs it again
        QString topic; // the live topic it holds, if any
    };
    const QByteArray project = fixture("project", "project");
    const std::vector<Row> rows = {
        {"projects",
         [&] { return projectsProvider(*c, "active"); },
         "/orgs/{org}/projects/",
         "page_size=100&status=active",
         pageOf(project),
         "projects",
         {}},
        {"project", [&] { return projectProvider(*c, "x1"); }, "/projects/x1/", "", project, "project:x1", {}},
        {"projectOverview", [&] { return projectOverviewProvider(*c, "x1"); }, "/projects/x1/overview/", "",
         fixture("project", "project_overview"), "tasks", "project:x1"},
        {"steps", [&] { return stepsProvider(*c, "x1"); }, "/projects/x1/steps/", "",
         listOf(fixture("plan", "plan_step")), "project:x1", "project:x1"},
        {"materials", [&] { return materialsProvider(*c, "x1"); }, "/projects/x1/materials/", "",
         listOf(fixture("project", "material_line")), "project:x1", "project:x1"},
        {"finance", [&] { return financeProvider(*c, "x1"); }, "/projects/x1/finance/", "",
         fixture("numbers", "finance_detail"), "expenses", "project:x1"},
        {"task", [&] { return taskProvider(*c, "x1"); }, "/tasks/x1/", "", fixture("task", "task_detail"), "task:x1",
         "task:x1"},
        {"taskComments",
         [&] { return taskCommentsProvider(*c, "x1"); },
         "/tasks/x1/comments/",
         "page_size=100",
         pageOf(fixture("task", "comment")),
         "task:x1",
         {}},
        {"taskListWithQuery",
         [&] { return taskListProvider(*c, "/projects/x1/tasks/?state=open"); },
         "/projects/x1/tasks/",
         "state=open&page_size=100",
         pageOf(fixture("task", "task_card")),
         "tasks",
         {}},
        {"taskListPlain",
         [&] { return taskListProvider(*c, "/me/tasks/"); },
         "/me/tasks/",
         "page_size=100",
         pageOf(fixture("task", "task_card")),
         "tasks",
         {}},
        {"quotationTasks",
         [&] { return quotationTasksProvider(*c, "q1"); },
         "/orgs/{org}/tasks/",
         "quotation=q1&page_size=100",
         pageOf(fixture("task", "task_card")),
         "tasks",
         {}},
        {"myWork",
         [&] { return myWorkProvider(*c); },
         "/me/work/",
         "org={org}",
         fixture("task", "my_work"),
         "tasks",
         {}},
        {"purchasesOfEveryone",
         [&] { return purchasesProvider(*c, PurchaseList::everyone); },
         "/orgs/{org}/purchases/",
         "page_size=100" /* sent as "?&page_size=100"; the log drops the empty piece */,
         pageOf(fixture("purchase", "purchase_card")),
         "purchases",
         {}},
        {"purchasesMine",
         [&] { return purchasesProvider(*c, PurchaseList::mine); },
         "/orgs/{org}/purchases/",
         "mine=true&page_size=100",
         pageOf(fixture("purchase", "purchase_card")),
         "purchases",
         {}},
        {"purchasesToApprove",
         [&] { return purchasesToApproveProvider(*c); },
         "/orgs/{org}/purchases/",
         "to_approve=true&page_size=100",
         pageOf(fixture("purchase", "purchase_card")),
         "purchases",
         {}},
        {"projectPurchases",
         [&] { return projectPurchasesProvider(*c, "x 1"); },
         "/orgs/{org}/purchases/",
         "project=x%201&page_size=100",
         pageOf(fixture("purchase", "purchase_card")),
         "purchases",
         {}},
        {"expensesOfEveryone",
         [&] { return expensesProvider(*c, ExpenseList{}); },
         "/orgs/{org}/expenses/",
         "page_size=100",
         pageOf(fixture("quotation", "expense")),
         "expenses",
         {}},
        {"expensesOfOnePerson",
         [&] { return expensesProvider(*c, ExpenseList{.personId = "x 1"}); },
         "/orgs/{org}/expenses/",
         "user=x%201&page_size=100",
         pageOf(fixture("quotation", "expense")),
         "expenses",
         {}},
        {"expensesWaiting",
         [&] { return expensesProvider(*c, ExpenseList{.waitingOnly = true}); },
         "/orgs/{org}/expenses/",
         "status=submitted&page_size=100",
         pageOf(fixture("quotation", "expense")),
         "expenses",
         {}},
        {"quotationsOpen",
         [&] { return quotationsProvider(*c, QuotationList::open); },
         "/orgs/{org}/quotations/",
         "state=open&page_size=100",
         pageOf(fixture("quotation", "quotation_card")),
         "quotations",
         {}},
        {"quotationsApproved",
         [&] { return quotationsProvider(*c, QuotationList::approved); },
         "/orgs/{org}/quotations/",
         "status=approved&page_size=100",
         pageOf(fixture("quotation", "quotation_card")),
         "projects",
         {}},
        {"quotationsRejected",
         [&] { return quotationsProvider(*c, QuotationList::rejected); },
         "/orgs/{org}/quotations/",
         "status=rejected&page_size=100",
         pageOf(fixture("quotation", "quotation_card")),
         "quotations",
         {}},
        {"quotation",
         [&] { return quotationProvider(*c, "x1"); },
         "/quotations/x1/",
         "",
         fixture("quotation", "quotation_detail"),
         "projects",
         {}},
        {"badges",
         [&] { return badgesProvider(*c); },
         "/me/badges/",
         "org={org}",
         fixture("chat", "badges"),
         "chat",
         {}},
        {"inbox",
         [&] { return inboxProvider(*c); },
         "/me/notifications/",
         "page_size=100",
         fixture("chat", "paged_notice"),
         "inbox",
         {}},
        {"search",
         [&] { return searchProvider(*c, "pump house"); },
         "/orgs/{org}/search/",
         "q=pump%20house",
         fixture("chat", "search_results"),
         "quotations",
         {}},
        {"chatRooms",
         [&] { return chatRoomsProvider(*c); },
         "/me/chat/rooms/",
         "org={org}",
         listOf(fixture("chat", "chat_room")),
         "chat",
         {}},
        {"members", [&] { return membersProvider(*c); }, "/orgs/{org}/members/", "", {}, "org", {}},
        {"planEvents",
         [&] { return planEventsProvider(*c, "x1"); },
         "/projects/x1/plan-events/",
         "page_size=100",
         pageOf(fixture("plan", "plan_event")),
         "project:x1",
         {}},
        {"meetings", [&] { return meetingsProvider(*c, "x1"); }, "/projects/x1/meetings/", "page_size=100",
         pageOf(fixture("project", "meeting")), "project:x1", "project:x1"},
        {"stepTemplate", [&] { return stepTemplateProvider(*c); }, "/orgs/{org}/step-template/", "", {}, "org", {}},
        {"overview", [&] { return overviewProvider(*c); }, "/orgs/{org}/overview/", "", {}, "quotations", {}},
        {"financeSummary",
         [&] { return financeSummaryProvider(*c); },
         "/orgs/{org}/finance/summary/",
         "",
         {},
         "expenses",
         {}},
        {"financeList",
         [&] { return financeListProvider(*c); },
         "/orgs/{org}/finance/",
         "page_size=100",
         {},
         "purchases",
         {}},
        {"expenseSummary",
         [&] { return expenseSummaryProvider(*c); },
         "/orgs/{org}/expenses/summary/",
         "",
         {},
         "expenses",
         {}},
        {"myStats",
         [&] { return myStatsProvider(*c, "last_month"); },
         "/orgs/{org}/stats/me/",
         periodText("last_month"),
         {},
         "tasks",
         {}},
        {"personStats",
         [&] { return personStatsProvider(*c, userId, "this_month"); },
         "/orgs/{org}/stats/people/" + userId + "/",
         periodText("this_month"),
         {},
         "expenses",
         {}},
        {"peopleStats",
         [&] { return peopleStatsProvider(*c, "three_months"); },
         "/orgs/{org}/stats/people/",
         periodText("three_months"),
         {},
         "org",
         {}},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = QString(row.path).replace("{org}", orgId);
        if (!row.body.isEmpty()) server->faults().failNext("GET", path, 200, row.body, 2);
        server->faults().clearLog();
        auto reader = row.make();
        ASSERT_TRUE(settled(reader));
        EXPECT_TRUE(reader->hasValue());
        if (reader->error()) {
            try {
                std::rethrow_exception(reader->error());
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
        }
        const auto sent = server->faults().last("GET", path);
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->path, "/api/v1" + path);
        EXPECT_EQ(sent->query.toStdString(), QString(row.query).replace("{org}", orgId).toStdString());
        if (!row.topic.isEmpty()) {
            EXPECT_TRUE(c->realtimeProvider().topics().contains(row.topic));
        }

        c->doing().changed({row.key});
        ASSERT_TRUE(waitUntil([&] { return reader->runs() == 2 && !reader->running(); }));
        EXPECT_TRUE(reader->hasValue());
        reader.reset();
        ASSERT_TRUE(gone());
        if (!row.topic.isEmpty()) {
            EXPECT_FALSE(c->realtimeProvider().topics().contains(row.topic));
        }
        server->faults().clear();
    }
}

// A new reader asks at once, while the screen that wants it is still being
// built, not at the end of the turn; a change counted in that turn still runs it again.
TEST_F(ReadersTest, ANewReaderAsksAtOnce) {
    server->faults().failNext("GET", "/tasks/x1/", 200, fixture("task", "task_detail"), 2);
    auto a = taskProvider(*c, "x1");
    EXPECT_EQ(a->runs(), 1);
    EXPECT_TRUE(a->running());
    c->doing().changed({"task:x1"});
    ASSERT_TRUE(waitUntil([&] { return a->runs() == 2 && !a->running(); }));
    EXPECT_TRUE(a->hasValue());
    EXPECT_EQ(server->faults().count("GET", "/tasks/x1/"), 2);
}

TEST_F(ReadersTest, WatchersShareOneReaderAndOneRunPerFlush) {
    server->faults().failNext("GET", "/tasks/x1/", 200, fixture("task", "task_detail"), 5);
    auto a = taskProvider(*c, "x1");
    auto b = taskProvider(*c, "x1");
    EXPECT_EQ(a.get(), b.get());
    ASSERT_TRUE(settled(a));
    EXPECT_EQ(a->runs(), 1);
    // Three of its keys within one gathering window: one run.
    c->doing().changed({"tasks"});
    c->doing().changed({"task:x1"});
    c->doing().changed({"all"});
    ASSERT_TRUE(waitUntil([&] { return a->runs() == 2 && !a->running(); }));
    QTest::qWait(200); // a further run would have started by now
    EXPECT_EQ(a->runs(), 2);
    EXPECT_EQ(server->faults().count("GET", "/tasks/x1/"), 2);

    // A screen that lets go and takes it again in the same turn keeps it.
    ReaderBase *same = a.get();
    a.reset();
    b.reset();
    auto again = taskProvider(*c, "x1");
    QTest::qWait(20); // past the turn in which a dropped reader goes
    EXPECT_EQ(again.get(), same);
    EXPECT_EQ(again->runs(), 2);
}

TEST_F(ReadersTest, FailedRunKeepsTheLastValue) {
    server->faults().failNext("GET", "/projects/x1/", 200, fixture("project", "project"));
    auto reader = projectProvider(*c, "x1");
    ASSERT_TRUE(settled(reader));
    const quint64 version = reader->version();
    server->faults().failNext("GET", "/projects/x1/", 503);
    reader->invalidate();
    ASSERT_TRUE(waitUntil([&] { return reader->runs() == 2 && !reader->running(); }));
    ASSERT_TRUE(reader->error());
    EXPECT_TRUE(reader->value().has_value());
    EXPECT_EQ(reader->version(), version);
    EXPECT_THROW(std::rethrow_exception(reader->error()), ApiError);

    // An answer of the wrong shape is a read error, not an ApiError.
    server->faults().failNext("GET", "/projects/x1/", 200, "[]");
    reader->invalidate();
    ASSERT_TRUE(waitUntil([&] { return reader->runs() == 3 && !reader->running(); }));
    EXPECT_THROW(std::rethrow_exception(reader->error()), ReadError);
    EXPECT_TRUE(reader->value().has_value());
}

// A run keeps its own copy of the fetch: a reader dropped while its request is
// under way leaves what the fetch captured intact until the fetch ends.
TEST_F(ReadersTest, DroppedReaderLeavesItsRunningFetchIntact) {
    server->faults().answerLate("GET", "/tasks/x1/", 200, 200, fixture("task", "task_detail"));
    QString seen;
    auto fetch = [&seen, path = QString("/tasks/x1/")](Api &api, const QString &) -> QCoro::Task<QString> {
        auto asking = api.get(path);
        co_await std::move(asking);
        seen = path; // read after the reader went
        co_return path;
    };
    auto *reader = new Reader<QString>(*c, ReaderDeps{}, fetch);
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("GET", "/tasks/x1/") == 1; }));
    delete reader;
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, "/tasks/x1/");
}

TEST_F(ReadersTest, LateAnswersAreIgnored) {
    // Two valid answers with different names: the slow first one comes last.
    const QJsonObject base = QJsonDocument::fromJson(fixture("project", "project")).object();
    auto named = [&](const QString &name) {
        QJsonObject o = base;
        o.insert("name", name);
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };

    // A dropped reader's answer changes nothing.
    server->faults().answerLate("GET", "/tasks/x1/", 300, 200, fixture("task", "task_detail"));
    const auto taskAnswered = arrivals("/tasks/x1/");
    { auto gone_soon = taskProvider(*c, "x1"); }
    ASSERT_TRUE(gone());
    ASSERT_TRUE(waitUntil([&] { return taskAnswered() == 1; }));
    EXPECT_EQ(ReaderRegistry::of(*c).alive(), 0);

    // An older run that answers after a newer one is dropped.
    server->faults().answerLate("GET", "/projects/x2/", 400, 200, named("Old answer"));
    const auto projectAnswered = arrivals("/projects/x2/");
    auto reader = projectProvider(*c, "x2");
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("GET", "/projects/x2/") == 1; }));
    server->faults().failNext("GET", "/projects/x2/", 200, named("New answer"));
    reader->invalidate();
    ASSERT_TRUE(waitUntil([&] { return reader->runs() == 2 && reader->hasValue() && !reader->running(); }));
    const quint64 version = reader->version();
    QSignalSpy changes(reader.get(), &ReaderBase::changed);
    ASSERT_TRUE(waitUntil([&] { return projectAnswered() == 2; })); // the old answer too
    EXPECT_EQ(reader->value()->name, "New answer");
    EXPECT_EQ(reader->version(), version);
    EXPECT_EQ(changes.size(), 0);
}

// A reader of the chosen company waits while none is chosen: nothing goes to
// "/orgs//", and the company's arrival runs it.
TEST_F(ReadersTest, CompanyReadersWaitForACompany) {
    org.set(QString());
    server->faults().clearLog();
    auto members = membersProvider(*c);
    auto badges = badgesProvider(*c);
    QTest::qWait(100); // a run would have started by now
    EXPECT_EQ(members->runs(), 0);
    EXPECT_TRUE(members->running());
    EXPECT_EQ(server->faults().count("*", "/orgs//"), 0);
    EXPECT_EQ(server->faults().count("GET", "/me/badges/"), 0);

    org.set(orgId);
    ASSERT_TRUE(settled(members));
    EXPECT_EQ(members->runs(), 1);
    EXPECT_TRUE(members->hasValue());
    ASSERT_TRUE(settled(badges));
    EXPECT_TRUE(server->faults().last("GET", "/me/badges/")->query.contains("org=" + orgId));
}

// A flood of one live event is counted once per gathering window, and each
// reader of its keys runs once per flush, not once per event.
TEST_F(ReadersTest, AFloodOfLiveEventsRunsEachReaderOncePerFlush) {
    server->faults().failNext("GET", "/tasks/x1/", 200, fixture("task", "task_detail"), 50);
    auto task = taskProvider(*c, "x1");
    auto list = taskListProvider(*c, "/me/tasks/");
    ASSERT_TRUE(settled(task));
    ASSERT_TRUE(settled(list));
    Realtime &live = c->realtimeProvider();
    live.start();
    ASSERT_TRUE(waitUntil([&] { return live.isConnected(); }));
    QSignalSpy flushes(&c->changeTicks(), &ChangeTicks::flushed);
    int heard = 0;
    QObject watching;
    QObject::connect(&live, &Realtime::event, &watching,
                     [&](const LiveEvent &e) { heard += e.type == "task.changed"; });
    for (int i = 0; i < 300; ++i)
        server->live().publishToUser(userId, "task.changed", {{"task_id", "x1"}, {"project_id", "p1"}});
    // The whole flood heard, and its last window counted.
    ASSERT_TRUE(waitUntil([&] { return heard == 300 && c->syncHubProvider().pendingKeys().isEmpty(); }));
    const int n = int(flushes.size());
    EXPECT_GE(n, 1);
    EXPECT_LT(n, 30);
    EXPECT_EQ(int(c->changeTicks().value("task:x1")), n);
    // However many flushes, each reader runs again at most once per second, and the last one runs.
    ASSERT_TRUE(
        waitUntil([&] { return task->runs() >= 2 && list->runs() >= 2 && !task->running() && !list->running(); }));
    EXPECT_LE(task->runs(), 3);
    EXPECT_LE(list->runs(), 3);
}

// The session holds its company topic like any reader holds its own: after a
// sign-out and a sign-in the reader's topic is on the new connection too.
TEST_F(ReadersTest, AReadersTopicIsSubscribedAgainAfterSignOutAndSignIn) {
    auto general = generalProjectProvider(*c);
    ASSERT_TRUE(settled(general));
    ASSERT_TRUE(general->hasValue());
    const QString project = general->value()->id;
    auto overview = projectOverviewProvider(*c, project);
    const QString topic = "project:" + project;

    SessionController &session = c->sessionController();
    ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::ready; }));
    ASSERT_TRUE(waitUntil([&] { return server->live().isSubscribed(userId, topic); }));
    EXPECT_TRUE(server->live().isSubscribed(userId, "org:" + orgId));

    testing_support::await(session.signOut());
    ASSERT_EQ(session.status(), SessionStatus::signedOut);
    ASSERT_TRUE(waitUntil([&] { return server->live().readyCount(userId) == 0; }));
    EXPECT_EQ(c->realtimeProvider().topics(), QStringList{topic}); // the company went with the session

    testing_support::await(session.signIn("ana@example.com", "a-long-password"));
    ASSERT_EQ(session.status(), SessionStatus::ready);
    ASSERT_TRUE(waitUntil([&] { return server->live().isSubscribed(userId, topic); }));
    EXPECT_TRUE(waitUntil([&] { return server->live().isSubscribed(userId, "org:" + orgId); }));
}

TEST_F(ReadersTest, StepLearnsItsProjectFromTheAnswer) {
    const QByteArray step = fixture("plan", "plan_step");
    const QString project = QJsonDocument::fromJson(step).object().value("project").toString();
    ASSERT_FALSE(project.isEmpty());
    server->faults().failNext("GET", "/steps/s9/", 200, step, 3);
    auto reader = stepProvider(*c, "s9");
    ASSERT_TRUE(settled(reader));
    EXPECT_TRUE(c->realtimeProvider().topics().contains("project:" + project));
    c->doing().changed({"project:" + project});
    ASSERT_TRUE(waitUntil([&] { return reader->runs() == 2 && !reader->running(); }));
    reader.reset();
    ASSERT_TRUE(gone());
    EXPECT_FALSE(c->realtimeProvider().topics().contains("project:" + project));
}

TEST_F(ReadersTest, NotificationSettingsIgnoreAll) {
    server->faults().failNext("GET", "/me/notification-settings/", 200, fixture("chat", "notification_settings"), 3);
    auto reader = notificationSettingsProvider(*c);
    ASSERT_TRUE(settled(reader));
    c->doing().changed({"all", "inbox"});
    QTest::qWait(300); // past the gathering window: no run follows
    EXPECT_EQ(reader->runs(), 1);
    reader->invalidate();
    ASSERT_TRUE(waitUntil([&] { return reader->runs() == 2 && !reader->running(); }));
}

TEST_F(ReadersTest, CompanyChangeRunsCompanyReadersAgain) {
    auto members = membersProvider(*c);
    ASSERT_TRUE(settled(members));
    ASSERT_EQ(members->value()->size(), 1);
    auto ceo = ceoNameProvider(*c);
    EXPECT_EQ(ceo->value(), "Ana");
    QStringList told;
    QObject guard;
    ceo->onChange(&guard, [&](const QString &name) { told << name; });

    // The name follows the members of the chosen company: none while they load.
    const QString other = server->createOrg("Second Co", userId);
    org.set(other);
    EXPECT_EQ(ceo->value(), "the CEO");
    ASSERT_TRUE(waitUntil([&] { return members->runs() == 2 && !members->running(); }));
    EXPECT_EQ(told, (QStringList{"the CEO", "Ana"}));
    EXPECT_TRUE(server->faults().last("GET", "/orgs/" + other + "/members/").has_value());

    auto once = testing_support::await(loadMembers(*c));
    EXPECT_EQ(once.size(), 1);
}

// A company reader's records belong to the company they were read for: after a
// switch the reader shows that it loads until the new company answers (an
// answer of the old one still on its way is dropped), and a failed load of the
// new company shows its error, never the old company's records.
TEST_F(ReadersTest, AnotherCompanysRecordsNeverStandUnderTheChosenOne) {
    const QString ravi = server->createUser("ravi@example.com", "a-long-password", "Ravi", "Nair");
    server->addMember(orgId, ravi);
    auto members = membersProvider(*c);
    ASSERT_TRUE(settled(members));
    ASSERT_EQ(members->value()->size(), 2);

    // A run for the first company is on its way when the switch comes.
    const QString second = server->createOrg("Second Co", userId);
    server->faults().delayNext("GET", "/orgs/" + orgId + "/members/", 300);
    const auto firstAnswered = arrivals("/orgs/" + orgId + "/members/");
    members->invalidate();
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("GET", "/orgs/" + orgId + "/members/") == 2; }));
    server->faults().delayNext("GET", "/orgs/" + second + "/members/", 600);
    org.set(second);
    EXPECT_FALSE(members->hasValue());
    EXPECT_FALSE(members->value().has_value());
    EXPECT_TRUE(members->running());
    EXPECT_FALSE(members->error());
    ASSERT_TRUE(waitUntil([&] { return firstAnswered() == 1; })); // the first company's late answer
    EXPECT_FALSE(members->hasValue());
    ASSERT_TRUE(settled(members));
    ASSERT_TRUE(members->hasValue());
    ASSERT_EQ(members->value()->size(), 1);
    EXPECT_EQ(members->value()->first().user.id, userId);

    // The next company's load fails: its error shows, not the records before.
    const QString third = server->createOrg("Third Co", userId);
    server->faults().failNext("GET", "/orgs/" + third + "/members/", 500);
    org.set(third);
    EXPECT_FALSE(members->hasValue());
    ASSERT_TRUE(settled(members));
    EXPECT_FALSE(members->hasValue());
    ASSERT_TRUE(members->error());
    EXPECT_THROW(std::rethrow_exception(members->error()), ApiError);
}

// Every key the refresh hub can announce for a live event reaches at least one
// reader: a key nobody watches is a change the screens never see.
TEST_F(ReadersTest, EveryKeyTheHubAnnouncesIsWatched) {
    const QString id = "x1";
    std::vector<std::shared_ptr<ReaderBase>> all = {
        projectsProvider(*c, "active"),
        projectProvider(*c, id),
        projectOverviewProvider(*c, id),
        generalProjectProvider(*c),
        stepsProvider(*c, id),
        stepProvider(*c, id),
        planEventsProvider(*c, id),
        materialsProvider(*c, id),
        meetingsProvider(*c, id),
        financeProvider(*c, id),
        stepTemplateProvider(*c),
        taskProvider(*c, id),
        taskCommentsProvider(*c, id),
        taskEventsProvider(*c, id),
        taskListProvider(*c, "/me/tasks/"),
        myWorkProvider(*c),
        overviewProvider(*c),
        purchaseProvider(*c, id),
        purchaseEventsProvider(*c, id),
        purchasesProvider(*c, PurchaseList::everyone),
        quotationProvider(*c, id),
        quotationsProvider(*c, QuotationList::open),
        expensesProvider(*c, ExpenseList{}),
        expenseSummaryProvider(*c),
        financeSummaryProvider(*c),
        financeListProvider(*c),
        membersProvider(*c),
        joinRequestsProvider(*c),
        badgesProvider(*c),
        inboxProvider(*c),
        notificationSettingsProvider(*c),
        searchProvider(*c, "a"),
        chatRoomsProvider(*c),
        myStatsProvider(*c, "last_month"),
        personStatsProvider(*c, userId, "last_month"),
        peopleStatsProvider(*c, "last_month"),
    };
    auto settledAll = [&] {
        return waitUntil([&] {
            return std::all_of(all.begin(), all.end(), [](const auto &r) { return !r->running() && r->runs() > 0; });
        });
    };
    ASSERT_TRUE(settledAll());

    QJsonObject ids;
    for (const char *field : {"task_id", "project_id", "purchase_id", "quotation_id", "org_id", "user_id"})
        ids.insert(field, id);
    QStringList announced;
    for (const QString &type : SyncHub::eventTypes())
        for (const QString &key : SyncHub::keysFor(LiveEvent{type, ids}))
            if (!announced.contains(key)) announced << key;
    ASSERT_GE(announced.size(), 13);

    for (const QString &key : announced) {
        SCOPED_TRACE(key.toStdString());
        std::vector<int> before;
        for (const auto &r : all) before.push_back(r->runs());
        c->changeTicks().increment({key});
        EXPECT_TRUE(waitUntil([&] {
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i]->runs() > before[i]) return true;
            return false;
        })) << "no reader watches it";
        ASSERT_TRUE(settledAll());
    }
}

// However many results a server puts on a page, a paged reader keeps the page
// it asked for; the inbox's page too.
TEST_F(ReadersTest, APagedReaderKeepsTheFirstHundredOfAnyPage) {
    const QByteArray card = fixture("task", "task_card");
    QByteArray items;
    for (int i = 0; i < 5000; ++i) {
        QByteArray one = card;
        one.replace("\"id\":\"", "\"id\":\"n" + QByteArray::number(i) + "-");
        items += (i ? "," : "") + one;
    }
    server->faults().failNext("GET", "/me/tasks/", 200, "{\"count\":5000,\"next\":\"x\",\"results\":[" + items + "]}");
    auto list = taskListProvider(*c, "/me/tasks/");
    ASSERT_TRUE(settled(list));
    ASSERT_FALSE(list->error());
    ASSERT_TRUE(list->value());
    ASSERT_EQ(list->value()->size(), 100);
    EXPECT_TRUE(list->value()->first().id.startsWith("n0-"));
    EXPECT_TRUE(list->value()->last().id.startsWith("n99-"));
    EXPECT_EQ(server->faults().last("GET", "/me/tasks/")->query, "page_size=100");

    // The same through Qt's objects (an answer the tape does not take).
    QJsonArray many;
    const QJsonObject one = QJsonDocument::fromJson(card).object();
    for (int i = 0; i < 300; ++i) many.append(one);
    EXPECT_EQ(answers::paged<TaskCard>(QJsonValue(QJsonObject{{"results", many}})).size(), 100);
}

// Live events that keep coming run a reader at most once per pace gap; the
// last one always runs, at the end of the gap. The user's own change is never
// held back.
TEST_F(ReadersTest, ReadersRunAtMostOncePerGapWhileEventsKeepComing) {
    qint64 now = 0;
    ReaderRegistry::of(*c).setPace({[&now] { return now; }, 1000});
    server->faults().failNext("GET", "/tasks/x1/", 200, fixture("task", "task_detail"), 100);
    auto task = taskProvider(*c, "x1");
    ASSERT_TRUE(settled(task));
    ASSERT_EQ(task->runs(), 1);
    const auto flushOnce = [&] {
        QSignalSpy flushed(&c->changeTicks(), &ChangeTicks::flushed);
        c->syncHubProvider().onEvent(LiveEvent{"task.changed", QJsonObject{{"task_id", "x1"}}});
        return waitUntil([&] { return flushed.size() > 0; });
    };
    // Within the gap: every flush is held back, none runs.
    for (int i = 0; i < 5; ++i) {
        now += 100;
        ASSERT_TRUE(flushOnce());
    }
    QTest::qWait(50); // a held-back run does not start meanwhile
    EXPECT_EQ(task->runs(), 1);
    // The gap is over: the next flush runs at once, and takes what was held.
    now = 1000;
    ASSERT_TRUE(flushOnce());
    ASSERT_TRUE(waitUntil([&] { return task->runs() == 2 && !task->running(); }));
    // A burst within the new gap ends in one more run, without a further event.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(flushOnce());
    EXPECT_EQ(task->runs(), 2);
    ASSERT_TRUE(waitUntil([&] { return task->runs() == 3 && !task->running(); }, std::chrono::milliseconds(5000)));
    QTest::qWait(100); // and no further run follows
    EXPECT_EQ(task->runs(), 3);
    // "Try again" is never held back.
    task->invalidate();
    ASSERT_TRUE(waitUntil([&] { return task->runs() == 4 && !task->running(); }));
    // Nor is a change the user made, within the gap of that run.
    c->doing().changed({"task:x1"});
    ASSERT_TRUE(waitUntil([&] { return task->runs() == 5; }, std::chrono::milliseconds(500)));
}

// A write refused because its record moved on (409) has every shown reader read again,
// so the screen catches up; a missing right (403) leaves them as they are.
TEST_F(ReadersTest, AWriteRefusedAsMovedOnReadsTheShownRecordsAgain) {
    server->faults().failNext("GET", "/projects/x1/", 200, fixture("project", "project"), 2);
    auto reader = projectProvider(*c, "x1");
    ASSERT_TRUE(settled(reader));
    ASSERT_EQ(reader->runs(), 1);
    auto refuse = [&](int status, const QByteArray &message) {
        server->faults().failNext("POST", "/tasks/t1/submit/", status,
                                  R"({"error": {"code": "x", "message": ")" + message + R"("}})");
        try {
            await(c->apiProvider().post("/tasks/t1/submit/", QJsonObject{}));
            ADD_FAILURE() << "not refused";
        } catch (const ApiError &e) {
            EXPECT_EQ(e.status, status);
            EXPECT_EQ(e.message, QString::fromUtf8(message));
        }
    };
    refuse(403, "You are not allowed to do this.");
    EXPECT_FALSE(c->syncHubProvider().pendingKeys().contains("all"));
    refuse(409, "This task has changed. Look at it again.");
    EXPECT_TRUE(waitUntil([&] { return reader->runs() == 2 && !reader->running(); }));
}
