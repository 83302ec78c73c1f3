#pragma once
// The change keys the refresh hub counts and the live topics the server
// publishes on, built in one place so that the one who announces a change
// and the one who watches for it cannot spell a key differently.
#include <QString>
#include <QStringList>

namespace keys {

// Everything: a resync, a new company, a new chain.
inline QString all() { return QStringLiteral("all"); }

// Whole kinds of record.
inline QString tasks() { return QStringLiteral("tasks"); }
inline QString projects() { return QStringLiteral("projects"); }
inline QString purchases() { return QStringLiteral("purchases"); }
inline QString quotations() { return QStringLiteral("quotations"); }
inline QString expenses() { return QStringLiteral("expenses"); }
inline QString inbox() { return QStringLiteral("inbox"); }
inline QString chat() { return QStringLiteral("chat"); }
// The company's members, roles and join requests.
inline QString org() { return QStringLiteral("org"); }

// One record.
inline QString task(const QString &id) { return QStringLiteral("task:") + id; }
inline QString project(const QString &id) { return QStringLiteral("project:") + id; }
inline QString purchase(const QString &id) { return QStringLiteral("purchase:") + id; }
inline QString quotation(const QString &id) { return QStringLiteral("quotation:") + id; }

} // namespace keys

namespace topics {

// The chosen company's topic; held by the session while it works in it.
inline QString org(const QString &id) { return QStringLiteral("org:") + id; }
inline QString project(const QString &id) { return QStringLiteral("project:") + id; }
inline QString task(const QString &id) { return QStringLiteral("task:") + id; }

} // namespace topics
