#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// The live channel's WebSocket, as the live client uses it.
class LiveSocket {
public:
    struct Handlers {
        std::function<void()> connected;
        std::function<void(const QString &frame)> text;
        std::function<void()> binary; // a frame not ours to read
        std::function<void()> disconnected;
        std::function<void()> failed; // a socket error; a disconnect may follow
    };
    virtual ~LiveSocket() = default;
    virtual void open(const QUrl &url, Handlers handlers) = 0;
    virtual void sendText(const QString &text) = 0;
    // The code of the close frame, or the normal code when the server sent none.
    virtual int closeCode() const = 0;
    // Closes the socket; no handler is called after, and it is freed on a later
    // turn, so a handler may discard the socket that called it.
    virtual void discard() = 0;
};
