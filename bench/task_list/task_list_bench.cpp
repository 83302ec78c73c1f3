// What the task list costs over 100 and over 1,000 tasks, laid out at 1280 x 800
// and painted once (grab), beside a plain widget holding the same texts as label
// pairs, in the same run. The tasks are a fixture: the demo company's list as the
// stand-in answers it, repeated with fresh ids and titles, and served for the
// list's path, so the reader parses a real answer.
//   List/N        the screen over a reader that already holds the list
//   Plain/N       the same titles and lines as plain label pairs
//   FirstBuild/N  a new reader: the fetch, the reading and the screen
//   OneTick/N     one task changed, one "tasks" tick: the fetch again and the update
// Taking the windows down is left out of the times. At the end the ratios are
// printed with their goals (of the medians when the runs are repeated).
#include "../support/event_loop.h"
#include "core/api.h"
#include "core/container.h"
#include "core/observable.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "data/readers.h"
#include "screens/task/task_list_screen.h"
#include "standin.h"
#include "ui/kit/loaded.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

struct Setup {
    StandinServer *server = nullptr;
    Container *container = nullptr;
    QJsonArray demoCards;
    std::map<int, QJsonArray> cards; // by count
    int served = 0; // grows with every changed answer
};
Setup setup;
std::map<std::string, double> meanMs, medianMs;

void settleEvents() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Runs every layout still asked for, so that neither side paints before it is laid out.
void forceLayouts() { QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }

QJsonArray fixtureCards(int count) {
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        QJsonObject card = setup.demoCards.at(i % setup.demoCards.size()).toObject();
        card.insert("id", QStringLiteral("bench-task-%1").arg(i));
        card.insert("number", i + 1);
        card.insert("title", card.value("title").toString() + QStringLiteral(" (%1)").arg(i + 1));
        out.append(card);
    }
    return out;
}

QString pathFor(int count, int variant) {
    return QStringLiteral("/projects/bench-%1-%2/tasks/").arg(count).arg(variant);
}

// Serves the fixture for a path from now on.
void serve(const QString &path, const QJsonArray &cards, int times = 1000000) {
    const QJsonObject page{
        {"count", cards.size()}, {"next", QJsonValue()}, {"previous", QJsonValue()}, {"results", cards}};
    setup.server->faults().answerLate("GET", path, 0, 200, QJsonDocument(page).toJson(QJsonDocument::Compact), times);
}

struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<TaskListScreen> screen;
};

std::unique_ptr<Window> showList(const QString &path) {
    auto w = std::make_unique<Window>();
    presentations::setDurationScale(w->window.get(), 0);
    auto *lay = new QVBoxLayout(w->window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    w->screen = new TaskListScreen(*setup.container, QStringLiteral("Bench"), path + "?state=open");
    lay->addWidget(w->screen);
    w->window->resize(1280, 800);
    w->window->show();
    spinUntil([&] { return w->screen->loaded()->showing() == Loaded::Showing::data; });
    lay->activate();
    forceLayouts();
    return w;
}

void List(benchmark::State &state) {
    const int n = int(state.range(0));
    const QString path = pathFor(n, 0);
    serve(path, setup.cards[n]);
    auto held = taskListProvider(*setup.container, path + "?state=open");
    spinUntil([&] { return held->hasValue() && !held->running(); });
    for (auto _ : state) {
        auto w = showList(path);
        QPixmap shot = w->window->grab();
        benchmark::DoNotOptimize(shot);
        state.PauseTiming();
        w.reset();
        settleEvents();
        state.ResumeTiming();
    }
}

void Plain(benchmark::State &state) {
    const int n = int(state.range(0));
    const QJsonArray &cards = setup.cards[n];
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        presentations::setDurationScale(window.get(), 0);
        auto *outer = new QVBoxLayout(window.get());
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto *inner = new QWidget;
        auto *col = new QVBoxLayout(inner);
        for (const QJsonValue &v : cards) {
            const QJsonObject c = v.toObject();
            col->addWidget(new QLabel(c.value("title").toString()));
            col->addWidget(new QLabel(c.value("project").toObject().value("name").toString()));
        }
        scroll->setWidget(inner);
        outer->addWidget(scroll);
        window->resize(1280, 800);
        window->show();
        outer->activate();
        forceLayouts();
        QPixmap shot = window->grab();
        benchmark::DoNotOptimize(shot);
        state.PauseTiming();
        window.reset();
        settleEvents();
        state.ResumeTiming();
    }
}

