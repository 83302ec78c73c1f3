/*
 * Derives keys, texts and groupings from rooms and messages without touching widgets or changing
 * its input.
 */
#include "screens/chat/chat_rules.h"

#include "core/format.h"

QString roomKey(const ChatRoom &room) { return room.project ? room.project->id : QStringLiteral("org"); }

QString roomSubtitle(const ChatRoom &room, const QString &myId) {
    // The order decides the text: removed beats body, and body beats file name, so a captioned
    // file shows its caption.
    if (!room.lastMessage) return QStringLiteral("No messages yet");
    const ChatMessage &m = *room.lastMessage;
    const QString who = m.author.id == myId ? QStringLiteral("You") : fmt::firstName(m.author.fullName);
    QString what;
    if (m.isDeleted)
        what = QStringLiteral("message removed");
    else if (!m.body.isEmpty())
        what = m.body;
    else if (m.file)
        what = m.file->name;
    return who + QStringLiteral(": ") + what;
}

QList<ChatMessage> filesInChat(const QList<ChatMessage> &messages) {
    QList<ChatMessage> out;
    // Messages come oldest first, so walking from the end gives the newest first and can stop at
    // four files.
    for (qsizetype i = messages.size() - 1; i >= 0 && out.size() < 4; --i)
        if (messages.at(i).file && !messages.at(i).isDeleted) out.append(messages.at(i));
    return out;
}

bool startsDay(const QList<ChatMessage> &messages, qsizetype i) {
    // The first message has none before it, so it starts a day; any other index must be below the
    // list's size.
    if (i <= 0) return true;
    return messages.at(i).createdAt.toLocalTime().date() != messages.at(i - 1).createdAt.toLocalTime().date();
}

QString metaLine(const ChatMessage &message, bool own) {
    QString line = fmt::clock(message.createdAt.toLocalTime());
    if (!own) line = fmt::firstName(message.author.fullName) + QStringLiteral(" · ") + line;
    if (message.editedAt) line += QStringLiteral(" · edited");
    return line;
}
