#pragma once
// The live channel's server side: WebSocket clients at /ws/ authenticate with an access
// token ("auth" -> "ready"), subscribe to topics and receive the events published to
// those topics or to their user. Frames are never logged.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

class QTimer;
class QWebSocket;

class LiveHub : public QObject {
    Q_OBJECT
public:
    // Close codes the client acts on.
    static constexpr int kCloseTokenRefused = 4401;
    static constexpr int kCloseUserRefused = 4403;

    // What a valid access token grants: its user, its token pair, until when.
    struct Grant {
        QString userId;
        QString pair;
        qint64 expiresAtMs = 0;
    };
    using Authenticate = std::function<std::optional<Grant>(const QString &token)>;
    // Whether the user may watch the topic ("org:<id>", "project:<id>", "task:<id>").
    using TopicCheck = std::function<bool(const QString &userId, const QString &topic)>;

    explicit LiveHub(QObject *parent = nullptr);
    ~LiveHub() override;

    void setAuthenticator(Authenticate fn) { m_authenticate = std::move(fn); }
    void setTopicCheck(TopicCheck fn) { m_mayWatch = std::move(fn); }
    // The server's clock; a socket whose access token has expired (and was not
    // renewed with "auth") is closed with 4401.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Takes over a socket that the HTTP side upgraded.
    void attach(QWebSocket *socket);

    // Sends {"type", "topic", "data"} to every ready socket subscribed to the topic.
    void publish(const QString &topic, const QString &type, const QVariantMap &data = {});
    // Sends {"type", "data"} to every ready socket of the user, whatever it subscribed.
    void publishToUser(const QString &userId, const QString &type, const QVariantMap &data = {});
    // Both at once, each socket getting the event at most once: the topic's subscribers
    // and every socket of the given users (who may not be able to watch the topic).
    void publishToTopicAndUsers(const QString &topic, const QStringList &userIds, const QString &type,
                                const QVariantMap &data = {});

    // While held, events wait and go out in order on release; a write holds them until
    // its transaction has committed, and drops them when it was refused.
    void hold() { ++m_holdDepth; }
    void release(bool deliver);

    void dropAll(); // closes every socket without a close code
    void closeUser(const QString &userId, int code); // closes the user's sockets with the code
    void closePair(const QString &pair, int code); // closes the sockets signed in with the token pair
    void recheckUser(const QString &userId); // drops subscriptions the user may no longer watch
    void setPingsAnswered(bool answer) { m_answerPings = answer; }
    // Each socket is dropped this many ms after its "ready" (0: never).
    void setDropAfterReady(int ms) { m_dropAfterReady = ms; }
    void refuseConnectionsFor(int ms);
    bool isRefusing() const;

    int connectionCount() const { return int(m_clients.size()); }
    int readyCount(const QString &userId = {}) const;
    bool isSubscribed(const QString &userId, const QString &topic) const;

signals:
    void clientsChanged();

private:
    struct Client {
        QPointer<QWebSocket> socket;
        QString userId; // empty until "auth" succeeded
        QSet<QString> topics;
        QString pair;
        qint64 expiresAtMs = 0;
    };

    void onMessage(QWebSocket *socket, const QString &text);
    void send(QWebSocket *socket, const QVariantMap &message);
    void forget(QWebSocket *socket);
    void closeExpired();
    qint64 nowMs() const;

    QHash<QWebSocket *, Client> m_clients;
    Authenticate m_authenticate;
    TopicCheck m_mayWatch;
    std::function<QDateTime()> m_clock;
    int m_holdDepth = 0;
    QList<std::function<void()>> m_held;
    QTimer *m_expiry = nullptr;
    bool m_answerPings = true;
    int m_dropAfterReady = 0;
    QDateTime m_refuseUntil;
};
