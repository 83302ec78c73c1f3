#pragma once
// Every amount, date, time, size, count and name the client shows goes
// through one of these. They are pure: where a date is compared with today the
// current local time is a parameter (with the client's clock as default), so
// tests and callers that already hold "now" can pass it in.
#include "clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace fmt {

// An amount in paise read exactly from the server's decimal text: optional
// white space around, an optional sign, digits with at most one "." (".5" and
// "5." are allowed). No thousands separators, exponents, "nan" or "inf".
// Fractions beyond paise are rounded half away from zero. None when the text
// is not such a number or does not fit.
std::optional<qint64> toPaise(const QString &text);
// Exact sum of decimal amounts (each read as for money; non-numbers count 0),
// as decimal text with two decimals ("1234.50").
QString sumAmounts(const QStringList &amounts);
// What the client refuses in a typed amount before it is sent: more than two
// decimals, since paise are the smallest amount kept (in the words of the
// server's own field error). The message, else none; a rupee sign, "," and
// white space are looked past, and anything else is the server's to judge.
std::optional<QString> amountEntryError(const QString &typed);
inline const QString tooManyDecimals = QStringLiteral("An amount has at most two decimals (paise), like 1250.50.");
// Rupee text of an amount in paise, as money() writes it.
QString moneyFromPaise(qint64 paise);

// Rupees with Indian digit grouping, paise only when not zero: 1234567.5 gives ₹12,34,567.50.
QString money(const std::optional<QString> &text);
inline QString money(const QString &text) { return money(std::optional<QString>(text)); }
inline QString money(const char *text) { return money(QString::fromUtf8(text)); }
// A decimal text as a number text, without decimals when whole (2.50 gives 2.5).
QString quantity(const std::optional<QString> &text);
inline QString quantity(const QString &text) { return quantity(std::optional<QString>(text)); }
inline QString quantity(const char *text) { return quantity(QString::fromUtf8(text)); }
// Whether a decimal text is zero (also when empty, absent or not a number).
bool isZero(const std::optional<QString> &text);
inline bool isZero(const QString &text) { return isZero(std::optional<QString>(text)); }
inline bool isZero(const char *text) { return isZero(QString::fromUtf8(text)); }

// "1 task", "0 tasks", "3 people".
QString count(qint64 n, const QString &noun, const std::optional<QString> &plural = std::nullopt);

// "Mon 5 Jan", with the year when it is not the year of now ("Fri 5 Jan 2024").
QString day(const QDate &date, const QDateTime &now = appNow());
QString day(const QDateTime &date, const QDateTime &now = appNow());
// "Monday 5 January", never a year.
QString longDay(const QDate &date);
QString longDay(const QDateTime &date);
// "2025-01-05": the form in which dates go to the server.
QString isoDay(const QDate &date);
QString isoDay(const QDateTime &date);
// Calendar days from now's local date to the date's; DST changes don't count.
int daysFromToday(const QDate &date, const QDateTime &now = appNow());
int daysFromToday(const QDateTime &date, const QDateTime &now = appNow());
// "today", "yesterday", "tomorrow" or day().
QString nearDay(const QDate &date, const QDateTime &now = appNow());
QString nearDay(const QDateTime &date, const QDateTime &now = appNow());
// List stamp: "14:30" today, "Tue" within the last six days, else "5 Jan".
QString stamp(const QDateTime &time, const QDateTime &now = appNow());
// "9:30 AM", "12:05 AM".
QString clock(const QDateTime &time);
QString clock(const QTime &time);
// "today, 2:05 PM", "Mon 5 Jan, 9:00 AM".
QString dayAndTime(const QDateTime &time, const QDateTime &now = appNow());
// The server's "14:05:00" as "2:05 PM"; a text with no ":" comes back unchanged.
QString timeOfDay(const QString &text);
// "just now", "5 min ago", "2 hours ago" (today only), else nearDay().
QString ago(const QDateTime &time, const QDateTime &now = appNow());
// "512 B", "2 KB", "2.5 MB".
QString fileSize(qint64 bytes);
// First word of a full name ("" for an empty one).
QString firstName(const QString &name);
// "AR" for "Asha Rao", "A" for "Asha", "?" for none. Whole characters only.
QString initials(const QString &name);
// First character upper-cased, or "?".
QString initial(const QString &name);
// A stable tone name for a text: "blue", "green", "grey" or "amber".
QString toneFor(const QString &text);

} // namespace fmt
