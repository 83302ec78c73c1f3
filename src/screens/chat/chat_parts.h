#pragma once
// The widget pieces of the chat screens: a room row, one message with its
// meta line and bubble, and the day header.
#include "api/models/chat.h"

#include <QWidget>
#include <functional>

class ZdRow;

// Keeps every text of a row on one line, cut with an ellipsis.
QWidget *oneLine(QWidget *row);

ZdRow *chatRoomRow(const ChatRoom &room, const QString &myId, bool open, std::function<void()> onTap);

// "TODAY", "YESTERDAY" or the short date, centred in muted capitals.
QWidget *dayHeader(const QDateTime &time);

// One message as the pane lists it: an optional day header, the meta line and
// the bubble, at the right for the user's own message.
class MessageItem : public QWidget {
    Q_OBJECT
public:
    MessageItem(const ChatMessage &message, bool own, bool withDay, int bubbleWidth,
                std::function<void(const StoredFile &)> open, QWidget *parent = nullptr);
    const ChatMessage &message() const { return message_; }
    bool withDay() const { return withDay_; }
    bool own() const { return own_; }
    // Whether this item shows `message` as it stands now.
    bool shows(const ChatMessage &message, bool own, bool withDay) const;

private:
    ChatMessage message_;
    bool own_;
    bool withDay_;
};
