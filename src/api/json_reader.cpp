#include "api/json_reader.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <limits>

ReadError::ReadError(Kind kind, QString path, QString detail)
    : kind_(kind), path_(std::move(path)), detail_(std::move(detail)) {}

void ReadError::addOuter(QLatin1StringView key) {
    if (path_.isEmpty() || path_.startsWith(QLatin1Char('[')))
        path_.prepend(key);
    else
        path_ = key + QLatin1Char('.') + path_;
}

void ReadError::addOuterIndex(qsizetype index) {
    const QString idx = QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
    if (path_.isEmpty() || path_.startsWith(QLatin1Char('[')))
        path_.prepend(idx);
    else
        path_ = idx + QLatin1Char('.') + path_;
}

const char *ReadError::what() const noexcept {
    try {
        what_ = (path_.isEmpty() ? detail_ : path_ + QStringLiteral(": ") + detail_).toUtf8();
        return what_.constData();
    } catch (...) {
        return "record read failed";
    }
}

// ---- times and days ----

namespace {

struct Parsed {
    QDate date;
    QTime time;        // invalid when the text is a date alone
    bool hasZone = false;
    int offsetSecs = 0; // seconds ahead of UTC
};

class Cursor {
public:
    explicit Cursor(QStringView s) : s_(s) {}
    bool atEnd() const { return i_ >= s_.size(); }
    QChar peek() const { return atEnd() ? QChar() : s_[i_]; }
    bool eat(QChar c) {
        if (peek() != c || atEnd())
            return false;
        ++i_;
        return true;
    }
    // Exactly n ASCII digits.
    bool digits(int n, int *out) {
        if (s_.size() - i_ < n)
            return false;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const char16_t c = s_[i_ + k].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        i_ += n;
        *out = v;
        return true;
    }
    // One or more digits, giving milliseconds (digits past the third are dropped:
    // QDateTime holds milliseconds).
    bool fraction(int *ms) {
        int n = 0, v = 0;
        while (!atEnd()) {
            const char16_t c = s_[i_].unicode();
            if (c < u'0' || c > u'9')
                break;
            if (n < 3)
                v = v * 10 + (c - u'0');
            ++n;
            ++i_;
        }
        if (n == 0)
            return false;
        for (int k = n; k < 3; ++k)
            v *= 10;
        *ms = v;
        return true;
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
};

std::optional<Parsed> parseIso(QStringView text) {
    Cursor c(text);
    int y, mo, d;
    if (!c.digits(4, &y) || !c.eat(u'-') || !c.digits(2, &mo) || !c.eat(u'-') || !c.digits(2, &d))
        return std::nullopt;
    Parsed p;
    p.date = QDate(y, mo, d);
    if (!p.date.isValid())
        return std::nullopt;
    if (c.atEnd())
        return p;
    if (!c.eat(u'T') && !c.eat(u' '))
        return std::nullopt;
    int h, mi, sec = 0, ms = 0;
    if (!c.digits(2, &h) || !c.eat(u':') || !c.digits(2, &mi))
        return std::nullopt;
    if (c.eat(u':')) {
        if (!c.digits(2, &sec))
            return std::nullopt;
        if (c.eat(u'.') && !c.fraction(&ms))
            return std::nullopt;
    }
    if (h > 23 || mi > 59 || sec > 59)
        return std::nullopt;
    p.time = QTime(h, mi, sec, ms);
    if (c.eat(u'Z')) {
        p.hasZone = true;
    } else if (c.peek() == u'+' || c.peek() == u'-') {
        const int sign = c.peek() == u'-' ? -1 : 1;
        c.eat(c.peek());
        int oh, om;
        if (!c.digits(2, &oh) || !c.eat(u':') || !c.digits(2, &om) || oh > 23 || om > 59)
            return std::nullopt;
        p.hasZone = true;
        p.offsetSecs = sign * (oh * 3600 + om * 60);
    }
    if (!c.atEnd())
        return std::nullopt;
    return p;
}

QString describe(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a flag");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void failAt(ReadError::Kind kind, QLatin1StringView key, QString detail) {
    throw ReadError(kind, QString(key), std::move(detail));
}

} // namespace

std::optional<QDateTime> parseTimeText(QStringView text) {
    const auto p = parseIso(text);
    if (!p)
        return std::nullopt;
    if (!p->time.isValid())
        return p->date.startOfDay(); // local midnight, moved past a gap when there is one
    if (!p->hasZone) {
        // A local time. One that falls into a spring-forward gap does not exist; read it
        // with the offset before the gap, which lands the same distance past the gap.
        QDateTime local(p->date, p->time);
        if (local.isValid())
            return local;
        const QDateTime before = QDateTime(p->date.addDays(-1), p->time);
        const int offset = before.isValid() ? before.offsetFromUtc() : 0;
        return QDateTime(p->date, p->time, Qt::UTC).addSecs(-offset).toLocalTime();
    }
    return QDateTime(p->date, p->time, Qt::UTC).addSecs(-p->offsetSecs).toLocalTime();
}

std::optional<QDate> parseDayText(QStringView text) {
    const auto p = parseIso(text);
    if (!p)
        return std::nullopt;
    return p->date;
}

QDateTime parseTime(const QJsonValue &value) {
    if (!value.isString())
        throw ReadError(ReadError::Kind::Type, QString(), QStringLiteral("expected a time text, got ") + describe(value));
    const QString s = value.toString();
    auto t = parseTimeText(s);
    if (!t)
        throw ReadError(ReadError::Kind::Format, QString(), QStringLiteral("not an ISO-8601 time"));
    return *t;
}

QDate parseDay(const QJsonValue &value) {
    if (!value.isString())
        throw ReadError(ReadError::Kind::Type, QString(), QStringLiteral("expected a day text, got ") + describe(value));
    const QString s = value.toString();
    auto d = parseDayText(s);
    if (!d)
        throw ReadError(ReadError::Kind::Format, QString(), QStringLiteral("not an ISO-8601 date"));
    return *d;
}

QString jsonText(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return QString();
}

QString jsonText(const QJsonObject &object, QLatin1StringView key) { return jsonText(object.value(key)); }

// ---- the reader ----

void JsonReader::fail(ReadError::Kind kind, QLatin1StringView key, const char *detail) {
    failAt(kind, key, QString::fromLatin1(detail));
}

std::optional<QJsonValue> JsonReader::find(JsonKey key) const {
    const auto it = o_.constFind(key.name);
    if (it == o_.constEnd())
        return std::nullopt;
    QJsonValue v = it.value();
    if (v.isNull())
        return std::nullopt;
    return v;
}

QJsonObject JsonReader::objectValue(JsonKey key, const QJsonValue &v) {
    if (!v.isObject())
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("expected an object, got ") + describe(v));
    return v.toObject();
}

