/*
 * Raises the error for answers of the wrong shape and turns a period's name into its first and
 * last day.
 */
#include "answers.h"

#include "core/format.h"

namespace answers {

void wrongShape(const char *what) {
    throw ReadError(ReadError::Kind::Type, QString(), QStringLiteral("the answer is not %1").arg(QLatin1String(what)));
}

} // namespace answers

QVariantMap periodQuery(const QString &period, const QDate &today) {
    const QDate firstOfMonth(today.year(), today.month(), 1);
    QDate from = firstOfMonth, to = today;
    if (period == QLatin1String("last_month")) {
        from = firstOfMonth.addMonths(-1);
        // On 15 March 2024 this gives 1 to 29 February.
        to = firstOfMonth.addDays(-1);
    } else if (period == QLatin1String("three_months")) {
        // On 15 March: 1 January to 15 March.
        from = firstOfMonth.addMonths(-2);
    }
    return {{QStringLiteral("from"), fmt::isoDay(from)}, {QStringLiteral("to"), fmt::isoDay(to)}};
}
