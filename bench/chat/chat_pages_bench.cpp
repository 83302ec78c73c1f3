// What one page of older messages costs the chat pane as the room grows: a
// company room of 630 messages opened at its newest 30, then paged back 20
// times. Only the pane's share is timed: from the room's new state to the list
// laid out again (the items made and put in place, the layout settled), not
// the request. Then one live message is added to the 600-message pane.
// Printed at the end: page 20 over page 1 (goal at most 1.5) and the live
// message over a page (goal below 1), medians over the runs.
#include "../support/event_loop.h"
#include "core/api.h"
#include "core/container.h"
#include "core/live_event.h"
#include "core/observable.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "data/chat_controller.h"
#include "data/reader.h"
#include "screens/chat/chat_pane.h"
#include "standin.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kPages = 20;
constexpr int kMessages = 30 * (kPages + 1);

struct Setup {
    StandinServer *server = nullptr;
    Container *container = nullptr;
    QString org, author;
};
Setup setup;

// Per run: the time of each page's insertion and of the live message, in ms.
std::vector<std::vector<double>> pageRuns;
std::vector<double> liveRuns;

// Everything the pane left for later that decides its layout. A widget put
// into a shown layout is itself shown by a queued call (polish, its own
// layout), so those calls count too; painting does not.
void settleLayout(QWidget *window) {
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    window->layout()->activate();
}

QCoro::Task<void> runOlder(std::shared_ptr<ChatController> chat) {
    try {
        auto older = chat->older();
        co_await std::move(older);
    } catch (...) {}
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ChatPagesBack(benchmark::State &state) {
    Container &c = *setup.container;
    for (auto _ : state) {
        auto chat = chatProvider(c, QStringLiteral("org"));
        spinUntil([&] { return !chat->state().loading; });
        if (chat->state().messages.size() != 30) {
            state.SkipWithError("the first page did not load");
            return;
        }
        // Connected before the pane (its clock starts) and after it (it stops),
        // so that the pane's own reaction lies between.
        QElapsedTimer clock;
        double lastMs = 0;
        QWidget window;
        QObject::connect(chat.get(), &ChatController::changed, &window, [&] { clock.start(); });
        auto *pane = new ChatPane(c, QStringLiteral("org"), QStringLiteral("Company"), 300);
        QObject::connect(chat.get(), &ChatController::changed, &window, [&] {
            settleLayout(&window);
            lastMs = double(clock.nsecsElapsed()) / 1e6;
        });
        auto *lay = new QVBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(pane);
        window.resize(390, 844);
        window.show();
        settleLayout(&window);

        std::vector<double> pages;
        for (int page = 1; page <= kPages; ++page) {
            const qsizetype before = chat->state().messages.size();
            lastMs = -1;
            auto run = runOlder(chat);
            spinUntil([&] { return chat->state().messages.size() > before && lastMs >= 0; });
            pages.push_back(lastMs);
        }
        if (pane->items().size() != kMessages) {
            state.SkipWithError("the pane does not hold every message");
            return;
        }
        // One live message at the end of the full pane.
        QJsonObject message{{"id", newId()},
                            {"org", setup.org},
                            {"author", QJsonObject{{"id", setup.author}, {"full_name", "Ravi Kumar"}}},
                            {"body", "A live one"},
                            {"is_deleted", false},
                            {"created_at", isoTime(setup.server->now())}};
        lastMs = -1;
        emit c.liveEventsProvider().event(
            LiveEvent{QStringLiteral("chat.message"), QJsonObject{{"org_id", setup.org}, {"message", message}}});
        spinUntil([&] { return lastMs >= 0; });
        liveRuns.push_back(lastMs);
        pageRuns.push_back(pages);

        double total = 0;
        for (double ms : pages) total += ms;
        state.SetIterationTime(total / 1e3);
        delete pane;
        chat.reset();
        // The controller goes one turn after its last handle; the next run starts afresh.
        spinUntil([&] { return !chatControllerAlive(c, QStringLiteral("org")); });
        setup.server->db().run("DELETE FROM chat_messages WHERE body = 'A live one'");
    }
    std::vector<double> first, last;
    for (const auto &run : pageRuns) {
        first.push_back(run.front());
        last.push_back(run.back());
    }
    state.counters["page1_ms"] = median(first);
    state.counters["page20_ms"] = median(last);
    state.counters["live_ms"] = median(liveRuns);
}
BENCHMARK(ChatPagesBack)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    const QString ana = standin.createUser("ana@example.com", "a-long-password", "Ana", "Rao");
    const QString ravi = standin.createUser("ravi@example.com", "a-long-password", "Ravi", "Kumar");
    const QString org = standin.createOrg("Acme Works", ana);
    standin.addMember(org, ravi);
    // Twenty minutes apart, so the pages cross days and carry day headers.
    const QDateTime start = standin.now().addSecs(-60 * 20 * kMessages);
    standin.db().transaction([&] {
        for (int i = 0; i < kMessages; ++i)
            standin.db().run(
                "INSERT INTO chat_messages (id, org_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)",
                {newId(), org, i % 3 ? ravi : ana,
                 QStringLiteral("Message %1 about the site, the drawings and what comes next").arg(i),
                 isoTime(start.addSecs(60 * 20 * i))});
    });

    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", standin.baseUrl().toString());
    Container container(ContainerDeps{prefs, std::make_shared<MemoryTokenStore>()});
    const TokenPair tokens = standin.signIn(ana);
    QCoro::waitFor(container.apiProvider().setTokens(tokens.access, tokens.refresh));
    Observable<QString> orgId;
    orgId.set(org);
    ReaderRegistry::of(container).setOrgId(&orgId);
    standin.faults().setRecording(false);
    setup = Setup{&standin, &container, org, ravi};

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::vector<double> first, last;
    for (const auto &run : pageRuns) {
        first.push_back(run.front());
        last.push_back(run.back());
    }
    if (!pageRuns.empty()) {
        std::vector<double> all;
        for (const auto &run : pageRuns) all.insert(all.end(), run.begin(), run.end());
        printf("each page (median ms):");
        for (int p = 0; p < kPages; ++p) {
            std::vector<double> at;
            for (const auto &run : pageRuns) at.push_back(run[p]);
            printf(" %.2f", median(at));
        }
        printf("\npage 20 / page 1: %.2f (goal at most 1.50)\n", median(last) / median(first));
        printf("live message / page: %.2f (goal below 1)\n", median(liveRuns) / median(all));
    }
    return 0;
}
