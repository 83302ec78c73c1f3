/*
 * Runs a StandinServer on a given data folder, fills it with the demo data once it is up, and
 * answers lookups straight from its database. start() has to come first, since it creates the
 * server the other calls go through.
 */
#include "demo_server.h"

#include "database.h"
#include "standin.h"

struct DemoServer::Impl {
    QString dir;
    std::unique_ptr<StandinServer> server;
};

DemoServer::DemoServer(const QString &dataDir) : d(std::make_unique<Impl>()) { d->dir = dataDir; }
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
DemoServer::~DemoServer() = default;

bool DemoServer::start() {
    StandinOptions o;
    o.dataDir = d->dir;
    o.passwordCost = PasswordCost::lowest();
    d->server = std::make_unique<StandinServer>(o);
    if (!d->server->start()) return false;
    seedDemo(*d->server, password);
    return true;
}

QString DemoServer::baseUrl() const { return d->server->baseUrl().toString(); }

QString DemoServer::userId(const QString &email) const {
    return d->server->db().scalar(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email}).toString();
}

QString DemoServer::addCompany(const QString &name, const QString &ownerId) {
    return d->server->createOrg(name, ownerId);
}
