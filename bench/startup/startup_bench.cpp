// Start-up from process start, two cases, each run in turns beside its floor, each
// run in a fresh settings folder, offscreen unless QT_QPA_PLATFORM says otherwise
// (xcb under Xvfb, say):
// - signed out: the client probe to the sign-in screen's first paint, beside a bare
//   Qt window to its first paint;
// - restoring a stored sign-in to the demo company (the stand-in on a thread of this
//   runner): the client probe to the first paint of home with its data, beside the
//   bare window sending the same GETs the client sent (the session's two together,
//   then the rest together) through a bare QNetworkAccessManager
//   (bare_fetch_probe.cpp).
// Prints each side's median and the ratio; the client's marks show where its time
// goes. Only the ratio counts on a shared machine:
//   taskset -c 6,7 build/bench/startup/bench_startup --runs 30
#include "../support/standin_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct RunTimes {
    double frame = -1; // ms from start to the end of the first paint
    double painted = -1; // ms from start to the end of the awaited paint
    QMap<QString, double> marks; // the probe's own marks, ms since its main()
};

using Env = QList<std::pair<QString, QString>>;

std::optional<RunTimes> runOnce(const QString &program, const Env &extra) {
    QTemporaryDir settings;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : extra) env.insert(name, value);
    env.insert("XDG_CONFIG_HOME", settings.path() + "/config");
    env.insert("XDG_DATA_HOME", settings.path() + "/data");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    RunTimes t;
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    while (t.painted < 0 && process.state() != QProcess::NotRunning) {
        if (!process.canReadLine() && !process.waitForReadyRead(30'000)) break;
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).trimmed();
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (line == "frame")
                t.frame = now;
            else if (line == "painted")
                t.painted = now;
            else if (line.startsWith("mark "))
                t.marks.insert(line.section(' ', 1, 1), line.section(' ', 2, 2).toDouble());
        }
    }
    process.waitForFinished(10'000);
    if (t.painted < 0 || t.frame < 0) {
        std::fprintf(stderr, "%s did not report its paint\n", qPrintable(program));
        return std::nullopt;
    }
    return t;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Case {
    const char *title; // what the awaited paint shows
    QString floor; // the floor's program
    Env client, bare; // what each probe is told
};

// Runs one case and prints its table; false when a probe failed.
bool runCase(const Case &c, int runs) {
    const QString client = QStringLiteral(ZANDREL_CLIENT_PROBE), bare = c.floor;
    // One of each first, not counted: the system's caches (fonts, libraries) warm up.
    if (!runOnce(client, c.client) || !runOnce(bare, c.bare)) return false;
    std::vector<double> clientFrame, clientPainted, bareFrame, barePainted;
    QMap<QString, std::vector<double>> marks, bareMarks;
    for (int i = 0; i < runs; ++i) {
        // Alternating which goes first, so that neither always follows the other.
        for (int k = 0; k < 2; ++k) {
            const bool isClient = (i + k) % 2 == 0;
            const auto t = isClient ? runOnce(client, c.client) : runOnce(bare, c.bare);
            if (!t) return false;
            (isClient ? clientFrame : bareFrame).push_back(t->frame);
            (isClient ? clientPainted : barePainted).push_back(t->painted);
            auto &into = isClient ? marks : bareMarks;
            for (auto it = t->marks.cbegin(); it != t->marks.cend(); ++it) into[it.key()].push_back(it.value());
        }
    }
    const double cf = median(clientFrame), cp = median(clientPainted);
    const double bf = median(bareFrame), bp = median(barePainted);
    std::printf("\n%s: %d runs each, alternating, platform %s\n", c.title, runs,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen")));
    std::printf("median ms from process start      client    bare   ratio\n");
    std::printf("first frame                      %7.1f %7.1f   %.2f\n", cf, bf, cf / bf);
    std::printf("%-32s %7.1f %7.1f   %.2f (goal at most 1.30)\n", c.title, cp, bp, cp / bp);
    // What comes before main() (loading, relocating, static set-up) is the
    // whole time less the last mark.
    std::printf("marks, median ms since main()      client    bare\n");
    for (const char *name : {"application", "container", "root-window", "shown", "painted"}) {
        const auto value = [&](const QMap<QString, std::vector<double>> &m) {
            return m.contains(name) ? QString::asprintf("%7.1f", median(m[name])) : QStringLiteral("      -");
        };
        std::printf("  %-12s                    %s %s\n", name, qPrintable(value(marks)), qPrintable(value(bareMarks)));
    }
    std::printf("  before main()                   %7.1f %7.1f\n", cp - median(marks["painted"]),
                bp - median(bareMarks["painted"]));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    int runs = 20;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--runs"); i >= 0 && i + 1 < args.size())
        runs = std::max(1, args[i + 1].toInt());

    if (!runCase({"sign-in screen drawn", QStringLiteral(ZANDREL_BARE_PROBE), {}, {}}, runs)) return 1;

    QTemporaryDir data;
    StandinOptions options;
    options.dataDir = data.path();
    options.passwordCost = PasswordCost::lowest();
    StandinThread standin(options);
    QString error;
    if (!standin.start(&error)) {
        std::fprintf(stderr, "stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    const TokenPair tokens = standin.run([](StandinServer &s) {
        seedDemo(s, "bench-password-1");
        const QString owner = s.db().scalar("SELECT id FROM users WHERE email = 'owner@demo.zandrel.test'").toString();
        return s.signIn(owner);
    });
    const QString server = standin.baseUrl().toString(QUrl::StripTrailingSlash);
    const Env signedIn = {{"ZANDREL_PROBE_SERVER", server},
                          {"ZANDREL_PROBE_ACCESS", tokens.access},
                          {"ZANDREL_PROBE_REFRESH", tokens.refresh}};
    // The GETs the client sends on its way to home, as the floor is to send them.
    standin.run([](StandinServer &s) { s.faults().clearLog(); });
    if (!runOnce(QStringLiteral(ZANDREL_CLIENT_PROBE), signedIn)) return 1;
    const auto logged = standin.run([](StandinServer &s) {
        const auto log = s.faults().log();
        s.faults().setRecording(false);
        return log;
    });
    QStringList session, rest;
    for (const LoggedRequest &req : logged) {
        if (req.method != "GET" || !req.path.startsWith(QLatin1String("/api/v1/"))) continue;
        const QString rel = req.path.mid(QStringLiteral("/api/v1").size());
        const QString path = req.query.isEmpty() ? rel : rel + "?" + req.query;
        (rel == QLatin1String("/me/") || rel == QLatin1String("/orgs/") ? session : rest).append(path);
    }
    std::printf("\nrestoring: the client sent %lld GETs before home was drawn\n",
                (long long)(session.size() + rest.size()));
    for (const QString &path : session + rest) std::printf("  %s\n", qPrintable(path));
    Env floor = signedIn;
    floor.append({"ZANDREL_PROBE_GETS", session.join('\n') + "\n\n" + rest.join('\n')});
    if (!runCase({"home drawn with its data", QStringLiteral(ZANDREL_BARE_FETCH_PROBE), signedIn, floor}, runs))
        return 1;
    return 0;
}
