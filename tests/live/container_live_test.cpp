#include "core/api.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/realtime.h"
#include "core/server_address.h"
#include "core/token_store.h"
#include "fake_live.h"
#include "test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

// The live links of the container: topics, events and the connected flag
// follow the chain when the server address changes; new tokens reach the
// open connection.
TEST(ContainerLiveTest, LiveLinksFollowTheChain) {
    FakeLive a, b;
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", a.server());
    Container c(ContainerDeps{prefs, std::make_shared<MemoryTokenStore>()});

    await(c.apiProvider().setTokens("t1", "r1"));
    Realtime *first = &c.realtimeProvider();
    EXPECT_FALSE(first->isStarted()); // made, not started
    auto lease = c.liveTopicProvider("project:5");
    QStringList events;
    QObject::connect(&c.liveEventsProvider(), &LiveEvents::event, [&](const LiveEvent &e) { events << e.type; });
    QSignalSpy flag(&c.liveEventsProvider(), &LiveEvents::connectedChanged);

    first->start();
    ASSERT_TRUE(waitUntil([&] { return a.lastReady() && a.last().topics == QStringList({"project:5"}); }));
    a.event("task.changed", {{"task_id", "9"}});
    ASSERT_TRUE(waitUntil([&] { return c.changeTicks().value("task:9") == 1; }));
    EXPECT_EQ(events, QStringList({"task.changed"}));

    // A renewal's new token goes out as "auth" on the open socket.
    await(c.apiProvider().setTokens("t2", "r2"));
    ASSERT_TRUE(waitUntil([&] { return a.last().sent("auth") == QStringList({"t1", "t2"}); }));

    // New address: a new chain; the held topic moves with it.
    c.serverProvider().set(b.server());
    Realtime *second = &c.realtimeProvider();
    EXPECT_EQ(second->topics(), QStringList({"project:5"}));
    ASSERT_TRUE(waitUntil([&] { return a.open() == 0; }));
    await(c.apiProvider().load());
    // Tokens are kept per server: the new one signs in with its own pair.
    await(c.apiProvider().setTokens("t3", "r3"));
    second->start();
    ASSERT_TRUE(waitUntil([&] { return b.lastReady() && b.last().topics == QStringList({"project:5"}); }));
    b.event("chat.message");
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.last(), "chat.message");
    ASSERT_EQ(flag.size(), 3); // true, false at the rebuild, true again
    EXPECT_TRUE(c.liveEventsProvider().isConnected());

    // Screens announce through the current hub; the counters outlived the old one.
    c.doing().changed({"task:9"});
    ASSERT_TRUE(waitUntil([&] { return c.changeTicks().value("task:9") == 2; }));

    lease.reset();
    ASSERT_TRUE(waitUntil([&] { return b.last().topics.isEmpty(); }));
}
