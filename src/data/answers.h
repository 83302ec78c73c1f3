#pragma once
// Turning answers into records, and the numbers readers' date ranges.
#include "api/json_reader.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QVariantMap>

namespace answers {

[[noreturn]] void wrongShape(const char *what);

// The answer must be an object.
template <typename T> T one(const QJsonValue &json) {
    if (!json.isObject()) wrongShape("an object");
    return T::fromJson(json.toObject());
}

// The answer must be an array of objects, read in order.
template <typename T> QList<T> many(const QJsonValue &json) {
    if (!json.isArray()) wrongShape("a list");
    const QJsonArray array = json.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isObject()) wrongShape("a list of objects");
        out.append(T::fromJson(item.toObject()));
    }
    return out;
}

// The first page only: an object whose `results` is read with many().
template <typename T> QList<T> paged(const QJsonValue &json) {
    if (!json.isObject()) wrongShape("a page");
    const QJsonValue results = json.toObject().value(QLatin1String("results"));
    if (!results.isArray()) wrongShape("a page with results");
    return many<T>(results);
}

} // namespace answers

// {from, to} of "this_month", "last_month" or "three_months" (any other text
// counts as this month), as of `today`.
QVariantMap periodQuery(const QString &period, const QDate &today = QDate::currentDate());
