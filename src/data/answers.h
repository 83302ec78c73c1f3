#pragma once
// Turning answers into records, and the numbers readers' date ranges.
#include "api/json_reader.h"
#include "api/json_tape.h"
#include "core/api.h"
#include "core/clock.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QVariantMap>
#include <limits>

namespace answers {

// A list reader asks for one page of this many and keeps no more, whatever the
// server sends; a chat page keeps the newest kChatPage of its messages.
constexpr int kPageSize = 100;
constexpr int kChatPage = 50;

[[noreturn]] void wrongShape(const char *what);

// The answer must be an object.
template <typename T> T one(const QJsonValue &json) {
    if (!json.isObject()) wrongShape("an object");
    return T::fromJson(json.toObject());
}

namespace detail {
template <typename T> QList<T> manyOf(const QJsonValue &json, qsizetype most) {
    if (!json.isArray()) wrongShape("a list");
    const QJsonArray array = json.toArray();
    const qsizetype n = qMin(array.size(), most);
    QList<T> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QJsonValue item = array.at(i);
        if (!item.isObject()) wrongShape("a list of objects");
        out.append(T::fromJson(item.toObject()));
    }
    return out;
}
} // namespace detail

// The answer must be an array of objects, read in order.
template <typename T> QList<T> many(const QJsonValue &json) {
    return detail::manyOf<T>(json, std::numeric_limits<qsizetype>::max());
}

// The first page only: an object whose `results` is read as many() reads, up to
// the page's size; what a server sends beyond it is not read.
template <typename T> QList<T> paged(const QJsonValue &json) {
    if (!json.isObject()) wrongShape("a page");
    const QJsonValue results = json.toObject().value(QLatin1String("results"));
    if (!results.isArray()) wrongShape("a page with results");
    return detail::manyOf<T>(results, kPageSize);
}

// The same from the answer's bytes. Plain JSON is read straight from them; anything
// else is decoded as get() does and read as above, so the outcome is the same.
// One object whose `results` are a page: of those only the first `mostResults`
// are read when the answer is plain JSON (the caller cuts the page either way).
template <typename T> T oneKeeping(const QByteArray &raw, quint32 mostResults) {
    const std::optional<JsonTape> tape = JsonTape::read(raw, mostResults);
    if (!tape) return one<T>(decodeAnswer(raw));
    if (tape->kind(0) != JsonTape::Kind::Object) wrongShape("an object");
    return T::fromJson(JsonSource(*tape, 0));
}

template <typename T> T one(const QByteArray &raw) { return oneKeeping<T>(raw, std::numeric_limits<quint32>::max()); }

namespace detail {
template <typename T>
QList<T> manyAt(const JsonTape &tape, quint32 node, quint32 most = std::numeric_limits<quint32>::max()) {
    if (tape.kind(node) != JsonTape::Kind::Array) wrongShape("a list");
    const quint32 n = qMin(tape.count(node), most);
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
    const std::optional<JsonTape> tape = JsonTape::read(raw, kPageSize);
    if (!tape) return paged<T>(decodeAnswer(raw));
    if (tape->kind(0) != JsonTape::Kind::Object) wrongShape("a page");
    const quint32 results = tape->member(0, "results");
    if (!results || tape->kind(results) != JsonTape::Kind::Array) wrongShape("a page with results");
    return detail::manyAt<T>(*tape, results, kPageSize);
}

} // namespace answers

// {from, to} of "this_month", "last_month" or "three_months" (any other text
// counts as this month), as of `today`.
QVariantMap periodQuery(const QString &period, const QDate &today = appToday());
