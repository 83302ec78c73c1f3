/*
 * Checks how SyncHub turns announcements into counter ticks. keysFor maps an event to refresh
 * keys, changed() gathers keys while a window is open, and closing the window adds one to the
 * counter of each gathered key in ChangeTicks. Two tests replace the timed window with Windows,
 * which hands the closing callback to the test. The counters belong to ChangeTicks and so outlast
 * a hub, while Doing looks up its hub at each call and so follows a replacement.
 */
#include "core/sync_hub.h"
#include "test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

LiveEvent ev(const QString &type, const QJsonObject &data = {}) { return LiveEvent{type, data}; }

// Gathering windows the test closes itself, so no window ends while the machine is slow.
struct Windows {
    // Closing callbacks in the order the windows were opened. An entry stays after it has been
    // called, so a test can call the same one twice.
    std::vector<std::function<void()>> opened;
    SyncHubSettings settings() {
        // The lambda captures this, so the Windows object must outlive a hub that uses these
        // settings; the tests declare it before the hub.
        return SyncHubSettings{.window = [this](std::function<void()> close) { opened.push_back(std::move(close)); }};
    }
};

} // namespace

TEST(LiveEventTest, IdReadsOnlyNonEmptyTexts) {
    const LiveEvent e = ev("task.changed", {{"a", "7"}, {"n", 7}, {"e", ""}, {"o", QJsonObject{}}});
    EXPECT_EQ(e.id("a"), QString("7"));
    EXPECT_FALSE(e.id("n"));
    EXPECT_FALSE(e.id("e"));
    EXPECT_FALSE(e.id("o"));
    EXPECT_FALSE(e.id("missing"));
    // QJsonObject keeps its keys sorted, so the text reads a, e, n, o although the data was
    // written a, n, e, o.
    EXPECT_EQ(e.toString(), QString(R"(LiveEvent(task.changed, {"a":"7","e":"","n":7,"o":{}}))"));
}

TEST(SyncHubTest, KeysOfEachEventType) {
    // Carries every id at once, so a case also shows which ids its type ignores: expense.changed
    // yields just "expenses" although project_id is set.
    const QJsonObject all{{"task_id", "t1"}, {"project_id", "p1"}, {"purchase_id", "u1"}, {"quotation_id", "q1"}};
    struct Case {
        QString type;
        QJsonObject data;
        QStringList keys;
    };
    // The lists are compared in order: the list key, then the item's own key, then its project. An
    // id that is missing, empty or not a text adds no key, so task_id 12 leaves "tasks" and
    // "project:p1".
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
    for (const auto &c : cases) EXPECT_EQ(SyncHub::keysFor(ev(c.type, c.data)), c.keys) << c.type.toStdString();
}

TEST(SyncHubTest, GathersKeysIntoOneTickPerKey) {
    ChangeTicks ticks;
    Windows windows;
    // No Realtime is given, so keys enter this hub through changed() alone.
    SyncHub hub(nullptr, &ticks, windows.settings());
    QSignalSpy flushes(&ticks, &ChangeTicks::flushed);
    QSignalSpy keyTicks(&ticks, &ChangeTicks::ticked);

    hub.changed({"tasks"});
    hub.changed({"tasks", "projects"});
    QCoreApplication::processEvents(); // a later turn, still inside the window
    hub.changed({"projects", "inbox"});
    ASSERT_EQ(windows.opened.size(), 1u);
    EXPECT_TRUE(flushes.isEmpty());
    windows.opened[0]();
    ASSERT_EQ(flushes.size(), 1);
    // Keys keep the order in which they were first announced, across all three calls.
    EXPECT_EQ(flushes[0][0].toStringList(), QStringList({"tasks", "projects", "inbox"}));
    EXPECT_EQ(ticks.value("tasks"), 1u);
    EXPECT_EQ(ticks.value("projects"), 1u);
    EXPECT_EQ(ticks.value("inbox"), 1u);
    EXPECT_EQ(keyTicks.size(), 3); // one per key, though "tasks" came twice

    // A window ends once; the next announcement opens a new one.
    windows.opened[0]();
    EXPECT_EQ(flushes.size(), 1);
    hub.changed({"tasks"});
    ASSERT_EQ(windows.opened.size(), 2u);
    windows.opened[1]();
    ASSERT_EQ(flushes.size(), 2);
    EXPECT_EQ(ticks.value("tasks"), 2u);
    EXPECT_EQ(ticks.value("projects"), 1u);
}

TEST(SyncHubTest, DisposalDropsPendingKeysButCountersLive) {
    ChangeTicks ticks;
    Windows windows;
    {
        SyncHub hub(nullptr, &ticks, windows.settings());
        hub.changed({"tasks"});
        windows.opened.at(0)();
        EXPECT_EQ(ticks.value("tasks"), 1u);
        // Opens a second window that is still pending when the hub goes out of scope.
        hub.changed({"tasks", "chat"});
    }
    // The callback outlives its hub here, so it has to do nothing once the hub is gone: "tasks"
    // stays at 1 and "chat" at 0.
    windows.opened.at(1)(); // the window ends after its hub
    EXPECT_EQ(ticks.value("tasks"), 1u);
    EXPECT_EQ(ticks.value("chat"), 0u);
    // A new hub counts on the same counters.
    SyncHub next(nullptr, &ticks, SyncHubSettings{10ms});
    next.changed({"tasks"});
    // The 2 is one tick from the first hub plus one from this hub; a counter restarted by the new
    // hub would stop at 1.
    ASSERT_TRUE(waitUntil([&] { return ticks.value("tasks") == 2; }));
}

TEST(SyncHubTest, DoingAnnouncesToTheCurrentHub) {
    ChangeTicks ticks;
    auto a = std::make_unique<SyncHub>(nullptr, &ticks, SyncHubSettings{10ms});
    SyncHub *current = a.get();
    // Doing is given a lookup and not a hub, so changing current redirects later announcements.
    // The Api may be null because the test sends no request.
    Doing doing([] { return static_cast<Api *>(nullptr); }, [&] { return current; });
    doing.changed({"tasks"});
    EXPECT_EQ(a->pendingKeys(), QStringList({"tasks"}));
    SyncHub b(nullptr, &ticks, SyncHubSettings{10ms});
    current = &b;
    // The lookup already points at b when the first hub goes, so doing never sees a dangling
    // pointer. The first hub goes with "tasks" pending, and the final 0 shows that this key was
    // not passed on to b.
    a.reset();
    doing.changed({"inbox"});
    ASSERT_TRUE(waitUntil([&] { return ticks.value("inbox") == 1; }));
    EXPECT_EQ(ticks.value("tasks"), 0u);
}
