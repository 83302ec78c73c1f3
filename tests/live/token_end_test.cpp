// Short-lived access tokens against the stand-in: every token ends while the
// channel is up (4401), so the client renews and comes back every few seconds.
// Two minutes run at ten times the speed: the server's clock runs ahead ten
// times as fast and the client's delays are a tenth of the real ones.
#include "core/api.h"
#include "core/live_api.h"
#include "core/realtime.h"
#include "core/token_store.h"
#include "standin.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>

using testing_support::await;
using testing_support::waitUntil;
using namespace std::chrono_literals;

TEST(LiveTokenEndTest, FiveSecondTokensKeepTheChannelUpAndEventsComing) {
    constexpr int kSpeed = 10;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StandinOptions o;
    o.dataDir = dir.path();
    o.passwordCost = PasswordCost::lowest();
    o.accessTtlSeconds = 5;
    StandinServer server(o);
    ASSERT_TRUE(server.start());
    const QString user = server.createUser("short@example.com", "short-pass-1", "Short", "Token");
    const QString org = server.createOrg("Short Works", user);
    const TokenPair tokens = server.signIn(user);

    auto store = std::make_shared<MemoryTokenStore>();
    store->access = tokens.access;
    store->refresh = tokens.refresh;
    Api api(server.baseUrl().toString(), store);
    await(api.load());
    RealtimeSettings s; // the real settings, a tenth as long
    s.heartbeat = 2500ms;
    s.retryDelays = {100ms, 200ms, 400ms, 800ms, 1500ms};
    s.readyTimeout = 1000ms;
    s.resyncSpacing = 1500ms;
    s.tokenEndAfter = 100ms;
    Realtime live(std::make_shared<ApiLiveCredentials>(&api), s);
    api.onTokens = [&live](const QString &token) { live.reauth(token); };
    live.subscribe("org:" + org);

    QElapsedTimer clock;
    clock.start();
    qint64 upSince = -1, upFor = 0, downSince = -1, longestDown = 0;
    int downs = 0;
    QObject::connect(&live, &Realtime::connectedChanged, [&](bool up) {
        if (up) {
            upSince = clock.elapsed();
            if (downSince >= 0) longestDown = std::max(longestDown, upSince - downSince);
            downSince = -1;
        } else if (upSince >= 0) {
            downSince = clock.elapsed();
            upFor += clock.elapsed() - upSince;
            upSince = -1;
            ++downs;
        }
    });
    std::vector<qint64> published, delivered, resyncs;
    QObject::connect(&live, &Realtime::event, [&](const LiveEvent &e) {
        if (e.type == u"resync") {
            resyncs.push_back(clock.elapsed());
        } else if (e.type == u"task.changed") {
            const int seq = e.data.value("seq").toInt();
            if (seq >= 0 && size_t(seq) < delivered.size() && delivered[seq] < 0) delivered[seq] = clock.elapsed();
        }
    });

    // The server's time runs ahead: each 20 ms adds 200.
    QTimer ahead;
    QObject::connect(&ahead, &QTimer::timeout, [&] { server.setClock(server.now().addMSecs(20 * (kSpeed - 1))); });
    ahead.start(20);
    live.start();
    ASSERT_TRUE(waitUntil([&] { return live.isConnected() && server.live().isSubscribed(user, "org:" + org); }));
    const qint64 from = clock.elapsed();
    if (upSince >= 0) upSince = from;

    // Another person's change every 2.3 simulated seconds, at every phase of a token's life.
    QTimer publisher;
    QObject::connect(&publisher, &QTimer::timeout, [&] {
        const int seq = int(published.size());
        published.push_back(clock.elapsed());
        delivered.push_back(-1);
        server.live().publish("org:" + org, "task.changed", {{"task_id", "t1"}, {"seq", seq}});
    });
    publisher.start(230);
    const qint64 runFor = 120'000 / kSpeed;
    waitUntil([] { return false; }, std::chrono::milliseconds(runFor)); // the run itself is what is measured
    publisher.stop();
    const qint64 to = clock.elapsed();
    if (upSince >= 0) upFor += to - std::max(upSince, from);
    if (downSince >= 0) longestDown = std::max(longestDown, to - downSince);
    const int downsInRun = downs;
    // The last events get the few seconds the others had.
    waitUntil([] { return false; }, std::chrono::milliseconds(3000 / kSpeed));
    const qint64 end = clock.elapsed();

    // An event reaches the client when it is heard, or when a resync after it
    // makes every reader read again.
    qint64 worst = 0;
    int heard = 0;
    for (size_t i = 0; i < published.size(); ++i) {
        qint64 reached = delivered[i];
        if (reached >= 0) ++heard;
        const auto r = std::lower_bound(resyncs.begin(), resyncs.end(), published[i]);
        if (r != resyncs.end() && (reached < 0 || *r < reached)) reached = *r;
        worst = std::max(worst, (reached < 0 ? end : reached) - published[i]);
    }
    const double upShare = double(upFor) / double(to - from);
    std::printf("[ token end ] %d token ends in %lld simulated s; up %.1f%%, down %lld simulated ms at most; %d of "
                "%zu events heard, the latest reached in %lld simulated ms\n",
                downsInRun, qlonglong((to - from) * kSpeed / 1000), upShare * 100, qlonglong(longestDown * kSpeed),
                heard, published.size(), qlonglong(worst * kSpeed));
    std::fflush(stdout);
    EXPECT_GE(downsInRun, 12); // the tokens did end: about one each five simulated seconds
    // Each gap is a renewal and a socket, some ms that the scaling makes ten
    // times as long; sanitizers and a busy machine make them longer still. None
    // lasts the 4 s after which the window shows the connection lost.
    EXPECT_LT(longestDown * kSpeed, 4000);
    EXPECT_GE(upShare, 0.75);
    EXPECT_LE(worst * kSpeed, 5000); // within a few seconds, whenever it happened
    EXPECT_TRUE(live.isConnected() || waitUntil([&] { return live.isConnected(); }, 1s));
}
