/*
 * Listens on a local port and plays back canned responses chosen by request path. A test registers
 * them with answer, builds addresses from base and can afterwards read the targets that were asked
 * for. Everything runs on Qt signals, so the event loop must be running for a request to be
 * served.
 */
#pragma once
// A tiny HTTP/1.1 server on loopback for the update client's network tests.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class LocalHttp : public QObject {
public:
    struct Answer {
        QByteArray raw; // the whole response, head and body
        bool stall = false; // answer nothing and keep the connection open
        // Send the head and part of the body, then stop.
        qsizetype stallAfter = -1;
    };

    LocalHttp() {
        // Port 0 lets the system pick a free one, which base() then reads back.
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    void answer(const QByteArray &path, Answer a) { answers_.insert(path, std::move(a)); }

    // Without a length, the closing of the connection marks the end of the body.
    static QByteArray response(int status, const QByteArray &body, const QByteArray &extraHeaders = {},
                               bool withLength = true) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + extraHeaders;
        if (withLength) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        return head + body;
    }

    // The request targets seen so far (path and query).
    QList<QByteArray> requests;

private:
    void onRead(QTcpSocket *socket) {
        QByteArray &buffer = buffers_[socket];
        buffer += socket->readAll();
        // A head may arrive in pieces, so bytes are kept per socket until its blank line is in.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        buffer.clear();
        requests.append(target);
        // For "GET /a?x=1 HTTP/1.1" the recorded target is "/a?x=1", while the answer is looked up
        // under "/a".
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        const auto it = answers_.constFind(path);
        if (it == answers_.constEnd()) {
            socket->write(response(404, "no such file"));
            socket->disconnectFromHost();
            return;
        }
        if (it->stall) return;
        // The count covers the raw response from its first byte, head included, and the socket
        // stays open.
        if (it->stallAfter >= 0) {
            socket->write(it->raw.left(it->stallAfter));
            return;
        }
        socket->write(it->raw);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, Answer> answers_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};
