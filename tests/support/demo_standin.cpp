#include "demo_standin.h"

#include "standin.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <stdexcept>

struct DemoStandin::Impl {
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

DemoStandin::DemoStandin(const QString &demoPassword, const std::function<void(StandinOptions &)> &adjust)
    : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordIterations = 1000; // the store's hashing, cheap enough for tests
    o.demo = true;
    o.demoPassword = demoPassword;
    if (adjust) adjust(o);
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

DemoStandin::~DemoStandin() = default;

QString DemoStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString DemoStandin::userId(const QString &email) const {
    return d->server->db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
}

QVariant DemoStandin::scalar(const QString &sql, const QVariantList &values) const {
    return d->server->db().scalar(sql, values);
}

void DemoStandin::run(const QString &sql, const QVariantList &values) { d->server->db().run(sql, values); }

void DemoStandin::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int times) {
    d->server->faults().failNext(method, path, status, body, times);
}

void DemoStandin::dropAfterNext(const QByteArray &method, const QString &path, int times) {
    d->server->faults().dropAfterNext(method, path, times);
}

QList<QByteArray> DemoStandin::headers(const QByteArray &method, const QString &path, const QByteArray &name) const {
    QList<QByteArray> out;
    const QString full = Faults::fullPrefix(path);
    for (const LoggedRequest &r : d->server->faults().log())
        if (r.method == method && r.path == full) out << r.header(name);
    return out;
}

void DemoStandin::delayNext(const QByteArray &method, const QString &path, int delayMs) {
    d->server->faults().delayNext(method, path, delayMs);
}

void DemoStandin::holdAnswerNext(const QByteArray &method, const QString &path, int delayMs) {
    d->server->faults().holdAnswerNext(method, path, delayMs);
}

QByteArray DemoStandin::lastRaw(const QByteArray &method, const QString &path) const {
    const auto r = d->server->faults().last(method, path);
    return r ? r->raw : QByteArray();
}

QStringList DemoStandin::queries(const QByteArray &method, const QString &path) const {
    QStringList out;
    const QString full = Faults::fullPrefix(path);
    for (const LoggedRequest &r : d->server->faults().log())
        if (r.method == method && r.path == full) out << r.query;
    return out;
}

int DemoStandin::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, path);
}

QJsonObject DemoStandin::lastBody(const QByteArray &method, const QString &path) const {
    const auto r = d->server->faults().last(method, path);
    return r ? QJsonDocument::fromJson(r->body).object() : QJsonObject();
}

void DemoStandin::clearLog() { d->server->faults().clearLog(); }

QPair<QString, QString> DemoStandin::tokens(const QString &userId) {
    const auto t = d->server->signIn(userId);
    return {t.access, t.refresh};
}

QString DemoStandin::addCompany(const QString &name, const QString &ownerId) {
    return d->server->createOrg(name, ownerId);
}

StandinServer &DemoStandin::raw() { return *d->server; }
Database &DemoStandin::db() { return d->server->db(); }
Faults &DemoStandin::faults() { return d->server->faults(); }
