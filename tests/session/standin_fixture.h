#pragma once
// The in-process stand-in server for the session tests, behind a small face of
// its own: the server's headers stay in one file, apart from the client's.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>

class StandinFixture {
public:
    StandinFixture(); // a fresh data folder, port 0, started
    // The same with the demo company seeded, every person signing in with `demoPassword`.
    explicit StandinFixture(const QString &demoPassword);
    ~StandinFixture();

    QString baseUrl() const;
    void stop();

    QString createUser(const QString &email, const QString &password, const QString &first, const QString &last);
    QString createOrg(const QString &name, const QString &ownerId);
    void addMember(const QString &orgId, const QString &userId, const QString &role = QStringLiteral("member"));
    QString joinCode(const QString &orgId);
    std::pair<QString, QString> tokensFor(const QString &userId); // a fresh (access, refresh)
    QString lastCodeFor(const QString &email) const; // the newest mailed code
    // One value of a query on the store (tests find their records with it).
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;

    // The next requests to a path (relative to /api/v1) answer as told.
    void failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body = {},
                  int times = 1);
    void dropNext(const QByteArray &method, const QString &path, int times = 1);
    void delayNext(const QByteArray &method, const QString &path, int ms, int times = 1);
    // Done at once (live events included), answered ms later.
    void holdAnswerNext(const QByteArray &method, const QString &path, int ms);
    void trickleNext(const QByteArray &method, const QString &path, int msPerByte, int times = 1);

    int count(const QByteArray &method, const QString &path) const;
    QByteArray lastBody(const QByteArray &method, const QString &path) const;
    int countWithHeader(const QByteArray &header) const; // logged requests that carried it

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
