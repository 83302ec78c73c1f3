// The client's memory and its idle cost: the stand-in runs as its own process with
// the demo company, the client (a 1400 x 900 window, offscreen unless QT_QPA_PLATFORM
// says otherwise) signs in as its owner and opens every page that needs no id, then
// idles. Reports the client's Pss and, over the idle time, its CPU time and how often
// its main thread woke up. Goals: Pss at most 60 MB, no more than one wake-up a second.
//   build/bench/memory/bench_memory_idle [--idle-seconds 60]
#include "app.h"
#include "core/container.h"
#include "core/memory_policy.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/router/router_view.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("demo-pass-2026");

// processEvents returns as soon as the queue is empty, so this loop keeps polling and burns CPU
// the whole time. It suits the settling waits, but the idle stretch needs app.exec() instead.
void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The condition is tested before the clock, so one that already holds succeeds whatever the limit.
// The limit is looked at only between passes, so a slow done() or event handler can overrun it.
bool spinUntil(const std::function<bool()> &done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A field of /proc/self/smaps_rollup or /proc/thread-self/status, in its own unit.
qint64 procField(const QString &file, const QByteArray &name) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // The colon is part of the match, so "Pss" does not pick up "Pss_Anon:", and matching from the
    // line start keeps "voluntary_ctxt_switches" apart from the "nonvoluntary" line. From "Pss:
    // 51200 kB" the text after the colon is trimmed and cut at the space, giving 51200.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// User and system time of all the process's threads together. 1 s + 2 s and 700000 + 600000
// microseconds make 4.3 s.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts the calling thread only, so it must be called from the main thread for the figure to be
// the main thread's.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Adds the times the thread gave up the CPU to wait and the times it was preempted.
// /proc/thread-self is whichever thread reads it, so this too belongs on the main thread.
qint64 mainThreadSwitches() {
    return procField("/proc/thread-self/status", "voluntary_ctxt_switches") +
           procField("/proc/thread-self/status", "nonvoluntary_ctxt_switches");
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

int main(int argc, char **argv) {
    setMemoryPolicy(); // as the client's own main()
    // Has to come before QApplication is constructed, since that is when the platform plugin is
    // chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int idleSeconds = 60;
    const QStringList args = app.arguments();
    // The flag counts only with a value after it. Text that is no number becomes 0 and is raised
    // to 1, which keeps the wake-ups-per-second division away from zero.
    if (const qsizetype i = args.indexOf("--idle-seconds"); i >= 0 && i + 1 < args.size())
        idleSeconds = std::max(1, args[i + 1].toInt());

    // Declared before the server, so it is destroyed after it: the process is gone before its data
    // directory is removed.
    QTemporaryDir data;
    const quint16 port = freePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(QStringLiteral(ZANDREL_SERVER_PROGRAM),
                 {"--host", "127.0.0.1", "--port", QString::number(port), "--data", data.path(), "--demo",
                  "--demo-password", kPassword});
    const bool up = spinUntil(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(100);
        },
        30'000);
    if (!up) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }

    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", QStringLiteral("http://127.0.0.1:%1").arg(port));
    int code = 0;
    {
        Container container(ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        ZandrelApp root(container);
        root.resize(1400, 900);
        root.show();
        Router &router = root.findChild<RouterView *>()->router();
        SessionProvider &session = container.sessionProvider();
        if (!spinUntil([&] { return session.status() == SessionStatus::signedOut; }, 30'000)) {
            std::fprintf(stderr, "the client did not reach the sign-in screen\n");
            return 1;
        }
        try {
            SessionController *controller = session.controller();
            if (!controller) throw std::runtime_error("no session controller");
            // waitFor runs an event loop until the coroutine ends, so network answers still
            // arrive, and rethrows its exception into the catch below.
            QCoro::waitFor(controller->signIn(QStringLiteral("owner@demo.zandrel.test"), kPassword));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "sign-in failed: %s\n", e.what());
            return 1;
        }
        // Nothing here navigates: the client must move to /home by itself once signed in.
        if (!spinUntil([&] { return router.path() == QLatin1String("/home"); }, 30'000)) {
            std::fprintf(stderr, "the client did not reach home after signing in\n");
            return 1;
        }
        spinFor(1500);
        const qint64 pssHome = procField("/proc/self/smaps_rollup", "Pss");

        // Every page that needs no id (the gate pages aside), each given time to load.
        int visited = 0;
        for (const RouteDef &route : routes::table()) {
            // A plain route is left out only when it also has no branch; one with branch 0 or
            // above is still visited.
            const bool gate = route.plain && route.branch < 0;
            if (gate || route.pattern.contains(QLatin1Char(':'))) continue;
            router.go(route.pattern);
            spinFor(1000);
            ++visited;
        }
        // Idling happens on the page where the first Pss was read, so the figures can be compared.
        router.go(QStringLiteral("/home"));
        spinFor(3000);
        const qint64 pssAll = procField("/proc/self/smaps_rollup", "Pss");

        const double cpu0 = processCpuSeconds(), main0 = threadCpuSeconds();
        const qint64 wake0 = mainThreadSwitches();
        // exec() sleeps between events, so the counters show the client's own activity. This timer
        // ends the wait and adds one wake-up itself.
        QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        const double cpu = processCpuSeconds() - cpu0, mainCpu = threadCpuSeconds() - main0;
        const qint64 wakes = mainThreadSwitches() - wake0;
        const qint64 pssIdle = procField("/proc/self/smaps_rollup", "Pss");

        std::printf("Pss at home after sign-in        %6.1f MB\n", double(pssHome) / 1024);
        std::printf("Pss after %2d pages visited       %6.1f MB (goal at most 60)\n", visited, double(pssAll) / 1024);
        std::printf("Pss after %3d s idle             %6.1f MB\n", idleSeconds, double(pssIdle) / 1024);
        std::printf("idle CPU over %d s                %.3f s (main thread %.3f s)\n", idleSeconds, cpu, mainCpu);
        std::printf("main-thread wake-ups             %lld (%.2f a second, goal at most 1)\n", (long long)wakes,
                    double(wakes) / idleSeconds);
        // A focused text field blinks its caret twice a second: name it when there is one.
        if (QWidget *focus = QApplication::focusWidget())
            std::printf("focus while idle                 %s\n", focus->metaObject()->className());
        // Every timer that fires more often than once a second, and whose it is.
        QList<QObject *> objects = app.findChildren<QObject *>();
        objects += container.findChildren<QObject *>();
        for (QWidget *w : QApplication::allWidgets())
            objects += w->findChildren<QObject *>(Qt::FindDirectChildrenOnly) << w;
        // A child widget is collected both under its parent and as itself. Sorting brings equal
        // pointers together for unique to drop, or its timers would be printed twice.
        std::sort(objects.begin(), objects.end());
        objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
        for (QObject *o : std::as_const(objects))
            for (const auto &t : QAbstractEventDispatcher::instance()->registeredTimers(o))
                if (t.interval < 1000)
                    std::printf("timer under a second             %d ms on %s (in %s)\n", t.interval,
                                o->metaObject()->className(),
                                o->parent() ? o->parent()->metaObject()->className() : "nothing");
        // Pss is in kB, so the limit is 61440. Exit code 2 means over the memory goal and 1 a
        // failed start or sign-in; the wake-up goal is printed but does not change the code.
        code = pssAll > 60 * 1024 ? 2 : 0;
    }
    server.terminate();
    server.waitForFinished(5000);
    return code;
}
