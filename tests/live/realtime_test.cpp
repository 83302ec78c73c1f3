#include "core/live_topics.h"
#include "core/realtime.h"
#include "core/sync_hub.h"
#include "fake_live.h"
#include "test_support.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using testing_support::waitUntil;
using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

RealtimeSettings quick() {
    RealtimeSettings s;
    s.heartbeat = 60s; // no heartbeat unless a test asks for one
    s.retryDelays = {10ms, 20ms, 40ms, 80ms, 150ms};
    s.readyTimeout = 10s;
    s.tokenEndAfter = 0ms; // every 4401 after "ready" is a token's end unless a test says otherwise
    return s;
}

struct LiveFixture : ::testing::Test {
    FakeLive server;
    std::shared_ptr<FakeCredentials> creds = std::make_shared<FakeCredentials>();
    std::vector<ms> delays;

    void SetUp() override { creds->url = server.server(); }

    std::unique_ptr<Realtime> make(RealtimeSettings s = quick()) {
        auto rt = std::make_unique<Realtime>(creds, s);
        QObject::connect(rt.get(), &Realtime::retryScheduled, [this](ms d) { delays.push_back(d); });
        return rt;
    }
};

} // namespace

TEST(RealtimeUrlTest, LiveAddressFollowsTheServer) {
    EXPECT_EQ(Realtime::liveUrl("http://127.0.0.1:8000").toString(), "ws://127.0.0.1:8000/ws/");
    EXPECT_EQ(Realtime::liveUrl("https://example.org/base/api").toString(), "wss://example.org/ws/");
    EXPECT_EQ(Realtime::liveUrl("http://u@h:81/x?q=1").toString(), "ws://u@h:81/ws/?q=1");
}

TEST_F(LiveFixture, ReconnectDelaysGrowAndResetOnReadyAndWake) {
    server.refuse = true;
    auto s = quick();
    s.retryDelays = {10ms, 20ms, 40ms, 80ms, 150ms};
    s.stableAfter = 60ms;
    auto rt = make(s);
    rt->start();
    rt->start(); // a second start opens no second socket
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 6; }));
    EXPECT_EQ(std::vector<ms>(delays.begin(), delays.begin() + 6),
              (std::vector<ms>{10ms, 20ms, 40ms, 80ms, 150ms, 150ms}));
    EXPECT_FALSE(rt->isConnected());

    // Served again: "ready" starts the delays over. Connections lost before
    // they got stable climb a ladder of their own, one step per loss.
    server.refuse = false;
    delays.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
        server.dropAll();
        ASSERT_TRUE(waitUntil([&] { return delays.size() == size_t(i + 1); }));
    }
    EXPECT_EQ(delays, (std::vector<ms>{10ms, 20ms, 40ms}));

    // Failures before "ready" after an unstable connection go on up from there.
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    delays.clear();
    server.refuse = true;
    server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 2; }));
    EXPECT_EQ(std::vector<ms>(delays.begin(), delays.begin() + 2), (std::vector<ms>{80ms, 150ms}));

    // A connection that stayed up past the stable time sets both back, so the
    // next loss waits the first delay.
    server.refuse = false;
    rt->wake();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    QTest::qWait(120); // the stable time passing is what is tested; nothing outside shows it
    delays.clear();
    server.refuse = true;
    server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 3; }));
    EXPECT_EQ(std::vector<ms>(delays.begin(), delays.begin() + 3), (std::vector<ms>{10ms, 20ms, 40ms}));
}

TEST_F(LiveFixture, WakeReconnectsAtOnceWithDelaysReset) {
    server.refuse = true;
    auto s = quick();
    s.retryDelays = {10ms, 20ms, 10min};
    auto rt = make(s);
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return delays.size() == 3; })); // now waiting ten minutes
    server.refuse = false;
    rt->wake();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    EXPECT_EQ(server.conns.size(), 1);

    // Connected: wake only pings.
    rt->wake();
    ASSERT_TRUE(waitUntil([&] { return server.last().count("ping") == 1; }));
    EXPECT_EQ(server.conns.size(), 1);

    // Waiting again after the ten-minute slot: wake starts over at the first delay.
    delays.clear();
    server.refuse = true;
    server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return delays.size() == 1; }));
    rt->wake();
    ASSERT_TRUE(waitUntil([&] { return delays.size() == 2; }));
    EXPECT_EQ(delays, (std::vector<ms>{10ms, 10ms}));
}

