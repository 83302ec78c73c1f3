/*
 * Declares the LiveSocket that runs on Qt's QWebSocket.
 */
#pragma once
#include "core/live_socket.h"

#include <QObject>

class QWebSocket;

class QtLiveSocket final : public QObject, public LiveSocket {
public:
    explicit QtLiveSocket(QObject *owner);

    void open(const QUrl &url, Handlers handlers) override;
    void sendText(const QString &text) override;
    int closeCode() const override;
    void discard() override;

private:
    /* Child of this object, created in the constructor; never deleted by hand. */
    QWebSocket *socket_;
    Handlers on_;
};
