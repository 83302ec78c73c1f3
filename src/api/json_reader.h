#pragma once
// Reading the server's JSON into records.
//
// Every record has one `fromJson(const JsonSource &)` built on JsonReader, reading
// either Qt's object or a node of a JsonTape (src/api/json_tape.h) alike. The rules
// are the same for every record: an absent key and a null value are alike (empty text,
// 0, false, empty list; optional parts stay absent); a value of the wrong JSON kind, a
// time or day text that is not ISO-8601, or a missing required part fails the whole
// read with a ReadError. Qt's own conversions are silent (toString() of a number is
// ""), so the kind is tested before every read.
#include "api/json_source.h"
#include "api/json_tape.h"

#include <QCborMap>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

// The failure of a record read. Not an ApiError: it has no message for the user, and
// views show it as a load error.
class ReadError : public std::exception {
public:
    enum class Kind {
        Type, // a value of the wrong JSON kind, or a required value missing
        Format, // a time or day text that is not ISO-8601
    };

    ReadError(Kind kind, QString path, QString detail);

    Kind kind() const { return kind_; }
    // Where the read failed, such as "assignee.id" or "checklist[2].text".
    const QString &path() const { return path_; }
    const QString &detail() const { return detail_; }

    // Prefixes the path with the enclosing key or index as the error travels outwards.
    void addOuter(QLatin1StringView key);
    void addOuterIndex(qsizetype index);

    const char *what() const noexcept override;

private:
    Kind kind_;
    QString path_;
    QString detail_;
    mutable QByteArray what_;
};

// A JSON key as written in a record reader: a literal, measured at compile time.
struct JsonKey {
    template <qsizetype N> constexpr JsonKey(const char (&s)[N]) : name(s, N - 1) {}
    // Static text only, like a literal: a layout knows a key again by its address.
    explicit constexpr JsonKey(QLatin1StringView n) : name(n) {}
    QLatin1StringView name;
};

// A timestamp (ISO-8601 date with an optional time of day and zone) in local time:
// the result's date() and time() are the local wall clock at that instant, and it
// carries the local offset of that instant. A text without a zone is a local time; a
// date alone is its local midnight. Fractions are kept to the millisecond.
QDateTime parseTime(const QJsonValue &value);
// A calendar date: the date as written, whatever the computer's zone. A date with a
// time of day is accepted and its date taken as written, without zone conversion.
QDate parseDay(const QJsonValue &value);

// The same parsers on a text; nullopt when the text is not in the accepted grammar.
std::optional<QDateTime> parseTimeText(QStringView text);
std::optional<QDate> parseDayText(QStringView text);

// A value as text, for the few places where the client reads loose objects (a
// material line's purchase, a notification category): a string as it is, a whole
// number without decimals, a flag as "true"/"false", nothing or null as "", an
// array or object as compact JSON.
QString jsonText(const QJsonValue &value);
QString jsonText(const QJsonObject &object, QLatin1StringView key);

// Where each key a record reader asks for stood in the last object it read. The
// objects of one record mostly carry the same keys, so a key is first looked for at its
// old place, which takes one comparison instead of Qt's search through the keys; what is
// not there is searched for as before. Only where keys are found changes, never what a
// read gives.
class JsonLayout {
    friend class JsonReader;
    struct Place {
        const char *asked; // the reader's literal, to know it again without comparing texts
        QByteArray name; // the key as the reader asked for it
        QCborValue key; // the same, to compare with the object's key in place
        qsizetype index = -1; // where it stood; -1 when it was absent
    };
    std::vector<Place> places_; // in the order the reader asks
    // The same on a tape: where the key stood, as nodes from where the reader's search
    // starts (just past the value found before), so that a value of another size before
    // it moves nothing when keys are asked for in the server's order.
    struct TapePlace {
        const char *asked;
        quint32 step = 0; // from the search's start, modulo 2^32
        bool there = false; // false: absent
    };
    std::vector<TapePlace> tapePlaces_;
};

// One layout per record type and thread (records are read on any thread).
template <typename T> inline thread_local JsonLayout jsonLayout;

class JsonReader {
public:
    explicit JsonReader(const JsonSource &source);
    // The same reads, remembering where the keys stood in the layout.
    JsonReader(const JsonSource &source, JsonLayout &layout);

