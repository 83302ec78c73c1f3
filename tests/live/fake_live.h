/*
 * Gives tests a scripted peer on a local WebSocket and the credentials a client signs in with.
 * Each accepted socket gets an entry in `conns`, and its text frames go through `onFrame`, which
 * logs them, then updates that entry and replies. Tests steer it through the public switches, push
 * messages with `event` or `publish`, break links with `dropAll` or `closeAll`, and read back the
 * entries and counters. Everything runs from Qt's event loop, so a test has to let the loop run
 * before it checks a result.
 */
#pragma once
// A tiny live server for the connection's own tests: it records every frame,
// answers "auth" with "ready" (or closes with a chosen code), answers pings
// when told to, and can refuse or drop sockets.
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>
#include <optional>

class FakeLive : public QObject {
public:
    struct Conn {
        QPointer<QWebSocket> socket;
        QList<QJsonObject> frames;
        QStringList topics; // subscribed now, in order
        bool ready = false;
        int count(const QString &type) const {
            int n = 0;
            for (const auto &f : frames) n += f.value("type").toString() == type;
            return n;
        }
        // Joins topic and token because a frame normally carries just one: "auth" frames yield
        // tokens, "subscribe" frames yield topics. A frame with neither adds an empty string.
        QStringList sent(const QString &type) const {
            QStringList out;
            for (const auto &f : frames)
                if (f.value("type").toString() == type)
                    out << f.value("topic").toString() + f.value("token").toString();
            return out;
        }
    };

    bool refuse = false; // close every new socket at once
    bool answerPings = true;
    // The token accepted by "auth"; any other gets a close with `refusalCode`.
    std::optional<QString> acceptToken;
    int refusalCode = 4401;
    bool silent = false; // never answer "auth"

    FakeLive() : server_("fake-live", QWebSocketServer::NonSecureMode) {
        // Port 0 lets the system pick a free port, so several servers can run side by side;
        // `server()` reports the one chosen.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *ws = server_.nextPendingConnection()) {
                ws->setParent(this);
                if (refuse) {
                    ws->close();
                    ws->deleteLater();
                    // A refused socket gets no entry, so `conns.size()` counts accepted ones only.
                    ++refused;
                    continue;
                }
                conns.append(Conn{ws, {}, {}, false});
                // The handler keeps an index, not a reference, since a later append may move the
                // entries. Entries must therefore not be removed or reordered.
                const int i = int(conns.size()) - 1;
                connect(ws, &QWebSocket::textMessageReceived, this, [this, i](const QString &t) { onFrame(i, t); });
                // Deleting the socket nulls its QPointer, which is how the entry shows it is gone.
                // The deletion is deferred, so `open()` may still count a socket just after it
                // disconnects.
                connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
            }
        });
    }

    QString server() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    // Entries stay after their socket goes, so a test can still read what an earlier connection
    // sent.
    QList<Conn> conns;
    int refused = 0;

    Conn &last() { return conns.last(); }
    // `ready` is not reset on disconnect, hence the extra check of the socket.
    bool lastReady() const { return !conns.isEmpty() && conns.last().ready && conns.last().socket; }
    int open() const {
        int n = 0;
        for (const auto &c : conns) n += !c.socket.isNull();
        return n;
    }

    void sendAll(const QJsonObject &msg) {
        const QString text = QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact));
        for (auto &c : conns)
            if (c.socket && c.ready) c.socket->sendTextMessage(text);
    }
    void event(const QString &type, const QJsonObject &data = {}) { sendAll({{"type", type}, {"data", data}}); }
    // To the ready sockets that hold the topic, as the real server does.
    void publish(const QString &topic, const QString &type, const QJsonObject &data) {
        const QString text =
            QString::fromUtf8(QJsonDocument(QJsonObject{{"type", type}, {"topic", topic}, {"data", data}})
                                  .toJson(QJsonDocument::Compact));
        for (auto &c : conns)
            if (c.socket && c.ready && c.topics.contains(topic)) c.socket->sendTextMessage(text);
    }
    // Abort skips the closing handshake, like a lost network, while `closeAll` gives the client a
    // close code to react to.
    void dropAll() {
        for (auto &c : conns)
            if (c.socket) c.socket->abort();
    }
    void closeAll(int code) {
        for (auto &c : conns)
            if (c.socket) c.socket->close(QWebSocketProtocol::CloseCode(code));
    }

private:
    void reply(int i, const QJsonObject &msg) {
        if (conns[i].socket)
            conns[i].socket->sendTextMessage(QString::fromUtf8(QJsonDocument(msg).toJson(QJsonDocument::Compact)));
    }
    void onFrame(int i, const QString &text) {
        const QJsonObject f = QJsonDocument::fromJson(text.toUtf8()).object();
        // Logged before any answer, so even an ignored or refused "auth" shows up in `sent`.
        conns[i].frames << f;
        const QString type = f.value("type").toString();
        if (type == "auth") {
            if (silent) return;
            if (acceptToken && f.value("token").toString() != *acceptToken) {
                conns[i].socket->close(QWebSocketProtocol::CloseCode(refusalCode));
                return;
            }
            conns[i].ready = true;
            reply(i, {{"type", "ready"}});
        } else if (type == "ping") {
            if (answerPings) reply(i, {{"type", "pong"}});
        } else if (type == "subscribe") {
            // Removing first keeps a topic single and moves it to the end: a, b followed by
            // subscribe a gives b, a.
            conns[i].topics.removeAll(f.value("topic").toString());
            conns[i].topics << f.value("topic").toString();
        } else if (type == "unsubscribe") {
            conns[i].topics.removeAll(f.value("topic").toString());
        }
    }

    QWebSocketServer server_;
};

// Credentials the test controls.
#include "core/live_credentials.h"
#include <QCoroTimer>

class FakeCredentials : public LiveCredentials {
public:
    QString url;
    std::optional<QString> accessToken = QStringLiteral("t1");
    std::optional<QString> refreshToken = QStringLiteral("r1");
    // What a renewal does: the new access token, or none for a refusal.
    std::function<bool(FakeCredentials &)> onRenew = [](FakeCredentials &c) {
        c.accessToken = QStringLiteral("t2");
        return true;
    };
    int renewals = 0, clears = 0, signOuts = 0;

    QString server() const override { return url; }
    std::optional<QString> access() const override { return accessToken; }
    std::optional<QString> refresh() const override { return refreshToken; }
    QCoro::Task<bool> renew() override {
        // Counted before the wait, so a test can see that a renewal has begun and act while it is
        // still running.
        ++renewals;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5)); // a real wait, like the REST call
        // Runs after the wait, so the tokens stay unchanged until then and this object must
        // outlive it.
        co_return onRenew(*this);
    }
    QCoro::Task<void> clearTokens() override {
        ++clears;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        accessToken.reset();
        refreshToken.reset();
    }
    void signedOut() override { ++signOuts; }
};
