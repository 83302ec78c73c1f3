/*
 * Reads the stored address once at construction; after that, set() cleans typed text, writes the
 * preference and updates the held copy before listeners hear of it.
 */
#include "server_address.h"
#include "prefs.h"

ServerController::ServerController(Prefs &prefs, QObject *parent)
    : QObject(parent), prefs_(prefs), address_(prefs.get(QStringLiteral("server")).value_or(defaultAddress())) {}

QString ServerController::normalise(const QString &typed) {
    QString text = typed.trimmed();
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    if (text.isEmpty()) return defaultAddress();
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) return scheme + text.mid(scheme.size());
    }
    return QStringLiteral("http://") + text;
}

void ServerController::set(const QString &typed) {
    const QString next = normalise(typed);
    // Stored even when the address stays the same, so confirming the default makes it a set
    // preference.
    prefs_.set(QStringLiteral("server"), next);
    if (next == address_) return;
    address_ = next;
    emit changed(address_);
}