    QString text(JsonKey key) const;
    std::optional<QString> optText(JsonKey key) const;
    // Identifiers are texts; a numeric identifier fails like any non-string, and a
    // missing, null or empty one fails like any other missing required value.
    QString id(JsonKey key) const;

    // Whole numbers; a real number is cut toward zero. A number outside the range
    // of the result fails.
    int integer(JsonKey key) const;
    qint64 integer64(JsonKey key) const;

    bool flag(JsonKey key) const;

    QDateTime time(JsonKey key) const;
    std::optional<QDateTime> optTime(JsonKey key) const;
    QDate day(JsonKey key) const;
    std::optional<QDate> optDay(JsonKey key) const;

    QStringList texts(JsonKey key) const;

    // Loose objects, held as copies of their maps.
    QJsonObject object(JsonKey key) const; // required
    std::optional<QJsonObject> optObject(JsonKey key) const;
    QList<QJsonObject> objects(JsonKey key) const;

    // Nested records, read by T::fromJson.
    template <typename T> T required(JsonKey key) const;
    template <typename T> std::optional<T> optional(JsonKey key) const;
    template <typename T> QList<T> list(JsonKey key) const;

    // Keys whose values the record does not hold: the same checks, nothing kept.
    void checkText(JsonKey key) const; // text or optional text
    void checkInteger(JsonKey key) const { (void)integer(key); }
    void checkFlag(JsonKey key) const { (void)flag(key); }
    void checkTime(JsonKey key) const { checkTime(key, true); }
    void checkOptTime(JsonKey key) const { checkTime(key, false); }
    void checkDay(JsonKey key) const { checkDay(key, true); }
    void checkOptDay(JsonKey key) const { checkDay(key, false); }
    void checkTexts(JsonKey key) const;
    // Nested records checked alone: on a tape, their texts are not made.
    template <typename T> void check(JsonKey key) const;
    template <typename T> void checkOptional(JsonKey key) const;
    template <typename T> void checkList(JsonKey key) const;

    [[noreturn]] static void fail(ReadError::Kind kind, QLatin1StringView key, const char *detail);

private:
    // The value under key and its kind; Undefined when it is absent or null (the two
    // are alike).
    // Sixteen bytes, so that it comes back in registers.
    struct Found {
        qsizetype at; // a tape: the value's node; Qt's object: the member's index
        QJsonValue::Type type;
        bool missing() const { return type == QJsonValue::Undefined; }
        quint32 node() const { return quint32(at); }
    };
    QJsonObject::const_iterator it(const Found &f) const { return QJsonObject::const_iterator(o_, f.at); }
    Found find(JsonKey key) const;
    // The same, built into each read of json_reader.cpp: a key right after the last one
    // found, the usual case, then costs no call. The nested reads above call find().
    Found findInline(JsonKey key) const;
    Found qtFind(JsonKey key) const;
    Found search(JsonKey key) const;
    Found tapeFind(JsonKey key) const;
    Found tapeFindElsewhere(JsonKey key, size_t asked) const; // not right after the last one
    Found tapeSearch(JsonKey key) const;
    Found tapeFound(quint32 key) const;
    Found tapeRelearn(JsonKey key, size_t asked) const;
    // A tape array's first element and count; 0 elements when it is missing.
    quint32 tapeArray(JsonKey key, quint32 *count) const;
    // fn(index, node) for each of the n elements from first, each of kind `want`.
    template <typename F>
    void eachOnTape(JsonKey key, quint32 first, quint32 n, JsonTape::Kind want, const char *expected, F &&fn) const {
        for (quint32 i = 0, e = first; i < n; ++i, e = tape_->next(e)) {
            if (tape_->kind(e) != want) failElement(key, i, expected, typeOf(tape_->kind(e)));
            fn(i, e);
        }
    }
    static QJsonValue::Type typeOf(JsonTape::Kind kind); // null stays null here
    QString textOf(const Found &f) const {
        if (tape_) return checkOnly_ ? QString() : tape_->text(f.node());
        return it(f)->toString();
    }
    QJsonArray arrayAt(JsonKey key) const; // empty when missing
    double number(JsonKey key) const;
    struct Iso; // a time or day text in parts
    enum class IsoText { Missing, Bad, Good };
    IsoText iso(JsonKey key, const char *what, Iso *out) const;
    void checkTime(JsonKey key, bool required) const;
    void checkDay(JsonKey key, bool required) const;
    QJsonObject objectAt(JsonKey key, const Found &f) const;
    // The nested record at f, read whole or, on a tape, for its checks alone.
    template <typename T> T nested(JsonKey key, const Found &f, bool checkOnly) const;
    [[noreturn]] static void failKind(JsonKey key, const char *expected, QJsonValue::Type got);
    [[noreturn]] static void failMissing(JsonKey key, const char *what);
    [[noreturn]] static void failElement(JsonKey key, qsizetype index, const char *expected, QJsonValue::Type got);

