/*
 * Starts a StandinServer inside the test process and passes calls on to it, turning its own types
 * into Qt and standard ones. The constructor does the whole start, so a test can use the fixture
 * as soon as it exists. Calls then go three ways: to the server itself for accounts and companies,
 * to db() for single values from the store, and to faults() for planned answers and the log of
 * requests.
 */
#include "standin_fixture.h"

#include "standin.h"

#include <QTemporaryDir>
#include <stdexcept>

// Members are destroyed in reverse order, so the server goes before the folder holding its data is
// removed.
struct StandinFixture::Impl {
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

StandinFixture::StandinFixture() : StandinFixture(QString()) {}

StandinFixture::StandinFixture(const QString &demoPassword) : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordCost = PasswordCost::lowest();
    // An empty password means no demo company, which is how the default constructor asks for a
    // plain store.
    o.demo = !demoPassword.isEmpty();
    o.demoPassword = demoPassword;
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    // A constructor has no result to return, so a failed start throws; the server and the folder
    // are already owned by d and are released on the way out.
    if (!d->server->start(&error)) throw std::runtime_error("stand-in did not start: " + error.toStdString());
}

StandinFixture::~StandinFixture() = default;

QString StandinFixture::baseUrl() const { return d->server->baseUrl().toString(); }
void StandinFixture::stop() { d->server->stop(); }

QString StandinFixture::createUser(const QString &email, const QString &password, const QString &first,
                                   const QString &last) {
    return d->server->createUser(email, password, first, last, QStringLiteral("Site engineer"));
}

QString StandinFixture::createOrg(const QString &name, const QString &ownerId) {
    return d->server->createOrg(name, ownerId);
}

void StandinFixture::addMember(const QString &orgId, const QString &userId, const QString &role) {
    d->server->addMember(orgId, userId, role);
}

QString StandinFixture::joinCode(const QString &orgId) {
    return d->server->db().scalar(QStringLiteral("SELECT join_code FROM orgs WHERE id = ?"), {orgId}).toString();
}

// Signs in by user id, with no password; each call makes another sign-in.
std::pair<QString, QString> StandinFixture::tokensFor(const QString &userId) {
    const TokenPair pair = d->server->signIn(userId);
    return {pair.access, pair.refresh};
}

QString StandinFixture::lastCodeFor(const QString &email) const { return d->server->lastCodeFor(email); }

QVariant StandinFixture::scalar(const QString &sql, const QVariantList &values) const {
    return d->server->db().scalar(sql, values);
}

void StandinFixture::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body,
                              int times) {
    d->server->faults().failNext(method, path, status, body, times);
}

void StandinFixture::dropNext(const QByteArray &method, const QString &path, int times) {
    d->server->faults().dropNext(method, path, times);
}

void StandinFixture::holdAnswerNext(const QByteArray &method, const QString &path, int ms) {
    d->server->faults().holdAnswerNext(method, path, ms);
}

void StandinFixture::delayNext(const QByteArray &method, const QString &path, int ms, int times) {
    d->server->faults().delayNext(method, path, ms, times);
}

void StandinFixture::trickleNext(const QByteArray &method, const QString &path, int msPerByte, int times) {
    d->server->faults().trickleNext(method, path, msPerByte, times);
}

int StandinFixture::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, path);
}

// Counts over all methods and paths; a header sent with an empty value is not counted.
int StandinFixture::countWithHeader(const QByteArray &header) const {
    int n = 0;
    for (const LoggedRequest &r : d->server->faults().log())
        if (!r.header(header).isEmpty()) ++n;
    return n;
}

QByteArray StandinFixture::lastBody(const QByteArray &method, const QString &path) const {
    // An unmatched request and one with an empty body both give an empty result; count() tells
    // them apart.
    const auto request = d->server->faults().last(method, path);
    return request ? request->body : QByteArray();
}
