#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/create_key.h"
#include "core/prefs.h"
#include "core/sync_hub.h"
#include "core/token_store.h"
#include "data/people_writes.h"
#include "data/plan_writes.h"
#include "data/project_writes.h"
#include "data/task_writes.h"
#include "signed_in_test.h"
#include "standin.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;

namespace {

// The writes go to the stand-in, which answers each with a canned success; a
// hub whose gathering window never closes keeps what a write announced.
class WorkWritesTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // The callback handed to the second setting is dropped, so no flush empties pendingKeys()
        // before a test reads it.
        hub = std::make_unique<SyncHub>(nullptr, &ticks, SyncHubSettings{{}, [](std::function<void()>) {}});
    }
    void TearDown() override {
        hub.reset();
        SignedInTest::TearDown();
    }
    // Both lambdas look up their object when called, so they follow the hub that the table test
    // swaps in. They hold this, so the fixture has to outlive the write.
    Doing doing() {
        return Doing([this] { return &c->apiProvider(); }, [this] { return hub.get(); });
    }

    // Declared before hub, which is given its address: members are destroyed in reverse order, so
    // the ticks outlive the hub.
    ChangeTicks ticks;
    std::unique_ptr<SyncHub> hub;
};

TaskDetail taskOf(const QString &id, const QString &projectId) {
    TaskDetail t;
    t.id = id;
    t.project.id = projectId;
    return t;
}

// A step holds its project as a plain id, where a task holds a record with an id in it. The step's
// own id shows up in the path but in none of the expected keys.
PlanStep stepOf(const QString &id, const QString &projectId) {
    PlanStep s;
    s.id = id;
    s.project = projectId;
    return s;
}

} // namespace

// Each write sends its method to its path with its body and, where it has
// one, the create key, and announces its keys once answered.
TEST_F(WorkWritesTest, EachWriteSendsItsPathAndAnnouncesItsKeys) {
    // The comment row captures this by reference and the header check reads it again, so it has to
    // outlive the rows.
    const CreateKey key;
    struct Row {
        const char *name;
        std::function<QCoro::Task<void>(Doing)> write;
        QByteArray method;
        QString path; // as sent, relative to /api/v1
        // Left empty, the body is not compared; "{}" does demand an empty object.
        QByteArray body;
        // Compared in this order, not as a set.
        QStringList keys;
        bool createKey = false;
    };
    const std::vector<Row> rows = {
        {"taskAction",
         [](Doing d) { return task_writes::act(d, taskOf("t1", "p1"), "approve"); },
         "POST",
         "/tasks/t1/approve/",
         "{}",
         {"tasks", "task:t1", "project:p1"}},
        {"taskDelete",
         [](Doing d) { return task_writes::remove(d, "t1", "p1"); },
         "DELETE",
         "/tasks/t1/",
         {},
         {"tasks", "project:p1"}},
        {"taskTick",
         [](Doing d) { return task_writes::tick(d, taskOf("t1", "p1"), "c1", true); },
         "PATCH",
         "/tasks/t1/checklist/c1/",
         R"({"is_done":true})",
         {"tasks", "task:t1", "project:p1"}},
        {"taskComment",
         [&key](Doing d) { return task_writes::comment(d, taskOf("t1", "p1"), "Done", key.headers()); },
         "POST",
         "/tasks/t1/comments/",
         R"({"body":"Done"})",
         {"tasks", "task:t1", "project:p1"},
         true},
        {"stepAction",
         [](Doing d) { return plan_writes::stepAct(d, stepOf("s1", "p1"), "hand-in"); },
         "POST",
         "/steps/s1/hand-in/",
         "{}",
         {"projects", "project:p1", "tasks"}},
        {"lineChange",
         [](Doing d) {
             // The path names the line alone, /materials/m1/, so p1 serves for the key project:p1.
             return project_writes::changeLine(d, "p1", "m1", QJsonObject{{"in_stock", true}});
         },
         "PATCH",
         "/materials/m1/",
         R"({"in_stock":true})",
         {"projects", "project:p1"}},
        {"joinReject",
         [](Doing d) { return people_writes::decide(d, "o1", "r1", false); },
         "POST",
         "/orgs/o1/join-requests/r1/reject/",
         "{}",
         {"org", "inbox"}},
        {"handOver",
         [](Doing d) { return people_writes::handOver(d, "o1", "m1"); },
         "POST",
         "/orgs/o1/transfer/",
         R"({"membership_id":"m1"})",
         {"all"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Despite its name, failNext also queues a success: here status 200 with an empty object.
        server->faults().failNext(row.method, row.path, 200, "{}");
        server->faults().clearLog();
        await(row.write(doing()));
        const auto sent = server->faults().last(row.method, row.path);
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->path, "/api/v1" + row.path);
        // Both sides are parsed first, so spacing and the order of fields do not count.
        if (!row.body.isEmpty()) EXPECT_EQ(QJsonDocument::fromJson(sent->body), QJsonDocument::fromJson(row.body));
        EXPECT_EQ(sent->header(CreateKey::header), row.createKey ? key.value().toUtf8() : QByteArray());
        EXPECT_EQ(hub->pendingKeys(), row.keys);
        // Keys would pile up in a hub that is never flushed: task:t1 from the first row would
        // still be pending when the delete row expects only tasks and project:p1.
        hub = std::make_unique<SyncHub>(nullptr, &ticks, SyncHubSettings{{}, [](std::function<void()>) {}});
    }
}

// A refused write raises the server's error and announces nothing.
TEST_F(WorkWritesTest, ARefusalAnnouncesNothing) {
    server->faults().failNext("POST", "/projects/p1/reopen/", 400, R"({"detail":"Closed for good."})");
    // await passes on the exception of the write, so the refusal can be caught here.
    EXPECT_THROW(await(project_writes::reopen(doing(), "p1", "More work")), ApiError);
    EXPECT_TRUE(hub->pendingKeys().isEmpty());
}
