/*
 * Words a quotation's status as one short phrase, with a day where one is known. Both overloads
 * pass the same fields to one helper, so a card and a detail of the same quotation read alike.
 */
#include "ui/rows/quotation_line.h"

#include "core/format.h"

namespace {

QString lineOf(const QString &status, const std::optional<QDate> &prepareBy, const std::optional<QDateTime> &sentAt,
               bool isLate, const QDateTime &now) {
    if (status == QLatin1String("preparing"))
        return prepareBy ? "prepare by " + fmt::day(*prepareBy, now) : QStringLiteral("preparing");
    if (status == QLatin1String("rework"))
        return prepareBy ? "changes due " + fmt::day(*prepareBy, now) : QStringLiteral("client wants changes");
    if (status == QLatin1String("sent")) {
        // Without a sending time the follow-up reminder is dropped too, even when isLate is set.
        if (!sentAt) return QStringLiteral("sent");
        QString line = "sent " + fmt::nearDay(*sentAt, now);
        if (isLate) line += QStringLiteral(", follow up today");
        return line;
    }
    if (status == QLatin1String("approved")) return QStringLiteral("approved");
    // Any status not matched above also reads "rejected".
    return QStringLiteral("rejected");
}

} // namespace

QString quotationLine(const QuotationCard &q, const QDateTime &now) {
    return lineOf(q.status, q.prepareBy, q.sentAt, q.isLate, now);
}

QString quotationLine(const QuotationDetail &q, const QDateTime &now) {
    return lineOf(q.status, q.prepareBy, q.sentAt, q.isLate, now);
}
