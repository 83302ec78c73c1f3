/*
 * Opens the client window for a demo person and answers the tests' questions about the server's
 * state. enter() fetches the person, has openApp() build their window if they have none, and
 * points the fixture's `container` and `app` at them, so it must run before helpers that use
 * `app`. The lookups by name or id go through stored(), which reads one value straight from the
 * server's store.
 */
#include "project_fixture.h"

#include "standin.h"

namespace project_tests {

void ProjectPerson::openApp() {
    c->prefsProvider().set(QStringLiteral("theme"), QStringLiteral("light"));
    auto whole = std::make_unique<ZandrelApp>(*c);
    // Taken before the move below, which leaves `whole` null.
    app = whole.get();
    app->resize(1280, 800);
    app->show();
    window = std::move(whole);
    settle();
}

QString otherCompanyOwner(DemoStandin &server) {
    const QString user = server.raw().createUser("other@else.test", "long enough 1", "Oona", "Other");
    server.addCompany(QStringLiteral("Elsewhere"), user);
    return user;
}

void ProjectFixture::enter(const QString &who) {
    ProjectPerson &p = as(who, {.filePicker = picker});
    // A person who already has a window keeps it.
    if (!p.app) p.openApp();
    container = p.c.get();
    app = p.app;
}

QString ProjectFixture::stored(const QString &sql, const QVariantList &values) const {
    return server->scalar(sql, values).toString();
}

QString ProjectFixture::projectId(const QString &name) const {
    return stored("SELECT id FROM projects WHERE name = ?", {name});
}

QString ProjectFixture::userIdByFirstName(const QString &first) const {
    return stored("SELECT id FROM users WHERE first_name = ?", {first});
}

QString ProjectFixture::newestPlanEvent(const QString &projectId) const {
    // COALESCE keeps an event without a note readable as "type|", since joining NULL would make
    // the whole value NULL; rowid settles events with the same created_at.
    return stored("SELECT type || '|' || COALESCE(note, '') FROM plan_events WHERE project_id = ? "
                  "ORDER BY created_at DESC, rowid DESC LIMIT 1",
                  {projectId});
}

QByteArray ProjectFixture::lastHeader(const QByteArray &method, const QString &path, const QByteArray &name) const {
    const QList<QByteArray> all = server->headers(method, path, name);
    return all.isEmpty() ? QByteArray() : all.last();
}

void ProjectFixture::bodyAfterNext(const QByteArray &method, const QString &path, const QByteArray &body) {
    server->faults().bodyAfterNext(method, path, body);
}

} // namespace project_tests
