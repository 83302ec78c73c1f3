#pragma once
// What the chat screens work out from rooms and messages, apart from widgets.
#include "api/models/chat.h"

#include <QList>
#include <QString>

// "org" for the company room, else the project's id.
QString roomKey(const ChatRoom &room);
// The second line of a room row: who wrote the last message and what.
QString roomSubtitle(const ChatRoom &room, const QString &myId);
// The files of loaded, kept messages, newest first, at most four.
QList<ChatMessage> filesInChat(const QList<ChatMessage> &messages);
// Whether message `i` (oldest first) starts a local calendar day.
bool startsDay(const QList<ChatMessage> &messages, qsizetype i);
// The meta line above a bubble.
QString metaLine(const ChatMessage &message, bool own);