TEST_F(LiveFixture, NoAccessTokenStaysIdle) {
    creds->accessToken.reset();
    auto rt = make();
    rt->start();
    QTest::qWait(50); // a connection would have been tried by now
    EXPECT_TRUE(rt->isStarted());
    EXPECT_EQ(server.conns.size() + server.refused, 0);
    EXPECT_TRUE(delays.empty());
    creds->accessToken = "t1";
    rt->wake();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    EXPECT_EQ(server.last().sent("auth"), QStringList({"t1"}));
}

TEST_F(LiveFixture, TwoMissedPongsDropTheSocket) {
    auto s = quick();
    s.heartbeat = 40ms;
    auto rt = make(s);
    QSignalSpy flag(rt.get(), &Realtime::connectedChanged);
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));

    // Answered pings keep the socket.
    ASSERT_TRUE(waitUntil([&] { return server.last().count("ping") >= 5; }));
    EXPECT_EQ(server.conns.size(), 1);

    // Silence: two pings, then the socket is dropped and a new one opened.
    server.answerPings = false;
    const int before = server.conns[0].count("ping");
    ASSERT_TRUE(waitUntil([&] { return server.conns.size() == 2; }));
    EXPECT_LE(server.conns[0].count("ping") - before, 2);
    EXPECT_GE(server.conns[0].count("ping") - before, 1);
    EXPECT_FALSE(server.conns[0].socket && server.conns[0].socket->state() == QAbstractSocket::ConnectedState);
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    // The flag changed false → true → false → true, once each.
    ASSERT_EQ(flag.size(), 3);
    EXPECT_EQ(flag[0][0].toBool(), true);
    EXPECT_EQ(flag[1][0].toBool(), false);
    EXPECT_EQ(flag[2][0].toBool(), true);

    // Any frame, not only a pong, counts as a sign of life.
    QTimer noise;
    QObject::connect(&noise, &QTimer::timeout, [&] { server.event("noise"); });
    noise.start(10);
    ASSERT_TRUE(waitUntil([&] { return server.conns[1].count("ping") >= 5; }));
    EXPECT_EQ(server.conns.size(), 2);
}

TEST_F(LiveFixture, TopicsFollowLeasesAndReconnects) {
    ChangeTicks ticks;
    LiveTopics topics;
    auto rt = make();
    topics.setRealtime(rt.get());
    SyncHub hub(rt.get(), &ticks, SyncHubSettings{10ms});
    QStringList events;
    QObject::connect(rt.get(), &Realtime::event, [&](const LiveEvent &e) { events << e.type; });

    auto org = topics.lease("org:1");
    auto gone = topics.lease("task:9");
    gone.reset(); // back to 0 before any "ready": never sent
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return server.lastReady() && server.last().topics.size() == 1; }));
    EXPECT_EQ(server.last().topics, QStringList({"org:1"}));

    auto task = topics.lease("task:2");
    auto task2 = topics.lease("task:2"); // the same lease: one reference
    EXPECT_EQ(task.get(), task2.get());
    auto project = topics.lease("project:3");
    ASSERT_TRUE(waitUntil([&] { return server.last().topics.size() == 3; }));
    task.reset();
    task2.reset();
    ASSERT_TRUE(waitUntil([&] { return server.last().count("unsubscribe") == 1; }));
    EXPECT_EQ(server.last().sent("subscribe"), QStringList({"org:1", "task:2", "project:3"}));
    EXPECT_EQ(server.last().topics, QStringList({"org:1", "project:3"}));
    EXPECT_TRUE(events.isEmpty()); // no resync on the first ready

    // A second reference taken directly (as the session does) stays after the lease goes.
    rt->subscribe("org:1");
    EXPECT_EQ(rt->topicCount("org:1"), 2);

    // Reconnect: the held topics go out again in order, and a resync announces "all".
    server.dropAll();
    ASSERT_TRUE(waitUntil([&] { return server.conns.size() == 2 && server.last().topics.size() == 2; }));
    EXPECT_EQ(server.last().sent("subscribe"), QStringList({"org:1", "project:3"}));
    ASSERT_TRUE(waitUntil([&] { return ticks.value("all") == 1; }));
    EXPECT_EQ(events, QStringList({"resync"}));

    // A second "ready" on the same socket subscribes nothing and raises no resync.
    server.sendAll({{"type", "ready"}});
    server.event("membership.changed", {{"resubscribe", "yes"}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(server.last().count("subscribe"), 2);
    // resubscribe true re-sends every topic before the event is published.
    int subscribesAtEvent = -1;
    QObject::connect(rt.get(), &Realtime::event,
                     [&](const LiveEvent &) { subscribesAtEvent = server.last().count("subscribe"); });
    server.event("membership.changed", {{"resubscribe", true}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3 && server.last().count("subscribe") == 4; }));
    EXPECT_EQ(server.last().sent("subscribe"), QStringList({"org:1", "project:3", "org:1", "project:3"}));
    EXPECT_EQ(events, QStringList({"resync", "membership.changed", "membership.changed"}));

    // A message without a type is still an event, of type "null".
    server.sendAll({{"data", QJsonObject{{"x", 1}}}});
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events.last(), "null");

    // Chain rebuilt: the leases move to the new connection.
    auto next = make();
    topics.setRealtime(next.get());
    rt.reset();
    next->start();
    ASSERT_TRUE(waitUntil([&] { return server.conns.size() == 3 && server.last().topics.size() == 2; }));
    EXPECT_EQ(server.last().sent("subscribe"), QStringList({"org:1", "project:3"}));
    project.reset();
    ASSERT_TRUE(waitUntil([&] { return server.last().topics == QStringList({"org:1"}); }));
    EXPECT_EQ(next->topics(), QStringList({"org:1"}));

    // Unsubscribing one that is not held while connected still sends.
    next->unsubscribe("task:404");
    ASSERT_TRUE(waitUntil([&] { return server.last().sent("unsubscribe").contains("task:404"); }));
    // stop keeps the held topics: the leases still hold them, and a new start sends them again.
    next->stop();
    EXPECT_FALSE(next->isConnected());
    EXPECT_EQ(next->topics(), QStringList({"org:1"}));
    next->start();
    ASSERT_TRUE(waitUntil([&] { return server.conns.size() == 4 && server.last().topics == QStringList({"org:1"}); }));
}

