// Twenty watched readers of different kinds over the demo company, refreshed by one
// counted "all", beside the same twenty GETs sent through a bare QNetworkAccessManager
// (and through Api) in the same run. All sides send their requests together and wait for the last answer; the
// readers' side adds scheduling, the topic leases and reading the answers into records.
// The refresh hub's 80 ms gathering window and the readers' pace (live news runs a
// reader at most once a second) are left out: they are deliberate waits, not the
// readers' cost. The stand-in runs on a thread of its own, so the CPU column is
// the client's main thread alone. Paired, alternating figures:
//   taskset -c 6,7 build/bench/readers/bench_readers --benchmark_repetitions=10 \
//       --benchmark_enable_random_interleaving=true
#include "core/api.h"
#include "core/container.h"
#include "core/observable.h"
#include "core/prefs.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/readers.h"
#include "../support/ratio_reporter.h"
#include "../support/standin_thread.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

struct Setup {
    Container *container = nullptr;
    std::vector<std::shared_ptr<ReaderBase>> readers;
    QStringList paths; // what the readers asked for, relative to /api/v1, query included
};
Setup setup;

bool settled() {
    for (const auto &r : setup.readers)
        if (r->running() || !r->hasValue()) return false;
    return true;
}

void spinUntil(const std::function<bool()> &done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void ReadersRefresh(benchmark::State &state) {
    std::vector<quint64> before(setup.readers.size());
    for (auto _ : state) {
        for (size_t i = 0; i < setup.readers.size(); ++i) before[i] = setup.readers[i]->version();
        setup.container->changeTicks().increment({"all"});
        spinUntil([&] {
            for (size_t i = 0; i < setup.readers.size(); ++i) {
                const auto &r = setup.readers[i];
                if (r->running() || (r->version() == before[i] && !r->error())) return false;
            }
            return true;
        });
        for (const auto &r : setup.readers)
            if (r->error()) state.SkipWithError("a reader failed");
    }
}

QCoro::Task<void> fetchOne(Api &api, QString path, int *done, bool *failed) {
    try {
        auto call = api.get(std::move(path));
        const QJsonValue v = co_await call;
        benchmark::DoNotOptimize(v);
    } catch (...) {
        *failed = true;
    }
    ++*done;
}

// The same twenty GETs through Api: what the readers add above the REST client.
void ApiGets(benchmark::State &state) {
    Api &api = setup.container->apiProvider();
    for (auto _ : state) {
        int done = 0;
        bool failed = false;
        std::vector<QCoro::Task<void>> calls;
        calls.reserve(setup.paths.size());
        for (const QString &p : setup.paths) calls.push_back(fetchOne(api, p, &done, &failed));
        spinUntil([&] { return done == int(setup.paths.size()); });
        if (failed) state.SkipWithError("a GET failed");
    }
}

// The floor: the twenty GETs through a bare QNetworkAccessManager, each answer parsed.
void BareGets(benchmark::State &state) {
    QNetworkAccessManager network;
    const QByteArray bearer = "Bearer " + setup.container->apiProvider().access().value_or(QString()).toUtf8();
    const QString base = setup.container->apiProvider().server() + QStringLiteral("/api/v1");
    QList<QUrl> urls;
    for (const QString &p : setup.paths) urls.append(QUrl(base + p));
    for (auto _ : state) {
        int done = 0;
        bool failed = false;
        for (const QUrl &url : urls) {
            QNetworkRequest request(url);
            request.setRawHeader("Authorization", bearer);
            QNetworkReply *reply = network.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &done, &failed] {
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
                if (status != 200 || doc.isNull()) failed = true;
                benchmark::DoNotOptimize(doc);
                reply->deleteLater();
                ++done;
            });
        }
        spinUntil([&] { return done == int(urls.size()); });
        if (failed) state.SkipWithError("a GET failed");
    }
}

BENCHMARK(ReadersRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(ApiGets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BareGets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
    struct Ids {
        QString orgId, project, task;
        TokenPair tokens;
    };
    const Ids ids = standin.run([](StandinServer &s) {
        seedDemo(s, "bench-password-1");
        Database &db = s.db();
        Ids out;
        const QString owner = db.scalar("SELECT id FROM users WHERE email = 'owner@demo.zandrel.test'").toString();
        out.orgId = db.scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'").toString();
        out.project = db.scalar("SELECT id FROM projects WHERE name = 'Sharma residence'").toString();
        out.task =
            db.scalar("SELECT id FROM tasks WHERE title = 'Photograph the mood board for the client'").toString();
        out.tokens = s.signIn(owner);
        return out;
    });
    const QString &orgId = ids.orgId, &project = ids.project, &task = ids.task;

    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", standin.baseUrl().toString());
    Container container(ContainerDeps{prefs, std::make_shared<MemoryTokenStore>()});
    const TokenPair &tokens = ids.tokens;
    QCoro::waitFor(container.apiProvider().setTokens(tokens.access, tokens.refresh));
    Observable<QString> org;
    org.set(orgId);
    ReaderRegistry::of(container).setOrgId(&org);
    ReaderRegistry::of(container).setPace({ReaderRegistry::of(container).pace().now, 0});

    Container &c = container;
    setup.container = &container;
    setup.readers = {
        projectsProvider(c, "active"),
        projectProvider(c, project),
        projectOverviewProvider(c, project),
        stepsProvider(c, project),
        planEventsProvider(c, project),
        materialsProvider(c, project),
        meetingsProvider(c, project),
        financeProvider(c, project),
        stepTemplateProvider(c),
        taskProvider(c, task),
        taskCommentsProvider(c, task),
        taskEventsProvider(c, task),
        taskListProvider(c, "/projects/" + project + "/tasks/?state=open"),
        myWorkProvider(c),
        overviewProvider(c),
        purchasesProvider(c, PurchaseList::everyone),
        quotationsProvider(c, QuotationList::open),
        expensesProvider(c, ExpenseList{}),
        financeListProvider(c),
        myStatsProvider(c, "three_months"),
    };
    // A reader sends its first request when it is made: those go by first, so
    // that the log holds one refresh of each.
    spinUntil(settled);
    standin.run([](StandinServer &s) { s.faults().clearLog(); });
    std::vector<quint64> firstRun;
    for (const auto &r : setup.readers) {
        firstRun.push_back(r->version());
        r->invalidate();
    }
    spinUntil([&] {
        for (size_t i = 0; i < setup.readers.size(); ++i) {
            const auto &r = setup.readers[i];
            if (r->running() || (r->version() == firstRun[i] && !r->error())) return false;
        }
        return true;
    });
    for (const auto &r : setup.readers)
        if (r->error()) {
            fprintf(stderr, "a reader failed on its first run\n");
            return 1;
        }
    // The same requests, as the readers sent them.
    const auto logged = standin.run([](StandinServer &s) {
        const auto log = s.faults().log();
        s.faults().setRecording(false);
        return log;
    });
    for (const LoggedRequest &req : logged) {
        if (req.method != "GET" || !req.path.startsWith("/api/v1/")) continue;
        const QString rel = req.path.mid(QStringLiteral("/api/v1").size());
        setup.paths.append(req.query.isEmpty() ? rel : rel + "?" + req.query);
    }
    if (setup.paths.size() != qsizetype(setup.readers.size())) {
        fprintf(stderr, "expected %zu GETs, the readers sent %lld\n", setup.readers.size(),
                (long long)setup.paths.size());
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"ReadersRefresh", "BareGets", 1.3, true},
                            {"ApiGets", "BareGets", 0, true},
                            {"ReadersRefresh", "BareGets", 0, false}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    setup.readers.clear();
    return 0;
}
