/*
 * Moves the moment into the company's zone before taking its date: 20:00 UTC is already tomorrow
 * in Asia/Kolkata.
 */
#include "core/company_day.h"

#include <QTimeZone>

QDate companyDay(const QDateTime &now, const std::optional<QString> &zone) {
    if (zone && !zone->trimmed().isEmpty()) {
        const QTimeZone own(zone->trimmed().toUtf8());
        if (own.isValid()) return now.toTimeZone(own).date();
    }
    return now.toLocalTime().date();
}
