/*
 * Runs a StandinServer inside the test process and passes a test's calls on to it. The constructor
 * only stores the data folder, and start() builds the server from it. Apart from port(), the calls
 * that reach the server dereference it unchecked, so start() has to come first.
 */
#include "standin_face.h"

#include "database.h"
#include "standin.h"

#include <QSqlQuery>
#include <QStringList>

struct StandinFace::Impl {
    QString dir;
    std::unique_ptr<StandinServer> server;
};

StandinFace::StandinFace(const QString &dataDir) : d(std::make_unique<Impl>()) { d->dir = dataDir; }
// Defined here because unique_ptr can only delete Impl where the struct is complete.
StandinFace::~StandinFace() = default;

bool StandinFace::start(quint16 port) {
    StandinOptions o;
    o.dataDir = d->dir;
    o.port = port;
    o.passwordIterations = 1000;
    d->server = std::make_unique<StandinServer>(o);
    return d->server->start();
}

// The folder stays in Impl, so a later start() builds a new server on the same one; until then
// port() gives 0.
void StandinFace::stop() { d->server.reset(); }
quint16 StandinFace::port() const { return d->server ? d->server->port() : 0; }
QString StandinFace::baseUrl() const { return d->server->baseUrl().toString(); }

QString StandinFace::createUser(const QString &email, const QString &password, const QString &first,
                                const QString &last) {
    return d->server->createUser(email, password, first, last);
}

QString StandinFace::createOrg(const QString &name, const QString &ownerId) { return d->server->createOrg(name, ownerId); }

void StandinFace::answerNext(const QString &path, const QByteArray &body) {
    // Status 200 turns the injected fault into an ordinary successful reply carrying the given
    // body.
    d->server->faults().failNext("GET", path, 200, body);
}

QString StandinFace::joinCode(const QString &orgId) const {
    return d->server->db().scalar(QStringLiteral("SELECT join_code FROM orgs WHERE id = ?"), {orgId}).toString();
}

QString StandinFace::lastCodeFor(const QString &email) const { return d->server->lastCodeFor(email); }

void StandinFace::admitAll(const QString &orgId) {
    QSqlQuery q = d->server->db().run(
        QStringLiteral("SELECT user_id FROM join_requests WHERE org_id = ? AND status = 'pending'"), {orgId});
    // The ids are gathered before the update, which changes the very status the query selects on.
    QStringList users;
    while (q.next()) users << q.value(0).toString();
    d->server->db().run(QStringLiteral("UPDATE join_requests SET status = 'approved' WHERE org_id = ?"), {orgId});
    for (const QString &u : users) d->server->addMember(orgId, u);
}
