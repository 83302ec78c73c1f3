#pragma once
// The in-process stand-in with its demo company, behind a face of its own: its
// headers name a Router of their own, so they stay out of the screen tests.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Database;
class Faults;
class StandinServer;
struct StandinOptions;

class DemoStandin {
public:
    // Every demo person signs in with `demoPassword`; `adjust` may change the
    // options before the server starts.
    explicit DemoStandin(const QString &demoPassword, const std::function<void(StandinOptions &)> &adjust = {});
    ~DemoStandin();
    // For `adjust`: a store with no demo company, for tests that make their own people.
    static void emptyStore(StandinOptions &options);
    // Stops answering (a server out of reach); restart() comes back on the same port with the same store.
    void stop();
    void restart();
    quint16 port() const;
    QString baseUrl() const;
    QString userId(const QString &email) const;
    // One value of a query on the stand-in's store (tests find their records with it).
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    void run(const QString &sql, const QVariantList &values = {});
    // The next requests of the method and path (relative to /api/v1) answer this.
    void failNext(const QByteArray &method, const QString &path, int status, const QByteArray &body = {},
                  int times = 1);
    // The server does the next such requests, then their answers are lost (the connection drops).
    void dropAfterNext(const QByteArray &method, const QString &path, int times = 1);
    // Holds the next such request back for the delay, then answers it as the server would.
    void delayNext(const QByteArray &method, const QString &path, int delayMs);
    // Does the next such request at once (its live events go out) and answers it after the delay.
    void holdAnswerNext(const QByteArray &method, const QString &path, int delayMs);
    int count(const QByteArray &method, const QString &path) const;
    // The queries of the requests to exactly this path, oldest first.
    QStringList queries(const QByteArray &method, const QString &path) const;
    // The JSON body of the last such request; empty when there was none.
    QJsonObject lastBody(const QByteArray &method, const QString &path) const;
    // One header of every request to exactly this path, oldest first (empty where it was not sent).
    QList<QByteArray> headers(const QByteArray &method, const QString &path, const QByteArray &name) const;
    // The last such request as it came (headers and body), for multipart uploads.
    QByteArray lastRaw(const QByteArray &method, const QString &path) const;
    void clearLog();
    // A second company, owned by the user.
    QString addCompany(const QString &name, const QString &ownerId);
    QString createUser(const QString &email, const QString &password, const QString &first, const QString &last);
    void addMember(const QString &orgId, const QString &userId);
    // The code last mailed to the address (sign-up, new password).
    QString lastCodeFor(const QString &email) const;
    // A fresh access and refresh token for a user.
    QPair<QString, QString> tokens(const QString &userId);

    // The server itself, its store and its fault injection, for the tests that
    // include the stand-in's own headers (standin.h).
    StandinServer &raw();
    Database &db();
    Faults &faults();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
