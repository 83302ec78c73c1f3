#include "meeting_standin.h"

#include "standin.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <stdexcept>

struct MeetingStandin::Impl {
    // Declared before the server so that it is destroyed after it: the server's data directory
    // lasts as long as the server does.
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

MeetingStandin::MeetingStandin(const QString &demoPassword) : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordIterations = 1000;
    o.demo = true;
    o.demoPassword = demoPassword;
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    // A constructor cannot return the failure, so it throws with the server's own message.
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

MeetingStandin::~MeetingStandin() = default;

QString MeetingStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString MeetingStandin::userId(const QString &email) const {
    return d->server->db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
}

QVariant MeetingStandin::scalar(const QString &sql, const QVariantList &values) const {
    return d->server->db().scalar(sql, values);
}

void MeetingStandin::run(const QString &sql, const QVariantList &values) { d->server->db().run(sql, values); }

void MeetingStandin::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body, int times) {
    d->server->faults().failNext(method, path, status, body, times);
}

int MeetingStandin::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, path);
}

QJsonObject MeetingStandin::lastBody(const QByteArray &method, const QString &path) const {
    const auto r = d->server->faults().last(method, path);
    // An empty object means no such request was logged, or its body was not a JSON object; callers
    // cannot tell these apart.
    return r ? QJsonDocument::fromJson(r->body).object() : QJsonObject();
}

void MeetingStandin::clearLog() { d->server->faults().clearLog(); }
