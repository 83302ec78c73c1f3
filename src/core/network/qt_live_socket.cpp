/*
 * Passes a QWebSocket's signals on to the handlers given to open(), skipping those left empty. The
 * QWebSocket is a child of this object, so it is freed along with it once discard() has run.
 */
#include "core/network/qt_live_socket.h"

#include <QWebSocket>

QtLiveSocket::QtLiveSocket(QObject *owner)
    : QObject(owner), socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {}

void QtLiveSocket::open(const QUrl &url, Handlers handlers) {
    on_ = std::move(handlers);
    // A handler may discard this socket: that frees it on a later turn, so the
    // handler being called outlives its call.
    connect(socket_, &QWebSocket::connected, this, [this] {
        if (on_.connected) on_.connected();
    });
    connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString &frame) {
        if (on_.text) on_.text(frame);
    });
    connect(socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &) {
        if (on_.binary) on_.binary();
    });
    connect(socket_, &QWebSocket::disconnected, this, [this] {
        if (on_.disconnected) on_.disconnected();
    });
    connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                if (on_.failed) on_.failed();
            });
    socket_->open(url);
}

void QtLiveSocket::sendText(const QString &text) { socket_->sendTextMessage(text); }

// Cast without mapping, so codes outside Qt's named ones, such as the 4401 that Realtime checks
// for, come through unchanged.
int QtLiveSocket::closeCode() const { return int(socket_->closeCode()); }

void QtLiveSocket::discard() {
    // Cut before close(), so the disconnected signal that closing brings no longer reaches the
    // handlers.
    disconnect(socket_, nullptr, this, nullptr);
    socket_->close();
    deleteLater();
}