    const QJsonObject *const o_;
    JsonLayout *const layout_ = nullptr;
    // The object's own keys (shared, not copied), to compare in place; none on a tape,
    // which then touches no Qt object at all.
    const std::optional<QCborMap> keys_;
    const qsizetype size_ = 0;
    mutable size_t asked_ = 0; // keys asked for so far
    // Reading a tape: the object's node, and the member after the last one found.
    const JsonTape *const tape_ = nullptr;
    const quint32 node_ = 0;
    mutable quint32 cursor_ = 0;
    // Read for the checks alone (JsonSource::checkOnly_): texts and loose objects come out empty.
    const bool checkOnly_ = false;
};

namespace json_reader_detail {
template <typename T> T readNested(QLatin1StringView key, const JsonSource &o) {
    try {
        return T::fromJson(o);
    } catch (ReadError &e) {
        e.addOuter(key);
        throw;
    }
}
template <typename T> T readElement(QLatin1StringView key, qsizetype index, const JsonSource &o) {
    try {
        return T::fromJson(o);
    } catch (ReadError &e) {
        e.addOuterIndex(index);
        e.addOuter(key);
        throw;
    }
}
} // namespace json_reader_detail

template <typename T> T JsonReader::nested(JsonKey key, const Found &f, bool checkOnly) const {
    if (tape_) {
        if (f.type != QJsonValue::Object) failKind(key, "an object", f.type);
        return json_reader_detail::readNested<T>(key.name, JsonSource(*tape_, f.node(), checkOnly));
    }
    return json_reader_detail::readNested<T>(key.name, objectAt(key, f));
}

template <typename T> T JsonReader::required(JsonKey key) const {
    const Found f = find(key);
    if (f.missing()) failMissing(key, "object");
    return nested<T>(key, f, checkOnly_);
}

template <typename T> std::optional<T> JsonReader::optional(JsonKey key) const {
    const Found f = find(key);
    if (f.missing()) return std::nullopt;
    return nested<T>(key, f, checkOnly_);
}

template <typename T> QList<T> JsonReader::list(JsonKey key) const {
    QList<T> out;
    if (tape_) {
        quint32 n = 0;
        const quint32 first = tapeArray(key, &n);
        out.reserve(n);
        eachOnTape(key, first, n, JsonTape::Kind::Object, "an object", [&](quint32 i, quint32 e) {
            out.append(json_reader_detail::readElement<T>(key.name, i, JsonSource(*tape_, e, checkOnly_)));
        });
        return out;
    }
    const QJsonArray a = arrayAt(key);
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &e : a) {
        if (e.type() != QJsonValue::Object) failElement(key, i, "an object", e.type());
        out.append(json_reader_detail::readElement<T>(key.name, i, e.toObject()));
        ++i;
    }
    return out;
}

template <typename T> void JsonReader::check(JsonKey key) const {
    const Found f = find(key);
    if (f.missing()) failMissing(key, "object");
    (void)nested<T>(key, f, true);
}

template <typename T> void JsonReader::checkOptional(JsonKey key) const {
    const Found f = find(key);
    if (!f.missing()) (void)nested<T>(key, f, true);
}

template <typename T> void JsonReader::checkList(JsonKey key) const {
    if (tape_) {
        quint32 n = 0;
        const quint32 first = tapeArray(key, &n);
        eachOnTape(key, first, n, JsonTape::Kind::Object, "an object", [&](quint32 i, quint32 e) {
            (void)json_reader_detail::readElement<T>(key.name, i, JsonSource(*tape_, e, true));
        });
        return;
    }
    const QJsonArray a = arrayAt(key);
    qsizetype i = 0;
    for (const auto &e : a) {
        if (e.type() != QJsonValue::Object) failElement(key, i, "an object", e.type());
        (void)json_reader_detail::readElement<T>(key.name, i, e.toObject());
        ++i;
    }
}
