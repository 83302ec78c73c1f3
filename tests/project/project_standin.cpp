/*
 * Runs a StandinServer with demo data inside the test process and gives the tests short ways into
 * it. Some calls go through the server's fault and request log, where "/api/v1" is put before the
 * path so that tests can use the client's relative paths. Others read or write the database
 * directly, so they bypass the server's request handling. Everything works on the one server held
 * in Impl, which is started in the constructor and lives as long as the object.
 */
#include "project_standin.h"

#include "standin.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <stdexcept>

// The order of the members matters: they are destroyed in reverse, so the server goes first, while
// the directory with its data still exists.
struct ProjectStandin::Impl {
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
};

ProjectStandin::ProjectStandin() : d(std::make_unique<Impl>()) {
    StandinOptions o;
    o.dataDir = d->dir.path();
    o.passwordIterations = 1000;
    o.demo = true;
    o.demoPassword = password;
    d->server = std::make_unique<StandinServer>(o);
    QString error;
    // A server that did not start ends the construction with its own error text, so no test goes
    // on without it.
    if (!d->server->start(&error)) throw std::runtime_error(error.toStdString());
}

// Defaulted here and not in the header, because the unique_ptr can delete Impl only where the type
// is complete.
ProjectStandin::~ProjectStandin() = default;

QString ProjectStandin::baseUrl() const { return d->server->baseUrl().toString(); }

QString ProjectStandin::userId(const QString &email) const {
    return d->server->db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
}

// The query has no order, so it relies on first names being unique in the data.
QString ProjectStandin::userIdByFirstName(const QString &first) const {
    return d->server->db().scalar("SELECT id FROM users WHERE first_name = ?", {first}).toString();
}

QString ProjectStandin::projectId(const QString &name) const {
    return d->server->db().scalar("SELECT id FROM projects WHERE name = ?", {name}).toString();
}

// Signs in by user id, so no password is needed.
QPair<QString, QString> ProjectStandin::tokensFor(const QString &userId) {
    const TokenPair t = d->server->signIn(userId);
    return {t.access, t.refresh};
}

QString ProjectStandin::otherCompanyOwner() {
    // The user comes first, because the new company needs the id of its owner.
    const QString user = d->server->createUser("other@else.test", "long enough 1", "Oona", "Other");
    d->server->createOrg("Elsewhere", user);
    return user;
}

int ProjectStandin::count(const QByteArray &method, const QString &path) const {
    return d->server->faults().count(method, "/api/v1" + path);
}

std::optional<QJsonObject> ProjectStandin::lastBody(const QByteArray &method, const QString &path) const {
    const auto last = d->server->faults().last(method, "/api/v1" + path);
    // No request gives nullopt, while a request whose body is not a JSON object gives an empty
    // object.
    if (!last) return std::nullopt;
    return QJsonDocument::fromJson(last->body).object();
}

void ProjectStandin::failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body,
                              int times) {
    d->server->faults().failNext(method, "/api/v1" + path, status, body, times);
}

void ProjectStandin::dropAfterNext(const QByteArray &method, const QString &path, int times) {
    d->server->faults().dropAfterNext(method, "/api/v1" + path, times);
}

void ProjectStandin::bodyAfterNext(const QByteArray &method, const QString &path, const QByteArray &body, int times) {
    d->server->faults().bodyAfterNext(method, "/api/v1" + path, body, times);
}

QByteArray ProjectStandin::lastHeader(const QByteArray &method, const QString &path, const QByteArray &name) const {
    const auto last = d->server->faults().last(method, "/api/v1" + path);
    return last ? last->header(name) : QByteArray();
}

// Every matching request adds one entry. The path is a prefix: "/projects/" also takes
// "/api/v1/projects/7/steps/".
QList<QByteArray> ProjectStandin::headers(const QByteArray &method, const QString &path, const QByteArray &name) const {
    QList<QByteArray> out;
    const QString full = "/api/v1" + path;
    for (const LoggedRequest &r : d->server->faults().log())
        if (r.method == method && r.path.startsWith(full)) out << r.header(name);
    return out;
}

QStringList ProjectStandin::planEvents(const QString &projectId) const {
    QStringList out;
    // Events can share a created_at; the higher rowid, the later insert, then comes first.
    for (const QSqlRecord &r : d->server->db().all(
             "SELECT type, note FROM plan_events WHERE project_id = ? ORDER BY created_at DESC, rowid DESC", {projectId}))
        out << r.value("type").toString() + "|" + r.value("note").toString();
    return out;
}

QString ProjectStandin::scalar(const QString &sql, const QStringList &values) const {
    QVariantList v;
    for (const QString &s : values) v << s;
    return d->server->db().scalar(sql, v).toString();
}

void ProjectStandin::run(const QString &sql, const QStringList &values) {
    QVariantList v;
    for (const QString &s : values) v << s;
    d->server->db().run(sql, v);
}
