/*
 * Runs a demo StandinServer over a temporary directory and hands SQL, fault rules, log queries and
 * sign-ins through to it. The constructor leaves the server started or throws, so the other
 * methods use it without checking.
 */
#include "standin_face.h"

#include "standin.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <stdexcept>

struct QuotationStandin::Impl {
    // Declared before the server so that it is destroyed after it: the data directory outlasts the
    // server using it.
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

QuotationStandin::QuotationStandin(const QString &demoPassword) : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordIterations = 1000;
    o.demo = true;
    o.demoPassword = demoPassword;
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    // A throw here skips the destructor, but d is already built, so the server and its directory
    // are still released.
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

QuotationStandin::~QuotationStandin() = default;

QString QuotationStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString QuotationStandin::userId(const QString &email) const {
    return d->server->db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
}

QVariant QuotationStandin::scalar(const QString &sql, const QVariantList &values) const {
    return d->server->db().scalar(sql, values);
}

void QuotationStandin::run(const QString &sql, const QVariantList &values) { d->server->db().run(sql, values); }

void QuotationStandin::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int times) {
    d->server->faults().failNext(method, path, status, body, times);
}

int QuotationStandin::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, path);
}

QJsonObject QuotationStandin::lastBody(const QByteArray &method, const QString &path) const {
    const auto r = d->server->faults().last(method, path);
    // No logged request and a body that is not a JSON object, such as [1], both give an empty
    // object.
    return r ? QJsonDocument::fromJson(r->body).object() : QJsonObject();
}

void QuotationStandin::clearLog() { d->server->faults().clearLog(); }

QPair<QString, QString> QuotationStandin::tokens(const QString &userId) {
    const auto t = d->server->signIn(userId);
    return {t.access, t.refresh};
}
