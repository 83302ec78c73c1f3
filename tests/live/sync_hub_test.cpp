#include "core/sync_hub.h"
#include "test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

LiveEvent ev(const QString &type, const QJsonObject &data = {}) { return LiveEvent{type, data}; }

} // namespace

TEST(LiveEventTest, IdReadsOnlyNonEmptyTexts) {
    const LiveEvent e = ev("task.changed", {{"a", "7"}, {"n", 7}, {"e", ""}, {"o", QJsonObject{}}});
    EXPECT_EQ(e.id("a"), QString("7"));
    EXPECT_FALSE(e.id("n"));
    EXPECT_FALSE(e.id("e"));
    EXPECT_FALSE(e.id("o"));
    EXPECT_FALSE(e.id("missing"));
    EXPECT_EQ(e.toString(), QString(R"(LiveEvent(task.changed, {"a":"7","e":"","n":7,"o":{}}))"));
}

TEST(SyncHubTest, KeysOfEachEventType) {
    const QJsonObject all{{"task_id", "t1"}, {"project_id", "p1"}, {"purchase_id", "u1"}, {"quotation_id", "q1"}};
    struct Case {
        QString type;
        QJsonObject data;
        QStringList keys;
    };
    const std::vector<Case> cases = {
        {"resync", all, {"all"}},
        {"task.changed", all, {"tasks", "task:t1", "project:p1"}},
        {"task.deleted", all, {"tasks", "task:t1", "project:p1"}},
        {"comment.added", all, {"tasks", "task:t1", "project:p1"}},
        {"task.changed", {{"task_id", 12}, {"project_id", "p1"}}, {"tasks", "project:p1"}},
        {"task.changed", {{"task_id", ""}}, {"tasks"}},
        {"project.changed", all, {"projects", "project:p1"}},
        {"purchase.changed", all, {"purchases", "purchase:u1", "project:p1"}},
        {"purchase.changed", {}, {"purchases"}},
        {"quotation.changed", all, {"quotations", "quotation:q1"}}, // no project key
        {"expense.changed", all, {"expenses"}},
        {"notification.new", all, {"inbox"}},
        {"notifications.read", {}, {"inbox"}},
        {"chat.message", all, {"chat"}},
        {"chat.changed", {}, {"chat"}},
        {"chat.read", {}, {"chat"}},
        {"membership.changed", all, {"org"}},
        {"something.else", all, {}},
        {"null", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SyncHub::keysFor(ev(c.type, c.data)), c.keys) << c.type.toStdString();
}

TEST(SyncHubTest, GathersKeysIntoOneTickPerKey) {
    ChangeTicks ticks;
    SyncHub hub(nullptr, &ticks);
    QSignalSpy flushes(&ticks, &ChangeTicks::flushed);
    QSignalSpy keyTicks(&ticks, &ChangeTicks::ticked);

    hub.changed({"tasks"});
    hub.changed({"tasks", "projects"});
    QTest::qWait(20);
    hub.changed({"projects", "inbox"});
    ASSERT_TRUE(waitUntil([&] { return flushes.size() == 1; }));
    EXPECT_EQ(flushes[0][0].toStringList(), QStringList({"tasks", "projects", "inbox"}));
    EXPECT_EQ(ticks.value("tasks"), 1u);
    EXPECT_EQ(ticks.value("projects"), 1u);
    EXPECT_EQ(ticks.value("inbox"), 1u);
    EXPECT_EQ(keyTicks.size(), 3); // one per key, though "tasks" came twice

    // The next announcement opens a new window.
    hub.changed({"tasks"});
    ASSERT_TRUE(waitUntil([&] { return flushes.size() == 2; }));
    EXPECT_EQ(ticks.value("tasks"), 2u);
    EXPECT_EQ(ticks.value("projects"), 1u);
}

TEST(SyncHubTest, DisposalDropsPendingKeysButCountersLive) {
    ChangeTicks ticks;
    {
        auto hub = std::make_unique<SyncHub>(nullptr, &ticks, SyncHubSettings{10ms});
        hub->changed({"tasks"});
        ASSERT_TRUE(waitUntil([&] { return ticks.value("tasks") == 1; }));
        hub->changed({"tasks", "chat"});
    }
    QTest::qWait(50);
    EXPECT_EQ(ticks.value("tasks"), 1u);
    EXPECT_EQ(ticks.value("chat"), 0u);
    // A new hub counts on the same counters.
    SyncHub next(nullptr, &ticks, SyncHubSettings{10ms});
    next.changed({"tasks"});
    ASSERT_TRUE(waitUntil([&] { return ticks.value("tasks") == 2; }));
}

TEST(SyncHubTest, DoingAnnouncesToTheCurrentHub) {
    ChangeTicks ticks;
    auto a = std::make_unique<SyncHub>(nullptr, &ticks, SyncHubSettings{10ms});
    SyncHub *current = a.get();
    Doing doing([] { return static_cast<Api *>(nullptr); }, [&] { return current; });
    doing.changed({"tasks"});
    EXPECT_EQ(a->pendingKeys(), QStringList({"tasks"}));
    SyncHub b(nullptr, &ticks, SyncHubSettings{10ms});
    current = &b;
    a.reset();
    doing.changed({"inbox"});
    ASSERT_TRUE(waitUntil([&] { return ticks.value("inbox") == 1; }));
    EXPECT_EQ(ticks.value("tasks"), 0u);
}
