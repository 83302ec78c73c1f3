// 1,000 GETs of a small JSON answer over loopback against the in-process
// stand-in: Api::get beside a bare QNetworkAccessManager doing the same calls.
#include "core/api.h"
#include "core/token_store.h"
#include "standin.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCalls = 1000;
StandinServer *server = nullptr;
QString token;

void ApiGet(benchmark::State &state) {
    Api api(server->baseUrl().toString(), std::make_shared<MemoryTokenStore>());
    QCoro::waitFor(api.setTokens(token, "unused-refresh"));
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const QJsonValue v = QCoro::waitFor(api.get("/bench-ping/"));
            if (!v.isObject()) state.SkipWithError("unexpected answer");
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BareNetworkManager(benchmark::State &state) {
    QNetworkAccessManager network;
    const QUrl url(server->baseUrl().toString() + "/api/v1/bench-ping/");
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            QNetworkRequest request(url);
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            QNetworkReply *reply = network.get(request);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            const QJsonValue v = QJsonDocument::fromJson(reply->readAll()).object();
            if (!v.isObject()) state.SkipWithError("unexpected answer");
            benchmark::DoNotOptimize(v);
            reply->deleteLater();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

BENCHMARK(ApiGet)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BareNetworkManager)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    StandinOptions options;
    options.dataDir = dir.path();
    options.passwordIterations = 1000;
    StandinServer standin(options);
    QString error;
    if (!standin.start(&error)) {
        fprintf(stderr, "stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    standin.router().add("GET", "/bench-ping/", [](RequestContext &ctx) {
        return jsonReply(QJsonObject{{"ok", true}, {"user", ctx.me().id}});
    });
    const QString user = standin.createUser("bench@example.com", "a-long-password", "Bench", "Mark");
    token = standin.signIn(user).access;
    server = &standin;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
