// 1,000 GETs of a small JSON answer over loopback: Api::get beside a bare
// QNetworkAccessManager doing the same calls. The stand-in runs on a thread of its
// own, so the CPU column is the client's main thread alone; the ratio of the two
// CPU times is the client's own cost per call. Run for paired, alternating figures:
//   taskset -c 6,7 build/bench/api/bench_api --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "core/api.h"
#include "core/token_store.h"
#include "../support/ratio_reporter.h"
#include "../support/standin_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

constexpr int kCalls = 1000;
QString serverUrl;
QString token;

// One after another from one coroutine: no event loop of the harness per call.
QCoro::Task<bool> apiCalls(Api &api) {
    bool ok = true;
    for (int i = 0; i < kCalls; ++i) {
        auto call = api.get(QStringLiteral("/bench-ping/"));
        const QJsonValue v = co_await std::move(call);
        ok = ok && v.isObject();
        benchmark::DoNotOptimize(v);
    }
    co_return ok;
}

void ApiGet(benchmark::State &state) {
    Api api(serverUrl, std::make_shared<MemoryTokenStore>());
    QCoro::waitFor(api.setTokens(token, "unused-refresh"));
    for (auto _ : state)
        if (!QCoro::waitFor(apiCalls(api))) state.SkipWithError("unexpected answer");
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// The same, each call sent from the end of the one before, in one event loop.
void BareNetworkManager(benchmark::State &state) {
    QNetworkAccessManager network;
    const QUrl url(serverUrl + "/api/v1/bench-ping/");
    const QByteArray bearer = "Bearer " + token.toUtf8();
    for (auto _ : state) {
        QEventLoop loop;
        int left = kCalls;
        bool ok = true;
        std::function<void()> next = [&] {
            QNetworkRequest request(url);
            request.setRawHeader("Authorization", bearer);
            QNetworkReply *reply = network.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
                const QJsonValue v = QJsonDocument::fromJson(reply->readAll()).object();
                ok = ok && v.isObject();
                benchmark::DoNotOptimize(v);
                reply->deleteLater();
                if (--left > 0)
                    next();
                else
                    loop.quit();
            });
        };
        next();
        loop.exec();
        if (!ok) state.SkipWithError("unexpected answer");
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(ApiGet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BareNetworkManager)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    StandinOptions options;
    options.dataDir = dir.path();
    options.passwordCost = PasswordCost::lowest();
    StandinThread standin(options);
    QString error;
    if (!standin.start(&error)) {
        fprintf(stderr, "stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    token = standin.run([](StandinServer &s) {
        s.router().add("GET", "/bench-ping/", [](RequestContext &ctx) {
            return jsonReply(QJsonObject{{"ok", true}, {"user", ctx.me().id}});
        });
        const QString user = s.createUser("bench@example.com", "a-long-password", "Bench", "Mark");
        return s.signIn(user).access;
    });
    serverUrl = standin.baseUrl().toString();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"ApiGet", "BareNetworkManager", 1.2, true}, {"ApiGet", "BareNetworkManager", 0, false}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
