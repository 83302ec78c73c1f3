// Bounded soak: the server drops every live socket every 2 s while events are
// published; the client must end connected, subscribed to every wanted topic,
// with every key that an event named counted after that event went out
// (directly, or through the "all" of a resync).
#include "core/live_topics.h"
#include "core/realtime.h"
#include "core/sync_hub.h"
#include "fake_live.h"
#include "standin.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

// What the soak needs of a server.
struct SoakServer {
    std::function<void(const QString &topic, const QString &type, const QJsonObject &data)> publish;
    std::function<void()> dropAll;
    std::function<bool(const QString &topic)> holds; // the client's socket holds the topic
};

struct Published {
    QStringList keys;
    QHash<QString, quint64> before; // counters of its keys and of "all" when it went out
    int seq;
};

// Runs until `wantedDrops` drops have hit a connected client (one every 2 s).
void soak(const char *name, SoakServer server, std::shared_ptr<FakeCredentials> creds, const QString &org,
          int wantedDrops) {
    RealtimeSettings s; // the real delays, a quarter as long, so a reconnect fits between drops
    s.heartbeat = 1s;
    s.retryDelays = {250ms, 500ms, 1000ms, 2000ms, 3750ms};
    Realtime live(creds, s);
    ChangeTicks ticks;
    SyncHub hub(&live, &ticks);
    LiveTopics topics;
    topics.setRealtime(&live);
    const QStringList wanted{"org:" + org, "project:p1", "task:t1"};
    std::vector<std::shared_ptr<LiveTopicLease>> leases;
    for (const QString &t : wanted) leases.push_back(topics.lease(t));

    QSet<int> delivered;
    int resyncs = 0;
    bool marked = false; // the last frame, sent after the publisher stops
    QObject::connect(&live, &Realtime::event, [&](const LiveEvent &e) {
        if (e.type == u"resync")
            ++resyncs;
        else if (e.type == u"soak.mark")
            marked = true;
        else
            delivered.insert(e.data.value("seq").toInt());
    });
    live.start();
    ASSERT_TRUE(waitUntil([&] { return live.isConnected(); }));

    struct Kind {
        QString topic, type;
        QJsonObject data;
    };
    const std::vector<Kind> kinds = {
        {"task:t1", "task.changed", {{"task_id", "t1"}, {"project_id", "p1"}}},
        {"project:p1", "project.changed", {{"project_id", "p1"}}},
        {"org:" + org, "chat.message", {{"room", "general"}}},
        {"org:" + org, "purchase.changed", {{"purchase_id", "u7"}, {"project_id", "p1"}}},
    };
    std::vector<Published> published;
    QTimer publisher;
    QObject::connect(&publisher, &QTimer::timeout, [&] {
        const Kind &k = kinds[published.size() % kinds.size()];
        QJsonObject data = k.data;
        const int seq = int(published.size());
        data["seq"] = seq;
        Published p{SyncHub::keysFor(LiveEvent{k.type, data}), {}, seq};
        for (const QString &key : p.keys + QStringList{"all"}) p.before[key] = ticks.value(key);
        published.push_back(p);
        server.publish(k.topic, k.type, data);
    });
    int drops = 0;
    QTimer dropper;
    QObject::connect(&dropper, &QTimer::timeout, [&] {
        if (live.isConnected()) // a drop that finds the client still reconnecting proves nothing
            ++drops;
        server.dropAll();
    });
    publisher.start(45);
    dropper.start(2000);
    ASSERT_TRUE(waitUntil([&] { return drops >= wantedDrops; }, std::chrono::seconds(wantedDrops * 6)));
    const auto holdsEveryTopic = [&] {
        return live.isConnected() &&
               std::all_of(wanted.begin(), wanted.end(), [&](const QString &t) { return server.holds(t); });
    };
    // Events on the last socket too: a run of them published once it holds every topic.
    ASSERT_TRUE(waitUntil(holdsEveryTopic, 20s));
    const int lastSocketFrom = int(published.size());
    const auto deliveredSince = [&] {
        return std::count_if(delivered.begin(), delivered.end(), [&](int seq) { return seq >= lastSocketFrom; });
    };
    ASSERT_TRUE(waitUntil([&] { return deliveredSince() >= 10; }, 20s));
    publisher.stop();
    dropper.stop();

    // Settled: connected, every topic held by the server, the last window flushed.
    ASSERT_TRUE(waitUntil([&] { return holdsEveryTopic() && hub.pendingKeys().isEmpty(); }, 20s));
    // Frames keep their order on a socket: once a mark sent now is heard, every
    // frame before it has been counted.
    server.publish("task:t1", "soak.mark", {});
    ASSERT_TRUE(waitUntil([&] { return marked && hub.pendingKeys().isEmpty(); }, 20s));
    ASSERT_TRUE(hub.pendingKeys().isEmpty());

    int viaResync = 0, missed = 0;
    for (const Published &p : published) {
        const bool refreshedByAll = ticks.value("all") > p.before.value("all");
        bool ok = true;
        for (const QString &key : p.keys) ok = ok && (ticks.value(key) > p.before.value(key) || refreshedByAll);
        if (!ok)
            ++missed;
        else if (!delivered.contains(p.seq))
            ++viaResync;
    }
    std::printf("[ soak ] %s: %d drops survived; %zu events published, %lld delivered, %d lost and covered by "
                "the %d resyncs, %d not refreshed\n",
                name, drops, published.size(), qlonglong(delivered.size()), viaResync, resyncs, missed);
    std::fflush(stdout);
    EXPECT_GE(resyncs, drops);
    EXPECT_EQ(missed, 0);
    EXPECT_GT(delivered.size(), qsizetype(published.size() / 2));
    EXPECT_EQ(live.topics(), wanted);
}

} // namespace