TEST_F(LiveFixture, ReauthSendsTheNewTokenWhileConnected) {
    auto rt = make();
    rt->reauth("early"); // not connected: nothing
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    rt->reauth("t9");
    ASSERT_TRUE(waitUntil([&] { return server.last().count("auth") == 2; }));
    EXPECT_EQ(server.last().sent("auth"), QStringList({"t1", "t9"}));
    // Frames keep their order on the socket: once a later event is heard, so is
    // the server's second "ready".
    QSignalSpy heard(rt.get(), &Realtime::event);
    server.event("probe");
    ASSERT_TRUE(heard.wait());
    EXPECT_TRUE(rt->isConnected()); // the server's second "ready" changes nothing
}

TEST_F(LiveFixture, CloseCodesRenewOrSignOut) {
    struct Case {
        const char *name;
        int code;
        std::function<bool(FakeCredentials &)> renew;
        bool reconnects; // the socket comes back
        int retries; // delays waited before it did
        int renewals, clears, signOuts;
    };
    const std::vector<Case> cases = {
        // The token's end: renewed and back at once, with no delay.
        {"4401 renewed", 4401,
         [](FakeCredentials &c) {
             c.accessToken = "t2";
             return true;
         },
         true, 0, 1, 0, 0},
        {"4401 no answer keeps refresh", 4401, [](FakeCredentials &) { return false; }, true, 1, 1, 0, 0},
        {"4401 refused", 4401,
         [](FakeCredentials &c) {
             c.accessToken.reset();
             c.refreshToken.reset();
             return false;
         },
         false, 0, 1, 0, 0},
        {"4403", 4403, nullptr, false, 0, 0, 1, 1},
        {"other code", 1011, nullptr, true, 1, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeLive srv;
        auto cr = std::make_shared<FakeCredentials>();
        cr->url = srv.server();
        if (c.renew) cr->onRenew = c.renew;
        Realtime rt(cr, quick());
        int retries = 0;
        QObject::connect(&rt, &Realtime::retryScheduled, [&](ms) { ++retries; });
        rt.start();
        ASSERT_TRUE(waitUntil([&] { return rt.isConnected(); }));
        srv.closeAll(c.code);
        if (c.reconnects) {
            ASSERT_TRUE(waitUntil([&] { return srv.conns.size() == 2 && rt.isConnected(); }));
            EXPECT_EQ(retries, c.retries);
        } else {
            ASSERT_TRUE(waitUntil([&] { return !rt.isStarted() && cr->renewals + cr->clears > 0; }));
            QTest::qWait(50); // a retry would have been scheduled by now
            EXPECT_EQ(retries, 0);
            EXPECT_EQ(srv.conns.size(), 1);
            EXPECT_FALSE(rt.isConnected());
        }
        EXPECT_EQ(cr->renewals, c.renewals);
        EXPECT_EQ(cr->clears, c.clears);
        EXPECT_EQ(cr->signOuts, c.signOuts);
        if (c.code == 4401 && c.reconnects) {
            EXPECT_EQ(srv.last().sent("auth"), QStringList({*cr->accessToken}));
        }
    }
}

TEST_F(LiveFixture, RefusedTokenAtAuthIsRenewedThenAccepted) {
    server.acceptToken = "t2";
    auto rt = make();
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    EXPECT_EQ(creds->renewals, 1);
    EXPECT_EQ(server.conns[0].sent("auth"), QStringList({"t1"}));
    EXPECT_EQ(server.last().sent("auth"), QStringList({"t2"}));
}

// A token renewed right before its socket and refused all the same is not the
// token's end: the sockets wait the delays, and each sends the newest token,
// renewed after the wait, never one that waited.
TEST_F(LiveFixture, RefusedFreshTokensWaitTheDelaysAndEachSocketSendsANewOne) {
    server.acceptToken = "t9";
    int issued = 1;
    creds->onRenew = [&issued](FakeCredentials &c) {
        c.accessToken = QStringLiteral("t%1").arg(++issued);
        return true;
    };
    auto rt = make();
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    ASSERT_EQ(server.conns.size(), 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(server.conns[i].sent("auth"), QStringList{QStringLiteral("t%1").arg(i + 1)});
    EXPECT_EQ(creds->renewals, 8);
    // t1 was held from before: renewed at once. Each renewed one refused waits on.
    EXPECT_EQ(delays, (std::vector<ms>{10ms, 20ms, 40ms, 80ms, 150ms, 150ms, 150ms}));
}

// A server that takes a "ready" back with 4401 at once is no token's end: it
// climbs the ladder like any connection lost before it got stable.
TEST_F(LiveFixture, A4401RightAfterReadyWaitsLikeADrop) {
    auto s = quick();
    s.tokenEndAfter = 10min;
    auto rt = make(s);
    rt->start();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
        server.closeAll(4401);
        ASSERT_TRUE(waitUntil([&] { return delays.size() == size_t(i + 1); }));
    }
    EXPECT_EQ(delays, (std::vector<ms>{10ms, 20ms, 40ms}));
    // Each socket after a refusal carries a token renewed after its wait.
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    EXPECT_EQ(creds->renewals, 3);
}

TEST_F(LiveFixture, StopDuringRenewalStaysStopped) {
    bool renewed = false;
    creds->onRenew = [&renewed](FakeCredentials &c) {
        c.accessToken = QStringLiteral("t2");
        renewed = true;
        return true;
    };
    auto rt = make();
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    server.closeAll(4401);
    ASSERT_TRUE(waitUntil([&] { return creds->renewals == 1; }));
    rt->stop(); // the renewal is still running
    ASSERT_TRUE(waitUntil([&] { return renewed; })); // a retry would be scheduled as it ends
    EXPECT_TRUE(delays.empty());
    EXPECT_EQ(server.conns.size(), 1);
}

TEST_F(LiveFixture, SilentServerCountsAsLostAfterTheReadyTimeout) {
    server.silent = true;
    auto s = quick();
    s.readyTimeout = 50ms;
    auto rt = make(s);
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 2; }));
    EXPECT_FALSE(rt->isConnected());
}

TEST_F(LiveFixture, DestroyedDuringRenewalTouchesNothing) {
    bool renewed = false;
    creds->onRenew = [&renewed](FakeCredentials &c) {
        c.accessToken = QStringLiteral("t2");
        renewed = true;
        return true;
    };
    auto rt = make();
    rt->start();
    ASSERT_TRUE(waitUntil([&] { return rt->isConnected(); }));
    server.closeAll(4401);
    ASSERT_TRUE(waitUntil([&] { return creds->renewals == 1; }));
    rt.reset();
    // The renewal completes after the connection is gone.
    ASSERT_TRUE(waitUntil([&] { return renewed; }));
    EXPECT_EQ(server.conns.size(), 1);
}
