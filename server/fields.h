#pragma once
// The typed field readers every write shares: money and days. Each adds a field error
// under the field's key, so a form shows the message beside the field.
#include "http_util.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

class Database;

namespace fields {

// The field error texts. Too many decimals reads as the client's own check of a typed
// amount does, so the form shows one message whichever side refused it.
inline const char *const kMoneyNotAmount = "Write the amount in rupees, like 1250.50.";
inline const char *const kMoneyTooPrecise = kMoneyNotAmount;
inline const char *const kMoneyNotAboveZero = "The amount must be more than 0.";

// An amount of rupees: digits with at most two decimals, as text or as a JSON number
// ("1,250" and "1e3" are refused). Gives the amount as sent (trimmed); none with the
// reason in *problem.
std::optional<QString> moneyValue(const QJsonValue &v, bool aboveZero, QString *problem);

// A money key of a body. present: the key was sent; null: it was sent as null.
struct Money {
    bool present = false;
    bool null = false;
    QString text; // the amount when it is one; empty with an error added
};
Money money(const QJsonObject &body, const QString &key, FieldErrors &errors, bool aboveZero);

// An ISO day (YYYY-MM-DD) under key: absent or null gives none (present tells which).
std::optional<QDate> day(const QJsonObject &body, const QString &key, FieldErrors &errors, bool *present = nullptr,
                         const QString &message = "Enter a day as YYYY-MM-DD.");

// The day it is now in the company's time zone (its record's "timezone"); UTC when it
// has none or an unknown one. The machine's own zone never counts.
QDate companyToday(Database &db, const QString &orgId);

} // namespace fields
