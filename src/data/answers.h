#pragma once
// Turning answers into records, and the numbers readers' date ranges.
#include "api/json_reader.h"
#include "api/json_tape.h"
#include "core/api.h"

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

// The same from the answer's bytes. Plain JSON is read straight from them; anything
// else is decoded as get() does and read as above, so the outcome is the same.
template <typename T> T one(const QByteArray &raw) {
    const std::optional<JsonTape> tape = JsonTape::read(raw);
    if (!tape) return one<T>(decodeAnswer(raw));
    if (tape->kind(0) != JsonTape::Kind::Object) wrongShape("an object");
    return T::fromJson(JsonSource(*tape, 0));
}

namespace detail {
template <typename T> QList<T> manyAt(const JsonTape &tape, quint32 node) {
    if (tape.kind(node) != JsonTape::Kind::Array) wrongShape("a list");
    const quint32 n = tape.count(node);
    QList<T> out;
    out.reserve(n);
    quint32 e = node + 1;
    for (quint32 i = 0; i < n; ++i, e = tape.next(e)) {
        if (tape.kind(e) != JsonTape::Kind::Object) wrongShape("a list of objects");
        out.append(T::fromJson(JsonSource(tape, e)));
    }
    return out;
}
} // namespace detail

template <typename T> QList<T> many(const QByteArray &raw) {
    const std::optional<JsonTape> tape = JsonTape::read(raw);
    if (!tape) return many<T>(decodeAnswer(raw));
    return detail::manyAt<T>(*tape, 0);
}

template <typename T> QList<T> paged(const QByteArray &raw) {
    const std::optional<JsonTape> tape = JsonTape::read(raw);
    if (!tape) return paged<T>(decodeAnswer(raw));
    if (tape->kind(0) != JsonTape::Kind::Object) wrongShape("a page");
    const quint32 results = tape->member(0, "results");
    if (!results || tape->kind(results) != JsonTape::Kind::Array) wrongShape("a page with results");
    return detail::manyAt<T>(*tape, results);
}

} // namespace answers

// {from, to} of "this_month", "last_month" or "three_months" (any other text
// counts as this month), as of `today`.
QVariantMap periodQuery(const QString &period, const QDate &today = QDate::currentDate());
