/*
 * Runs a StandinServer with demo data in a temporary directory and passes the calls of the screen
 * tests on to it. Building the object starts the server, so a test can ask for the address at
 * once. Database calls go to the server's own database, while planted answers, delays and the
 * request log all live in its faults object.
 */
#include "stats_standin.h"

#include "standin.h"

#include <QTemporaryDir>
#include <stdexcept>

// Members are destroyed in reverse order, so the server goes before the directory that holds its
// data.
struct StatsStandin::Impl {
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

StatsStandin::StatsStandin(const QString &demoPassword) : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordIterations = 1000;
    o.demo = true;
    o.demoPassword = demoPassword;
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
StatsStandin::~StatsStandin() = default;

QString StatsStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString StatsStandin::userId(const QString &email) const {
    return d->server->db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
}

QVariant StatsStandin::scalar(const QString &sql, const QVariantList &values) const {
    return d->server->db().scalar(sql, values);
}

void StatsStandin::run(const QString &sql, const QVariantList &values) { d->server->db().run(sql, values); }

void StatsStandin::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int times) {
    d->server->faults().failNext(method, path, status, body, times);
}

void StatsStandin::delayNext(const QByteArray &method, const QString &path, int delayMs) {
    d->server->faults().delayNext(method, path, delayMs);
}

int StatsStandin::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, path);
}

QStringList StatsStandin::queries(const QByteArray &method, const QString &path) const {
    QStringList out;
    const QString full = Faults::fullPrefix(path);
    // The path must match in full, so the queries of a list do not take in those of a single entry
    // below it.
    for (const LoggedRequest &r : d->server->faults().log())
        if (r.method == method && r.path == full) out << r.query;
    return out;
}

void StatsStandin::clearLog() { d->server->faults().clearLog(); }
