#pragma once
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

// One message of the live channel as the rest of the client sees it: its type
// ("task.changed", or "resync" raised by the connection itself after a
// reconnection) and a copy of its `data` object (empty when it had none).
struct LiveEvent {
    QString type;
    QJsonObject data;

    // The value under `key` when it is a non-empty text; a number, an empty
    // text or a missing key gives none.
    std::optional<QString> id(const QString &key) const;

    // For diagnostics only: "LiveEvent(type, {...})".
    QString toString() const;
};

Q_DECLARE_METATYPE(LiveEvent)