QString JsonReader::text(JsonKey key) const {
    auto v = find(key);
    if (!v)
        return QString();
    if (!v->isString())
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("expected a string, got ") + describe(*v));
    return v->toString();
}

std::optional<QString> JsonReader::optText(JsonKey key) const {
    auto v = find(key);
    if (!v)
        return std::nullopt;
    if (!v->isString())
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("expected a string, got ") + describe(*v));
    return v->toString();
}

namespace {
template <typename I> I wholeNumber(QLatin1StringView key, const std::optional<QJsonValue> &v) {
    if (!v)
        return 0;
    if (!v->isDouble())
        failAt(ReadError::Kind::Type, key, QStringLiteral("expected a number, got ") + describe(*v));
    const double d = std::trunc(v->toDouble());
    // The upper bound of qint64 is not exactly representable; compare against 2^63.
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = -lo; // 2^31 or 2^63
    if (!std::isfinite(d) || d < lo || d >= hi)
        failAt(ReadError::Kind::Type, key, QStringLiteral("number out of range"));
    return static_cast<I>(d);
}
} // namespace

int JsonReader::integer(JsonKey key) const { return wholeNumber<int>(key.name, find(key)); }

qint64 JsonReader::integer64(JsonKey key) const { return wholeNumber<qint64>(key.name, find(key)); }

bool JsonReader::flag(JsonKey key) const {
    auto v = find(key);
    if (!v)
        return false;
    if (!v->isBool())
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("expected true or false, got ") + describe(*v));
    return v->toBool();
}

QDateTime JsonReader::time(JsonKey key) const {
    auto t = optTime(key);
    if (!t)
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("required time is missing"));
    return *t;
}

std::optional<QDateTime> JsonReader::optTime(JsonKey key) const {
    auto v = find(key);
    if (!v)
        return std::nullopt;
    try {
        return parseTime(*v);
    } catch (ReadError &e) {
        e.addOuter(key.name);
        throw;
    }
}

QDate JsonReader::day(JsonKey key) const {
    auto d = optDay(key);
    if (!d)
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("required day is missing"));
    return *d;
}

std::optional<QDate> JsonReader::optDay(JsonKey key) const {
    auto v = find(key);
    if (!v)
        return std::nullopt;
    try {
        return parseDay(*v);
    } catch (ReadError &e) {
        e.addOuter(key.name);
        throw;
    }
}

QStringList JsonReader::texts(JsonKey key) const {
    QStringList out;
    auto v = find(key);
    if (!v)
        return out;
    if (!v->isArray())
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("expected an array, got ") + describe(*v));
    const QJsonArray a = v->toArray();
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &e : a) {
        if (!e.isString()) {
            ReadError err(ReadError::Kind::Type, QString(), QStringLiteral("expected a string, got ") + describe(e));
            err.addOuterIndex(i);
            err.addOuter(key.name);
            throw err;
        }
        out.append(e.toString());
        ++i;
    }
    return out;
}

QJsonObject JsonReader::object(JsonKey key) const {
    auto v = find(key);
    if (!v)
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("required object is missing"));
    return objectValue(key, *v);
}

std::optional<QJsonObject> JsonReader::optObject(JsonKey key) const {
    auto v = find(key);
    if (!v)
        return std::nullopt;
    return objectValue(key, *v);
}

QList<QJsonObject> JsonReader::objects(JsonKey key) const {
    QList<QJsonObject> out;
    auto v = find(key);
    if (!v)
        return out;
    if (!v->isArray())
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("expected an array, got ") + describe(*v));
    const QJsonArray a = v->toArray();
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &e : a) {
        if (!e.isObject()) {
            ReadError err(ReadError::Kind::Type, QString(), QStringLiteral("expected an object, got ") + describe(e));
            err.addOuterIndex(i);
            err.addOuter(key.name);
            throw err;
        }
        out.append(e.toObject());
        ++i;
    }
    return out;
}
