/*
 * Reads text values from an event's data and renders the event for diagnostics.
 */
#include "live_event.h"

#include <QJsonDocument>

std::optional<QString> LiveEvent::id(const QString &key) const {
    // A missing key gives an undefined value, which the text check rejects too.
    const QJsonValue v = data.value(key);
    if (!v.isString()) return std::nullopt;
    QString s = v.toString();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QString LiveEvent::toString() const {
    return QStringLiteral("LiveEvent(") + type + QStringLiteral(", ") +
           QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)) + QStringLiteral(")");
}
