#pragma once
// The stand-in work-management server: REST JSON under /api/v1 and the live channel
// at /ws/ on one port, on SQLite in a data folder. Tests run it in-process on port 0;
// zandrel-server runs it for people.
#include "database.h"
#include "faults.h"
#include "live_hub.h"
#include "passwords.h"
#include "router.h"
#include "throttle.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QTcpSocket;
class HttpFront;

struct StandinOptions {
    QString host = "127.0.0.1";
    quint16 port = 0;
    QString dataDir;
    bool demo = false;
    QString demoPassword;
    int accessTtlSeconds = 900;
    bool testControl = false;
    qint64 uploadLimit = 25 * 1024 * 1024;
    // The work of a password digest; tests lower it to stay quick under ASan.
    PasswordCost passwordCost = PasswordCost::interactive();
};

struct TokenPair {
    QString access;
    QString refresh;
};

class StandinServer : public QObject {
    Q_OBJECT
public:
    explicit StandinServer(StandinOptions o, QObject *parent = nullptr);
    ~StandinServer() override;

    bool start(QString *error = nullptr);
    void stop();

    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // "http://127.0.0.1:<port>"
    const StandinOptions &options() const { return m_options; }

    Faults &faults() { return m_faults; }
    LiveHub &live() { return *m_live; }
    Database &db() { return m_db; }
    StandinRouter &router() { return m_router; }
    Passwords &passwords() { return m_passwords; }
    // Failed sign-ins and codes, by account and by address, on the server's clock.
    Throttle &tries() { return m_tries; }

    // Direct set-up for tests and the demo seed. Each returns the new id; they throw
    // DbError when the store refuses (a duplicate e-mail, say).
    QString createUser(const QString &email, const QString &password, const QString &first, const QString &last,
                       const QString &jobTitle = {});
    QString createOrg(const QString &name, const QString &ownerId);
    QString addMember(const QString &orgId, const QString &userId, const QString &role = "member");
    // A running project managed by `manager`, with its helpers in order and an optional checker.
    QString addProject(const QString &orgId, const QString &name, const QString &managerId,
                       const QStringList &helperIds = {}, const QString &checkerId = {});
    TokenPair signIn(const QString &userId); // issues a fresh token pair

    QString outboxDir() const;
    QString filesDir() const;
    // The newest 6-digit code mailed to the address, empty when none.
    QString lastCodeFor(const QString &email) const;
    void sendMail(const QString &to, const QString &subject, const QString &body);

    int accessTtl() const { return m_options.accessTtlSeconds; }
    void setAccessTtl(int seconds) { m_options.accessTtlSeconds = seconds; }

    // The server's clock (UTC). Tests move it forward instead of waiting.
    QDateTime now() const;
    void advanceClock(qint64 seconds) { m_clockOffsetMs += seconds * 1000; }
    // Sets the clock to a moment (it runs on from there); an invalid one is ignored.
    void setClock(const QDateTime &at) {
        if (at.isValid()) m_clockOffsetMs = QDateTime::currentDateTimeUtc().msecsTo(at);
    }

    // The user of a valid, unexpired access token.
    std::optional<AuthUser> authenticate(const QString &accessToken);
    // Whether the user may watch a live topic; areas add their own topic kinds.
    using TopicRule = std::function<bool(Database &, const QString &userId, const QString &id)>;
    void addTopicRule(const QString &kind, TopicRule rule) { m_topicRules.insert(kind, std::move(rule)); }
    bool mayWatch(const QString &userId, const QString &topic);

    // Entry of the HTTP side (called by the front for every complete request).
    void dispatch(const HttpRequest &request, QTcpSocket *socket);

private:
    void serve(const HttpRequest &request, QPointer<QTcpSocket> socket);
    // The request was done; its answer never arrives whole.
    void loseAnswer(QTcpSocket *socket, const HttpReply &reply, const HttpRequest &request);
    HttpReply handle(const HttpRequest &request);
    HttpReply handleTestControl(const HttpRequest &request);
    void write(QTcpSocket *socket, const HttpReply &reply, const HttpRequest &request);

    StandinOptions m_options;
    Database m_db;
    Faults m_faults;
    StandinRouter m_router;
    Passwords m_passwords;
    Throttle m_tries;
    LiveHub *m_live = nullptr;
    HttpFront *m_front = nullptr;
    quint16 m_port = 0;
    qint64 m_clockOffsetMs = 0;
    QHash<QString, TopicRule> m_topicRules;
    QList<QPointer<QTcpSocket>> m_stalled;
};

// Fills an empty data folder with a demo company (demo_seed.cpp).
void seedDemo(StandinServer &server, const QString &password);