void FirstBuild(benchmark::State &state) {
    const int n = int(state.range(0));
    int variant = 100;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = pathFor(n, ++variant);
        serve(path, setup.cards[n], 1);
        state.ResumeTiming();
        auto w = showList(path);
        QPixmap shot = w->window->grab();
        benchmark::DoNotOptimize(shot);
        state.PauseTiming();
        w.reset();
        settleEvents();
        state.ResumeTiming();
    }
}

void OneTick(benchmark::State &state) {
    const int n = int(state.range(0));
    const QString path = pathFor(n, 1);
    serve(path, setup.cards[n], 1);
    auto w = showList(path);
    auto reader = taskListProvider(*setup.container, path + "?state=open");
    for (auto _ : state) {
        state.PauseTiming();
        // One task changes its title; the list is served again with it.
        QJsonArray cards = setup.cards[n];
        QJsonObject first = cards.at(n / 2).toObject();
        first.insert("title", QStringLiteral("Changed %1").arg(++setup.served));
        cards.replace(n / 2, first);
        setup.server->faults().clear();
        serve(path, cards, 1);
        const quint64 before = reader->version();
        state.ResumeTiming();
        // Counted as the user's own change, which runs at once: the pace that
        // holds back outside news is not what this measures.
        setup.container->changeTicks().increment({QStringLiteral("tasks")}, true);
        spinUntil([&] { return reader->version() != before && !reader->running(); });
        settleEvents();
        forceLayouts();
        QPixmap shot = w->window->grab();
        benchmark::DoNotOptimize(shot);
    }
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // With repetitions the median stands for the case; else the one run.
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medianMs[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                meanMs[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(List)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Plain)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FirstBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(OneTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

double timeOf(const std::string &name) {
    if (const auto m = medianMs.find(name); m != medianMs.end()) return m->second;
    const auto x = meanMs.find(name);
    return x == meanMs.end() ? 0 : x->second;
}

double ratio(const std::string &a, const std::string &b) {
    const double x = timeOf(a), y = timeOf(b);
    return y <= 0 ? 0 : x / y;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadFonts();
    installPlainTextGuard();
    applyZdTheme(false);

    QTemporaryDir dir;
    StandinOptions options;
    options.dataDir = dir.path();
    options.passwordCost = PasswordCost::lowest();
    StandinServer standin(options);
    QString error;
    if (!standin.start(&error)) {
        fprintf(stderr, "stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    seedDemo(standin, "bench-password-1");
    Database &db = standin.db();
    const QString owner = db.scalar("SELECT id FROM users WHERE email = 'owner@demo.zandrel.test'").toString();
    const QString orgId =
        db.scalar("SELECT org_id FROM memberships WHERE user_id = ? AND role = 'owner'", {owner}).toString();
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", standin.baseUrl().toString());
    Container container(ContainerDeps{prefs, std::make_shared<MemoryTokenStore>()});
    const TokenPair tokens = standin.signIn(owner);
    QCoro::waitFor(container.apiProvider().setTokens(tokens.access, tokens.refresh));
    Observable<QString> org;
    org.set(orgId);
    ReaderRegistry::of(container).setOrgId(&org);
    setup.server = &standin;
    setup.container = &container;

    const QJsonValue answer = QCoro::waitFor(container.apiProvider().get("/orgs/" + orgId + "/tasks/?page_size=100"));
    setup.demoCards = answer.toObject().value("results").toArray();
    if (setup.demoCards.isEmpty()) {
        fprintf(stderr, "the demo company has no tasks\n");
        return 1;
    }
    setup.server->faults().setRecording(false);
    for (int n : {100, 1000}) setup.cards[n] = fixtureCards(n);

    benchmark::Initialize(&argc, argv);
    Recorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (int n : {100, 1000})
        printf("list / plain at %d: %.2f (goal at most 2)\n", n,
               ratio("List/" + std::to_string(n), "Plain/" + std::to_string(n)));
    printf("list 1000 / list 100: %.2f (goal at most 11)\n", ratio("List/1000", "List/100"));
    for (int n : {100, 1000})
        printf("one tick / first build at %d: %.2f (goal at most 1)\n", n,
               ratio("OneTick/" + std::to_string(n), "FirstBuild/" + std::to_string(n)));
    return 0;
}
