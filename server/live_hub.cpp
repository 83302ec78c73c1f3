/*
 * Keeps the connected web sockets with their user, expiry and topics, and sends published events
 * to those entitled to them. A socket is attached, must then authenticate, and only after that can
 * it ping or subscribe. Publishing looks through the shared client table, or queues the call while
 * a hold is open until the last release. Closing a socket can lead back into forget, which changes
 * that table, so the loops that close sockets work on copies.
 */
#include "live_hub.h"

#include <QTimer>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <utility>

LiveHub::LiveHub(QObject *parent) : QObject(parent), m_expiry(new QTimer(this)) {
    // The expiry check runs four times a second, so a socket may outlive its token by about 250
    // ms.
    m_expiry->setInterval(250);
    connect(m_expiry, &QTimer::timeout, this, &LiveHub::closeExpired);
    m_expiry->start();
}

// An injected clock replaces the system time for token expiry only; the refusal window further
// down uses the system time.
qint64 LiveHub::nowMs() const { return (m_clock ? m_clock() : QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch(); }

void LiveHub::closeExpired() {
    const qint64 now = nowMs();
    // Sockets are collected first and closed after the loop, because a close may remove entries
    // from m_clients. QPointer turns null if a socket is deleted in between.
    QList<QPointer<QWebSocket>> expired;
    for (Client &c : m_clients)
        if (!c.userId.isEmpty() && c.expiresAtMs > 0 && c.expiresAtMs <= now) {
            // Zero means no expiry to watch, so the next tick skips this client while its close is
            // still under way.
            c.expiresAtMs = 0; // closed once
            expired.append(c.socket);
        }
    for (const QPointer<QWebSocket> &socket : expired)
        if (socket) socket->close(QWebSocketProtocol::CloseCode(kCloseTokenRefused), "Token expired");
}

LiveHub::~LiveHub() {
    // The table is emptied and the signals are cut before each abort, so that no disconnected
    // signal calls forget on a hub that is being destroyed.
    const auto clients = m_clients;
    m_clients.clear();
    for (const Client &c : clients)
        if (c.socket) {
            c.socket->disconnect(this);
            c.socket->abort();
            c.socket->deleteLater();
        }
}

void LiveHub::attach(QWebSocket *socket) {
    // The hub takes ownership before anything can be refused. A refused socket is closed and
    // deleted later without ever entering m_clients.
    socket->setParent(this);
    const QString path = socket->requestUrl().path();
    if (path != "/ws/" && path != "/ws") {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "Unknown path");
        socket->deleteLater();
        return;
    }
    if (isRefusing()) {
        socket->close(QWebSocketProtocol::CloseCode(1013), "Try again later");
        socket->deleteLater();
        return;
    }
    m_clients.insert(socket, Client{socket, {}, {}});
    // Listening starts after the client is in the table, since onMessage ignores sockets it cannot
    // find there.
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { onMessage(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { forget(socket); });
    emit clientsChanged();
}

void LiveHub::forget(QWebSocket *socket) {
    // Only the call that really removes the entry deletes the socket and signals the change, so a
    // repeated call does nothing. Deletion is deferred because this runs inside the socket's own
    // signal.
    if (m_clients.remove(socket)) {
        socket->deleteLater();
        emit clientsChanged();
    }
}

void LiveHub::send(QWebSocket *socket, const QVariantMap &message) {
    // A socket that is closing is skipped silently; the message is not kept for later.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(message)).toJson(QJsonDocument::Compact)));
}

void LiveHub::onMessage(QWebSocket *socket, const QString &text) {
    auto it = m_clients.find(socket);
    if (it == m_clients.end()) return;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        send(socket, {{"type", "error"}, {"message", "Not a JSON object."}});
        return;
    }
    const QJsonObject msg = doc.object();
    const QString type = msg.value("type").toString();

    if (type == "auth") {
        const QString token = msg.value("token").toString();
        const std::optional<Grant> grant = (m_authenticate && !token.isEmpty()) ? m_authenticate(token) : std::nullopt;
        // A ready socket may authenticate again to renew its grant, but only as the same user. Its
        // topics were allowed for that user and are kept, so a switch of user closes the socket.
        if (!grant || (!it->userId.isEmpty() && grant->userId != it->userId)) {
            socket->close(QWebSocketProtocol::CloseCode(kCloseTokenRefused), "Token not accepted");
            return;
        }
        it->userId = grant->userId;
        it->pair = grant->pair;
        it->expiresAtMs = grant->expiresAtMs;
        send(socket, {{"type", "ready"}});
        if (m_dropAfterReady) {
            // A flapping server: the socket goes soon after it was made ready.
            QPointer<QWebSocket> s(socket);
            // The socket may be gone before the timer fires, so the lambda holds a QPointer and
            // not the raw pointer. A zero m_dropAfterReady turns this off.
            QTimer::singleShot(m_dropAfterReady, this, [s] {
                if (s) s->abort();
            });
        }
        emit clientsChanged();
        return;
    }
    if (it->userId.isEmpty()) {
        // Nothing but "auth" is heard before the token is accepted.
        socket->close(QWebSocketProtocol::CloseCode(kCloseTokenRefused), "Authenticate first");
        return;
    }
    if (type == "ping") {
        if (m_answerPings) send(socket, {{"type", "pong"}});
        return;
    }
    if (type == "subscribe" || type == "unsubscribe") {
        const QString topic = msg.value("topic").toString();
        if (topic.isEmpty()) {
            send(socket, {{"type", "error"}, {"message", "No topic."}});
            return;
        }
        // Leaving a topic needs no right and is confirmed even if the client never followed it.
        if (type == "unsubscribe") {
            it->topics.remove(topic);
            send(socket, {{"type", "unsubscribed"}, {"topic", topic}});
            return;
        }
        // With no m_mayWatch set, every subscription is refused.
        if (!m_mayWatch || !m_mayWatch(it->userId, topic)) {
            send(socket, {{"type", "error"}, {"topic", topic}, {"message", "You cannot follow this."}});
            return;
        }
        it->topics.insert(topic);
        send(socket, {{"type", "subscribed"}, {"topic", topic}});
        return;
    }
    send(socket, {{"type", "error"}, {"message", "Unknown message type."}});
}

