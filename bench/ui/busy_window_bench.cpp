// What a window costs while the "Sign in" button waits with its spinner: the
// sign-in screen at phone and wide sizes, the event loop left running for a
// quarter of a second per iteration. `core` is the share of one CPU core the
// process used meanwhile (process CPU time over wall time), `paints` the paint
// events per second across all widgets.
#include "core/container.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "screens/auth/gate_services.h"
#include "screens/auth/sign_in_screen.h"
#include "ui/kit/action_button.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_WaitingSignInButton(benchmark::State &state) {
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set(QStringLiteral("server"), QStringLiteral("http://127.0.0.1:9"));
    Container container(ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
    GateServices services{&container.sessionProvider(), container.doing(), &container.serverProvider()};
    QWidget window;
    window.resize(int(state.range(0)), int(state.range(1)));
    auto *screen = new SignInScreen(services, &window);
    screen->setGeometry(window.rect());
    window.show();
    runFor(100);
    screen->signInButton()->setBusy(true);
    runFor(100);

    PaintCounter counter;
    qApp->installEventFilter(&counter);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double before = processCpuSeconds();
        runFor(250);
        cpu += processCpuSeconds() - before;
        wall += double(clock.nsecsElapsed()) / 1e9;
    }
    qApp->removeEventFilter(&counter);
    state.counters["core"] = wall > 0 ? cpu / wall : 0;
    state.counters["paints/s"] = wall > 0 ? double(counter.paints) / wall : 0;
}
BENCHMARK(BM_WaitingSignInButton)
    ->Args({390, 844})
    ->Args({1280, 800})
    ->Iterations(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadFonts();
    installPlainTextGuard();
    applyZdTheme(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
