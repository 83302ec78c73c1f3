/*
 * Runs an in-process server on a temporary folder and passes the tests' calls on to its store, its
 * fault injection and its request log. The constructor sets the options, starts the server and
 * notes its port. stop() leaves the server object in place, since restart() reads the options from
 * it before putting a new server on the same folder and port. The Impl struct keeps the server's
 * headers out of the class's own header.
 */
#include "demo_standin.h"

#include "standin.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <stdexcept>

// Members are destroyed in reverse order, so the server goes before the folder its data is in.
// Keep `dir` first.
struct DemoStandin::Impl {
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
    quint16 port = 0; // kept over a stop, for the restart
};

DemoStandin::DemoStandin(const QString &demoPassword, const std::function<void(StandinOptions &)> &adjust)
    : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordCost = PasswordCost::lowest(); // the store's hashing, cheap enough for tests
    o.demo = true;
    o.demoPassword = demoPassword;
    // Runs after the defaults are set, so it can override them: emptyStore() turns `demo` off
    // again here.
    if (adjust) adjust(o);
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    // A failed start leaves no half-made object: the exception ends the constructor, and Impl
    // takes the server and the folder down with it.
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
    d->port = d->server->port();
}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
DemoStandin::~DemoStandin() = default;

void DemoStandin::emptyStore(StandinOptions &options) { options.demo = false; }

void DemoStandin::stop() { d->server->stop(); }

void DemoStandin::restart() {
    // Copied before the old server is destroyed. The copy already holds what `adjust` changed, so
    // `adjust` is not called a second time, and the same data folder is used again.
    StandinOptions o = d->server->options();
    // Clients keep the base URL they were given, so the new server has to listen on the old port.
    o.port = d->port;
    // The old server is gone before the new one is made, so the two do not compete for the port or
    // the folder.
    d->server.reset();
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

quint16 DemoStandin::port() const { return d->server->port(); }

QString DemoStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString DemoStandin::userId(const QString &email) const {
    return d->server->db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
}

QVariant DemoStandin::scalar(const QString &sql, const QVariantList &values) const {
    return d->server->db().scalar(sql, values);
}

void DemoStandin::run(const QString &sql, const QVariantList &values) { d->server->db().run(sql, values); }

void DemoStandin::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body,
                           int times) {
    d->server->faults().failNext(method, path, status, body, times);
}

void DemoStandin::dropAfterNext(const QByteArray &method, const QString &path, int times) {
    d->server->faults().dropAfterNext(method, path, times);
}

QList<QByteArray> DemoStandin::headers(const QByteArray &method, const QString &path, const QByteArray &name) const {
    QList<QByteArray> out;
    // The log is compared by full path and for equality, so a request to a longer path, such as
    // one record under a list, does not match the list's path. The query is held apart from the
    // path and plays no part in the match.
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
    // An empty object can mean that no such request came, or that its body was not a JSON object:
    // an array or broken JSON ends up empty too.
    return r ? QJsonDocument::fromJson(r->body).object() : QJsonObject();
}

void DemoStandin::clearLog() { d->server->faults().clearLog(); }

// Takes no password. The access token is first in the pair and the refresh token second.
QPair<QString, QString> DemoStandin::tokens(const QString &userId) {
    const auto t = d->server->signIn(userId);
    return {t.access, t.refresh};
}

QString DemoStandin::addCompany(const QString &name, const QString &ownerId) {
    return d->server->createOrg(name, ownerId);
}

QString DemoStandin::createUser(const QString &email, const QString &password, const QString &first,
                                const QString &last) {
    return d->server->createUser(email, password, first, last);
}

void DemoStandin::addMember(const QString &orgId, const QString &userId) { d->server->addMember(orgId, userId); }

QString DemoStandin::lastCodeFor(const QString &email) const { return d->server->lastCodeFor(email); }

// The reference holds until restart(), which destroys this server and makes another; ask again
// after that.
StandinServer &DemoStandin::raw() { return *d->server; }
Database &DemoStandin::db() { return d->server->db(); }
Faults &DemoStandin::faults() { return d->server->faults(); }