void LiveHub::publish(const QString &topic, const QString &type, const QVariantMap &data) {
    // During a hold the whole call is queued with copies of its arguments. Recipients are chosen
    // at release, so a client that subscribes meanwhile gets the event.
    if (m_holdDepth > 0) {
        m_held.append([this, topic, type, data] { publish(topic, type, data); });
        return;
    }
    const QVariantMap message{{"type", type}, {"topic", topic}, {"data", data}};
    for (const Client &c : std::as_const(m_clients))
        if (!c.userId.isEmpty() && c.topics.contains(topic)) send(c.socket, message);
}

void LiveHub::publishToUser(const QString &userId, const QString &type, const QVariantMap &data) {
    if (m_holdDepth > 0) {
        m_held.append([this, userId, type, data] { publishToUser(userId, type, data); });
        return;
    }
    const QVariantMap message{{"type", type}, {"data", data}};
    for (const Client &c : std::as_const(m_clients))
        if (!c.userId.isEmpty() && c.userId == userId) send(c.socket, message);
}

// One pass with an "or" sends a single message to a user who is both listed and subscribed; two
// separate publishes would send two.
void LiveHub::publishToTopicAndUsers(const QString &topic, const QStringList &userIds, const QString &type,
                                     const QVariantMap &data) {
    if (m_holdDepth > 0) {
        m_held.append([this, topic, userIds, type, data] { publishToTopicAndUsers(topic, userIds, type, data); });
        return;
    }
    const QVariantMap message{{"type", type}, {"topic", topic}, {"data", data}};
    for (const Client &c : std::as_const(m_clients))
        if (!c.userId.isEmpty() && (c.topics.contains(topic) || userIds.contains(c.userId))) send(c.socket, message);
}

void LiveHub::release(bool deliver) {
    // Holds nest: at depth 2 a release only counts down to 1, and the next one acts. Only that
    // last release's deliver value decides, and a release without a hold is ignored.
    if (m_holdDepth == 0 || --m_holdDepth > 0) return;
    // The depth is already 0 here, so replayed calls are sent and not queued again. They run in
    // the order in which they were published.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    if (deliver)
        for (const auto &send : held) send();
}

void LiveHub::dropAll() {
    // A copy of the keys, since abort can make forget remove entries during the loop.
    const auto sockets = m_clients.keys();
    for (QWebSocket *s : sockets) s->abort();
}

void LiveHub::closeUser(const QString &userId, int code) {
    const auto clients = m_clients.values();
    for (const Client &c : clients)
        if (c.socket && c.userId == userId) c.socket->close(QWebSocketProtocol::CloseCode(code));
}

void LiveHub::closePair(const QString &pair, int code) {
    // Clients that are not authenticated have an empty pair, so an empty argument would otherwise
    // match them.
    if (pair.isEmpty()) return;
    const auto clients = m_clients.values();
    for (const Client &c : clients)
        if (c.socket && c.pair == pair) c.socket->close(QWebSocketProtocol::CloseCode(code));
}

void LiveHub::recheckUser(const QString &userId) {
    for (Client &c : m_clients) {
        if (c.userId != userId) continue;
        // Iterates over a copy because topics are removed on the way. The socket stays open and
        // the client is not told; it simply stops getting events for those topics.
        const QSet<QString> topics = c.topics;
        for (const QString &t : topics)
            if (!m_mayWatch || !m_mayWatch(userId, t)) c.topics.remove(t);
    }
}

void LiveHub::refuseConnectionsFor(int ms) { m_refuseUntil = QDateTime::currentDateTimeUtc().addMSecs(ms); }

// Before the first refuseConnectionsFor the time is invalid, which means not refusing. The window
// ends by itself.
bool LiveHub::isRefusing() const { return m_refuseUntil.isValid() && QDateTime::currentDateTimeUtc() < m_refuseUntil; }

// Counts authenticated sockets, not users: one user with two sockets gives 2. An empty userId
// counts them for all users.
int LiveHub::readyCount(const QString &userId) const {
    int n = 0;
    for (const Client &c : m_clients)
        if (!c.userId.isEmpty() && (userId.isEmpty() || c.userId == userId)) ++n;
    return n;
}

// True if at least one of the user's sockets follows the topic, as each socket has its own set.
bool LiveHub::isSubscribed(const QString &userId, const QString &topic) const {
    for (const Client &c : m_clients)
        if (c.userId == userId && c.topics.contains(topic)) return true;
    return false;
}