TEST(LiveSoakTest, StandinDropsEveryTwoSeconds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StandinOptions o;
    o.dataDir = dir.path();
    o.passwordCost = PasswordCost::lowest();
    StandinServer server(o);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const QString user = server.createUser("soak@example.com", "soak-pass-1", "Soak", "Tester", "Engineer");
    const QString org = server.createOrg("Soak Works", user);
    const TokenPair tokens = server.signIn(user);
    // Project and task topics follow the areas' own rules; here any id may be watched.
    server.addTopicRule("project", [](Database &, const QString &, const QString &) { return true; });
    server.addTopicRule("task", [](Database &, const QString &, const QString &) { return true; });

    auto creds = std::make_shared<FakeCredentials>();
    creds->url = server.baseUrl().toString();
    creds->accessToken = tokens.access;
    creds->refreshToken = tokens.refresh;
    SoakServer s{
        [&](const QString &topic, const QString &type, const QJsonObject &data) {
            server.live().publish(topic, type, data.toVariantMap());
        },
        [&] { server.faults().dropLive(); },
        [&](const QString &topic) { return server.live().isSubscribed(user, topic); },
    };
    soak("stand-in", s, creds, org, 15); // about 30 s
}

// The same against the small test server, which also checks that the client
// re-sends every topic (it keeps no subscription across sockets).
TEST(LiveSoakTest, SmallServerDropsEveryTwoSeconds) {
    FakeLive server;
    auto creds = std::make_shared<FakeCredentials>();
    creds->url = server.server();
    SoakServer s{
        [&](const QString &topic, const QString &type, const QJsonObject &data) { server.publish(topic, type, data); },
        [&] { server.dropAll(); },
        [&](const QString &topic) { return server.lastReady() && server.last().topics.contains(topic); },
    };
    soak("small server", s, creds, "o1", 5);
}

// A server that says "ready" and drops at once, for the scaled length of 30 s
// (every time a twentieth): the client climbs the delay ladder instead of
// starting it over at each "ready", and its resyncs come at most once per spacing.
TEST(LiveFlapTest, ReadyThenDropClimbsTheLadder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StandinOptions o;
    o.dataDir = dir.path();
    o.passwordCost = PasswordCost::lowest();
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    const QString user = server.createUser("flap@example.com", "flap-pass-1", "Flap", "Tester");
    const TokenPair tokens = server.signIn(user);
    server.faults().dropLiveAfterReady(5);

    auto creds = std::make_shared<FakeCredentials>();
    creds->url = server.baseUrl().toString();
    creds->accessToken = tokens.access;
    creds->refreshToken = tokens.refresh;
    RealtimeSettings s;
    s.retryDelays = {50ms, 100ms, 200ms, 400ms, 750ms};
    s.heartbeat = 1250ms;
    s.resyncSpacing = 750ms;
    Realtime live(creds, s);
    int readies = 0, resyncs = 0;
    QObject::connect(&live, &Realtime::connectedChanged, [&](bool up) { readies += up ? 1 : 0; });
    QObject::connect(&live, &Realtime::event, [&](const LiveEvent &e) { resyncs += e.type == u"resync" ? 1 : 0; });
    live.start();
    QTest::qWait(1500); // the scaled run whose sockets are counted
    std::printf("[ flap ] %d sockets made ready, %d resyncs in the scaled 30 s\n", readies, resyncs);
    // 0, 1, 3, 7, 15 and 30 s into the ladder: six sockets; at a reset each second, about twenty.
    EXPECT_GE(readies, 4);
    EXPECT_LE(readies, 7);
    EXPECT_GE(resyncs, 1);
    EXPECT_LE(resyncs, 3);

    // A server that keeps the socket: the ladder starts over once it stayed up.
    server.faults().dropLiveAfterReady(0);
    ASSERT_TRUE(waitUntil([&] { return live.isConnected(); }, 5s));
}
