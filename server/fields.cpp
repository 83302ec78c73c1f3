/*
 * Turns raw JSON values into checked amounts and days, and works out a company's current date. Bad
 * input becomes a message for the form and an empty result, while a key that was not sent is not
 * an error here; callers that need it must say so.
 */
#include "fields.h"

#include "database.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace fields {

std::optional<QString> moneyValue(const QJsonValue &v, bool aboveZero, QString *problem) {
    QString t;
    if (v.isString())
        t = v.toString().trimmed();
    else if (v.isDouble())
        t = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    // Takes any number of decimals, so "12.345" gets past the shape and is refused by the check
    // for precision instead.
    static const QRegularExpression shape("^(\\d{1,12})(?:\\.(\\d+))?$");
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch()) {
        *problem = kMoneyNotAmount;
        return std::nullopt;
    }
    if (m.captured(2).size() > 2) {
        *problem = kMoneyTooPrecise;
        return std::nullopt;
    }
    // Nothing left without zeros and the point means zero: "0.00" is refused, "0.05" leaves "5".
    if (aboveZero && QString(t).remove('0').remove('.').isEmpty()) {
        *problem = kMoneyNotAboveZero;
        return std::nullopt;
    }
    return t;
}

Money money(const QJsonObject &body, const QString &key, FieldErrors &errors, bool aboveZero) {
    Money out;
    if (!body.contains(key)) return out;
    out.present = true;
    const QJsonValue v = body.value(key);
    if (v.isNull()) {
        out.null = true;
        return out;
    }
    QString problem;
    if (const auto text = moneyValue(v, aboveZero, &problem))
        out.text = *text;
    else
        errors.add(key, problem);
    return out;
}

std::optional<QDate> day(const QJsonObject &body, const QString &key, FieldErrors &errors, bool *present,
                         const QString &message) {
    if (present) *present = body.contains(key);
    const QJsonValue v = body.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    // A value that is not text becomes an invalid date and fails like a malformed one.
    const QDate d = v.isString() ? QDate::fromString(v.toString().trimmed(), Qt::ISODate) : QDate();
    if (!d.isValid()) {
        errors.add(key, message);
        return std::nullopt;
    }
    return d;
}

QDate companyToday(Database &db, const QString &orgId) {
    const QByteArray zoneId =
        db.scalar("SELECT timezone FROM orgs WHERE id = ?", {orgId}).toString().trimmed().toUtf8();
    // Uses the database's clock, first as UTC, then moved to the company's zone.
    const QDateTime now = db.now().toUTC();
    if (!zoneId.isEmpty()) {
        const QTimeZone zone(zoneId);
        if (zone.isValid()) return now.toTimeZone(zone).date();
    }
    return now.date();
}

} // namespace fields
