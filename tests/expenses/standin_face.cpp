#include "standin_face.h"

#include "standin.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <stdexcept>

struct ExpensesStandin::Impl {
    // Declared before the server and so destroyed after it: the folder outlasts the server that
    // keeps its data there.
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

ExpensesStandin::ExpensesStandin(const QString &demoPassword) : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordIterations = 1000;
    o.demo = true;
    o.demoPassword = demoPassword;
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    // A throw leaves no half-started object, and d, already built, is still destroyed with its
    // folder.
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

ExpensesStandin::~ExpensesStandin() = default;

QString ExpensesStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString ExpensesStandin::userId(const QString &email) const {
    return d->server->db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
}

QVariant ExpensesStandin::scalar(const QString &sql, const QVariantList &values) const {
    return d->server->db().scalar(sql, values);
}

void ExpensesStandin::run(const QString &sql, const QVariantList &values) { d->server->db().run(sql, values); }

void ExpensesStandin::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int times) {
    d->server->faults().failNext(method, path, status, body, times);
}

void ExpensesStandin::delayNext(const QByteArray &method, const QString &path, int delayMs) {
    d->server->faults().delayNext(method, path, delayMs);
}

int ExpensesStandin::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, path);
}

QJsonObject ExpensesStandin::lastBody(const QByteArray &method, const QString &path) const {
    const auto r = d->server->faults().last(method, path);
    // No recorded request and a body that is not a JSON object both give an empty object.
    return r ? QJsonDocument::fromJson(r->body).object() : QJsonObject();
}

QByteArray ExpensesStandin::lastRaw(const QByteArray &method, const QString &path) const {
    const auto r = d->server->faults().last(method, path);
    return r ? r->raw : QByteArray();
}

void ExpensesStandin::clearLog() { d->server->faults().clearLog(); }
