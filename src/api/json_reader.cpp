#include "api/json_reader.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTime>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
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

namespace json_reader_detail {

// The parts of an ISO-8601 text, checked against the grammar and the calendar; the
// QDate and QTime are built only by the callers that keep them.
struct Parsed {
    int year = 0, month = 0, day = 0;
    int msOfDay = 0;
    bool hasZone = false;
    int offsetSecs = 0; // seconds ahead of UTC
    QDate date() const { return QDate(year, month, day); }
    QTime time() const { return QTime::fromMSecsSinceStartOfDay(msOfDay); }
};

} // namespace json_reader_detail

using json_reader_detail::Parsed;

struct JsonReader::Iso {
    Parsed parsed;
};

namespace {

template <typename C> inline bool isDigit(C c) { return c >= C('0') && c <= C('9'); }

// Exactly n ASCII digits at s[i]; the caller has checked that they are there.
template <typename C> [[gnu::always_inline]] inline bool digitsAt(const C *s, qsizetype i, int n, int *out) {
    int v = 0;
    for (int k = 0; k < n; ++k) {
        const C c = s[i + k];
        if (!isDigit(c)) return false;
        v = v * 10 + (c - C('0'));
    }
    *out = v;
    return true;
}

// As QDate::isValid for the years four digits write (no year 0 in Qt's calendar).
inline bool validDate(int year, int month, int day) {
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > days[month - 1]) return false;
    return month != 2 || day < 29 || (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0));
}

// Eight bytes of text against a pattern: 'd' for a digit, any other byte for itself
// ('?' for any ASCII byte, for the caller to check).
struct BytePattern {
    quint64 want = 0, limit = 0;
};
constexpr BytePattern bytePattern(const char (&text)[9]) {
    BytePattern r;
    for (int i = 0; i < 8; ++i) {
        const char c = text[i];
        r.want |= quint64(quint8(c == 'd' ? '0' : c == '?' ? 0 : c)) << (8 * i);
        r.limit |= quint64(c == 'd' ? 10 : c == '?' ? 0x80 : 1) << (8 * i);
    }
    return r;
}

// Whether the eight bytes at s fit the pattern, all at once; the digits' values are then
// in their bytes of *out.
inline bool fits(const char *s, BytePattern pattern, quint64 *out) {
    constexpr quint64 highs = 0x8080808080808080ULL;
    quint64 w;
    std::memcpy(&w, s, 8);
    const quint64 x = w ^ pattern.want; // a digit: its value; a sign: 0
    // A byte of x at or above its limit sets its high bit here (limits are at most 0x80,
    // and a byte from 0x80 up fails by its own high bit).
    if ((x | (x + (highs - pattern.limit))) & highs) return false;
    *out = x;
    return true;
}

inline int byteAt(quint64 w, int i) { return int((w >> (8 * i)) & 0xFF); }

// On UTF-16 units or on UTF-8 bytes alike: the grammar is ASCII only, so a text with
// anything else fails either way.
// Written into *out field by field, so that a caller reads it back without a stall.
template <typename C> bool parseIso(const C *s, qsizetype n, Parsed *out) {
    Parsed &p = *out;
    p = Parsed();
    int h = 0, mi = 0, sec = 0, ms = 0;
    if constexpr (sizeof(C) == 1) {
        // Bytes: YYYY-MM-DD and [T ]hh:mm in two or three words.
        static constexpr BytePattern date = bytePattern("dddd-dd-"), dateEnd = bytePattern("dd-dd-dd"),
                                     dayTime = bytePattern("dd?dd:dd");
        quint64 a, b;
        if (n < 10 || !fits(s, date, &a)) return false;
        if (n < 16) {
            if (!fits(s + 2, dateEnd, &b)) return false;
            b >>= 48; // DD into the two low bytes, as in the word below
        } else if (!fits(s + 8, dayTime, &b)) {
            return false;
        }
        p.year = byteAt(a, 0) * 1000 + byteAt(a, 1) * 100 + byteAt(a, 2) * 10 + byteAt(a, 3);
        p.month = byteAt(a, 5) * 10 + byteAt(a, 6);
        p.day = byteAt(b, 0) * 10 + byteAt(b, 1);
        if (!validDate(p.year, p.month, p.day)) return false;
        if (n == 10) return true;
        if (n < 16 || (s[10] != 'T' && s[10] != ' ')) return false;
        h = byteAt(b, 3) * 10 + byteAt(b, 4);
        mi = byteAt(b, 6) * 10 + byteAt(b, 7);
    } else {
        // YYYY-MM-DD
        if (n < 10 || !digitsAt(s, 0, 4, &p.year) || s[4] != C('-') || !digitsAt(s, 5, 2, &p.month) || s[7] != C('-') ||
            !digitsAt(s, 8, 2, &p.day))
            return false;
        if (!validDate(p.year, p.month, p.day)) return false;
        if (n == 10) return true;
        // [T ]hh:mm
        if (n < 16 || (s[10] != C('T') && s[10] != C(' ')) || !digitsAt(s, 11, 2, &h) || s[13] != C(':') ||
            !digitsAt(s, 14, 2, &mi))
            return false;
    }
    qsizetype i = 16;
    // [:ss[.fraction]]
    if (i < n && s[i] == C(':')) {
        if (n - i < 3 || !digitsAt(s, i + 1, 2, &sec)) return false;
        i += 3;
        if (i < n && s[i] == C('.')) {
            ++i;
            // One or more digits; those past the third are dropped (QDateTime holds milliseconds).
            int count = 0;
            while (i < n && isDigit(s[i])) {
                if (count < 3) ms = ms * 10 + (s[i] - C('0'));
                ++count;
                ++i;
            }
            if (count == 0) return false;
            for (int k = count; k < 3; ++k) ms *= 10;
        }
    }
    if (h > 23 || mi > 59 || sec > 59) return false;
    p.msOfDay = ((h * 60 + mi) * 60 + sec) * 1000 + ms;
    // [Z|+hh:mm|-hh:mm]
    if (i < n && s[i] == C('Z')) {
        p.hasZone = true;
        ++i;
    } else if (i < n && (s[i] == C('+') || s[i] == C('-'))) {
        const int sign = s[i] == C('-') ? -1 : 1;
        int oh, om;
        if (n - i < 6 || !digitsAt(s, i + 1, 2, &oh) || s[i + 3] != C(':') || !digitsAt(s, i + 4, 2, &om) || oh > 23 ||
            om > 59)
            return false;
        p.hasZone = true;
        p.offsetSecs = sign * (oh * 3600 + om * 60);
        i += 6;
    }
    if (i != n) return false;
    return true;
}

QString describe(QJsonValue::Type type) {
    switch (type) {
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

namespace {

// Local time, fast. Qt's own local-time conversion asks the C library, which re-checks
// the zone file on every call (a system call per timestamp, several per record). The
// zone's rules are looked up once here instead, and the offset is kept for the span
// between two transitions; a change of TZ starts afresh. Results carry the local offset
// of their instant, so date() and time() are the local wall-clock values.
class LocalZone {
public:
    // The local offset at an instant, or nullopt when the zone cannot be read this way.
    std::optional<int> offsetAt(qint64 utcMs) {
        refresh(utcMs);
        if (!usable_) return std::nullopt;
        if (utcMs >= from_ && utcMs < to_) return offset_;
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
        offset_ = zone_.offsetFromUtc(at);
        from_ = std::numeric_limits<qint64>::min();
        to_ = std::numeric_limits<qint64>::max();
        if (zone_.hasTransitions()) {
            const auto prev = zone_.previousTransition(at.addMSecs(1)); // at or before the instant
            const auto next = zone_.nextTransition(at);
            if (prev.atUtc.isValid()) from_ = prev.atUtc.toMSecsSinceEpoch();
            if (next.atUtc.isValid()) to_ = next.atUtc.toMSecsSinceEpoch();
            if (from_ > utcMs || to_ <= utcMs) // inconsistent answer: cache nothing
                from_ = to_ = 0;
        }
        return offset_;
    }

private:
    // Trusts the zone only when it agrees with the C library's idea of local
    // time, checked at the first instant asked about.
    void refresh(qint64 utcMs) {
        const char *env = std::getenv("TZ");
        if (ready_ && (env != nullptr) == hasEnv_ && (!env || env_ == env)) return;
        ready_ = true;
        hasEnv_ = env != nullptr;
        env_ = env ? env : "";
        from_ = to_ = 0;
        zone_ = QTimeZone::systemTimeZone();
        usable_ = zone_.isValid();
        if (usable_) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
            usable_ = zone_.offsetFromUtc(at) == at.toLocalTime().offsetFromUtc();
        }
    }

    bool ready_ = false;
    bool hasEnv_ = false;
    std::string env_;
    QTimeZone zone_;
    bool usable_ = false;
    qint64 from_ = 0, to_ = 0;
    int offset_ = 0;
};

thread_local LocalZone localZone;

qint64 msecsAsIfUtc(QDate date, int msOfDay) {
    constexpr qint64 unixEpochJulianDay = 2440588;
    return (date.toJulianDay() - unixEpochJulianDay) * 86400000 + msOfDay;
}

QDateTime withOffset(qint64 utcMs, int offset) {
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offset);
}

std::optional<QDateTime> localAtInstant(qint64 utcMs) {
    const auto offset = localZone.offsetAt(utcMs);
    if (!offset) return std::nullopt;
    return withOffset(utcMs, *offset);
}

// A wall-clock time without a zone. One that falls into a spring-forward gap does not
// exist; it is read with the offset before the gap, which lands as far past the gap.
std::optional<QDateTime> localAtWallClock(QDate date, int msOfDay) {
    const qint64 wall = msecsAsIfUtc(date, msOfDay);
    const auto guess = localZone.offsetAt(wall);
    if (!guess) return std::nullopt;
    const int a = *guess;
    const int b = *localZone.offsetAt(wall - a * 1000LL);
    if (a == b) return withOffset(wall - a * 1000LL, a);
    const int c = *localZone.offsetAt(wall - b * 1000LL);
    if (c == b) return withOffset(wall - b * 1000LL, b);
    const int before = std::min(b, c);
    return localAtInstant(wall - before * 1000LL);
}

// The same through Qt's local time, for a zone the fast path cannot read.
QDateTime slowLocalAtWallClock(QDate date, QTime time) {
    QDateTime local(date, time);
    if (local.isValid()) return local;
    const QDateTime before = QDateTime(date.addDays(-1), time);
    const int offset = before.isValid() ? before.offsetFromUtc() : 0;
    return QDateTime(date, time, Qt::UTC).addSecs(-offset).toLocalTime();
}

} // namespace

namespace {
QDateTime timeFrom(const Parsed *p) {
    const QDate date = p->date(); // a date alone is its midnight: msOfDay stays 0
    if (!p->hasZone) {
        if (auto t = localAtWallClock(date, p->msOfDay)) return *t;
        return slowLocalAtWallClock(date, p->time());
    }
    const qint64 utcMs = msecsAsIfUtc(date, p->msOfDay) - p->offsetSecs * 1000LL;
    if (auto t = localAtInstant(utcMs)) return *t;
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toLocalTime();
}
} // namespace

std::optional<QDateTime> parseTimeText(QStringView text) {
    Parsed p;
    if (!parseIso(text.utf16(), text.size(), &p)) return std::nullopt;
    return timeFrom(&p);
}

std::optional<QDate> parseDayText(QStringView text) {
    Parsed p;
    if (!parseIso(text.utf16(), text.size(), &p)) return std::nullopt;
    return p.date();
}

QDateTime parseTime(const QJsonValue &value) {
    if (!value.isString())
        throw ReadError(ReadError::Kind::Type, QString(),
                        QStringLiteral("expected a time text, got ") + describe(value.type()));
    const QString s = value.toString();
    auto t = parseTimeText(s);
    if (!t) throw ReadError(ReadError::Kind::Format, QString(), QStringLiteral("not an ISO-8601 time"));
    return *t;
}

QDate parseDay(const QJsonValue &value) {
    if (!value.isString())
        throw ReadError(ReadError::Kind::Type, QString(),
                        QStringLiteral("expected a day text, got ") + describe(value.type()));
    const QString s = value.toString();
    auto d = parseDayText(s);
    if (!d) throw ReadError(ReadError::Kind::Format, QString(), QStringLiteral("not an ISO-8601 date"));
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

namespace {
const QJsonObject noObject;
}

JsonReader::JsonReader(const JsonSource &source)
    : o_(source.object_ ? source.object_ : &noObject), tape_(source.tape_), node_(source.node_),
      cursor_(source.node_ + 1), checkOnly_(source.checkOnly_) {}

JsonReader::JsonReader(const JsonSource &source, JsonLayout &layout)
    : o_(source.object_ ? source.object_ : &noObject), layout_(&layout),
      keys_(source.object_ ? std::optional(QCborMap::fromJsonObject(*source.object_)) : std::nullopt),
      size_(source.object_ ? source.object_->size() : 0), tape_(source.tape_), node_(source.node_),
      cursor_(source.node_ + 1), checkOnly_(source.checkOnly_) {}

void JsonReader::fail(ReadError::Kind kind, QLatin1StringView key, const char *detail) {
    failAt(kind, key, QString::fromLatin1(detail));
}

QJsonValue::Type JsonReader::typeOf(JsonTape::Kind kind) {
    // In the order of JsonTape::Kind.
    static constexpr QJsonValue::Type types[] = {QJsonValue::Null,   QJsonValue::Bool,   QJsonValue::Bool,
                                                 QJsonValue::Double, QJsonValue::String, QJsonValue::Array,
                                                 QJsonValue::Object};
    return types[int(kind)];
}

namespace {
// Keys are short: compared in place rather than through a call, a word at a time
// (two overlapping words cover 4 to 16 bytes; nothing past either text is read).
[[gnu::always_inline]] inline bool sameKey(QByteArrayView name, QLatin1StringView key) {
    const qsizetype n = name.size();
    if (n != key.size()) return false;
    const char *a = name.data(), *b = key.data();
    const auto words = [&](auto word, qsizetype w) {
        decltype(word) a0, a1, b0, b1;
        std::memcpy(&a0, a, size_t(w));
        std::memcpy(&b0, b, size_t(w));
        std::memcpy(&a1, a + n - w, size_t(w));
        std::memcpy(&b1, b + n - w, size_t(w));
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    };
    if (n >= 8 && n <= 16) return words(quint64(), 8);
    if (n >= 4 && n < 8) return words(quint32(), 4);
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
} // namespace

inline JsonReader::Found JsonReader::tapeFound(quint32 key) const {
    const quint32 value = key + 1;
    cursor_ = tape_->next(value);
    // As typeOf(), with null as absent.
    static constexpr QJsonValue::Type types[] = {QJsonValue::Undefined, QJsonValue::Bool,   QJsonValue::Bool,
                                                 QJsonValue::Double,    QJsonValue::String, QJsonValue::Array,
                                                 QJsonValue::Object};
    return {value, types[int(tape_->kind(value))]};
}

// A key not at its remembered place: searched for, and its place remembered.
JsonReader::Found JsonReader::tapeRelearn(JsonKey key, size_t n) const {
    std::vector<JsonLayout::TapePlace> &places = layout_->tapePlaces_;
    const quint32 from = cursor_;
    const Found f = tapeSearch(key);
    const JsonLayout::TapePlace p{key.name.data(), f.node() - 1 - from, f.node() != 0};
    if (n < places.size())
        places[n] = p;
    else
        places.push_back(p);
    return f;
}

// Records ask for their keys in the order the answers carry them, so a key is mostly
// the member right after the last one found. Else, as the objects of one record mostly
// carry the same keys in the same order, it is looked for where it stood in the last
// one, counted from the value found before (a key of this very object, by the same
// name), then searched for.
[[gnu::always_inline]] inline JsonReader::Found JsonReader::tapeFind(JsonKey key) const {
    if (!layout_) return tapeSearch(key);
    const size_t n = asked_++;
    if (tape_->isKeyOf(cursor_, node_) && sameKey(tape_->bytes(cursor_), key.name)) return tapeFound(cursor_);
    return tapeFindElsewhere(key, n);
}

JsonReader::Found JsonReader::tapeFindElsewhere(JsonKey key, size_t n) const {
    const std::vector<JsonLayout::TapePlace> &places = layout_->tapePlaces_;
    if (n < places.size()) {
        const JsonLayout::TapePlace &p = places[n];
        const quint32 at = cursor_ + p.step;
        if (p.asked == key.name.data() && p.there && tape_->isKeyOf(at, node_) && sameKey(tape_->bytes(at), key.name))
            return tapeFound(at);
    }
    return tapeRelearn(key, n);
}

[[gnu::always_inline]] inline JsonReader::Found JsonReader::findInline(JsonKey key) const {
    if (tape_) return tapeFind(key);
    return qtFind(key);
}

// Records ask for their keys mostly in the order the server writes them, so the
// search starts at the member after the last one found and goes round once.
JsonReader::Found JsonReader::tapeSearch(JsonKey key) const {
    const quint32 count = tape_->count(node_);
    const quint32 end = tape_->next(node_);
    quint32 at = cursor_;
    for (quint32 k = 0; k < count; ++k) {
        if (at == end) at = node_ + 1;
        if (sameKey(tape_->bytes(at), key.name)) return tapeFound(at);
        at = tape_->next(at + 1);
    }
    return {0, QJsonValue::Undefined};
}

quint32 JsonReader::tapeArray(JsonKey key, quint32 *count) const {
    const Found f = findInline(key);
    *count = 0;
    if (f.missing()) return 0;
    if (f.type != QJsonValue::Array) failKind(key, "an array", f.type);
    *count = tape_->count(f.node());
    return f.node() + 1;
}

JsonReader::Found JsonReader::search(JsonKey key) const {
    const auto it = o_->constFind(key.name);
    if (it == o_->constEnd()) return {-1, QJsonValue::Undefined};
    const QJsonValue::Type type = it->type();
    return {it - o_->constBegin(), type == QJsonValue::Null ? QJsonValue::Undefined : type};
}

JsonReader::Found JsonReader::find(JsonKey key) const { return findInline(key); }

JsonReader::Found JsonReader::qtFind(JsonKey key) const {
    if (!layout_) return search(key);
    const size_t n = asked_++;
    std::vector<JsonLayout::Place> &places = layout_->places_;
    // The same key asked for at this step before: it is first looked for at its old place.
    const bool known =
        n < places.size() && (places[n].asked == key.name.data() ? places[n].name.size() == key.name.size()
                                                                 : QLatin1StringView(places[n].name) == key.name);
    if (known) {
        const JsonLayout::Place &p = places[n];
        if (p.index >= 0 && p.index < size_ && (keys_->constBegin() + p.index).key() == p.key) {
            const QJsonValue::Type type = (o_->constBegin() + p.index)->type();
            return {p.index, type == QJsonValue::Null ? QJsonValue::Undefined : type};
        }
    }
    const Found f = search(key);
    const qsizetype index = f.at;
    if (known) {
        places[n].index = index;
        return f;
    }
    // A key not asked for at this step before (a new reader, or one that took another way).
    JsonLayout::Place p{key.name.data(), QByteArray(key.name.data(), key.name.size()), QCborValue(key.name), index};
    if (n < places.size())
        places[n] = std::move(p);
    else
        places.push_back(std::move(p));
    return f;
}

void JsonReader::failKind(JsonKey key, const char *expected, QJsonValue::Type got) {
    failAt(ReadError::Kind::Type, key.name,
           QStringLiteral("expected %1, got %2").arg(QLatin1StringView(expected), describe(got)));
}

QJsonObject JsonReader::objectAt(JsonKey key, const Found &f) const {
    if (f.type != QJsonValue::Object) failKind(key, "an object", f.type);
    if (tape_) return checkOnly_ ? QJsonObject() : tape_->object(f.node());
    return it(f)->toObject();
}

void JsonReader::failMissing(JsonKey key, const char *what) {
    failAt(ReadError::Kind::Type, key.name, QStringLiteral("required %1 is missing").arg(QLatin1StringView(what)));
}

QString JsonReader::text(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) return QString();
    if (f.type != QJsonValue::String) failKind(key, "a string", f.type);
    return textOf(f);
}

QString JsonReader::id(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) failMissing(key, "id");
    if (f.type != QJsonValue::String) failKind(key, "a string", f.type);
    if (tape_) {
        // Told empty from the tape, so that a record read for its checks makes no text.
        if (tape_->bytes(f.node()).isEmpty()) failMissing(key, "id");
        return textOf(f);
    }
    QString value = textOf(f);
    if (value.isEmpty()) failMissing(key, "id");
    return value;
}

std::optional<QString> JsonReader::optText(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) return std::nullopt;
    if (f.type != QJsonValue::String) failKind(key, "a string", f.type);
    return textOf(f);
}

void JsonReader::checkText(JsonKey key) const {
    const Found f = findInline(key);
    if (!f.missing() && f.type != QJsonValue::String) failKind(key, "a string", f.type);
}

namespace {
template <typename I> I wholeNumber(JsonKey key, double value) {
    const double d = std::trunc(value);
    // The upper bound of qint64 is not exactly representable; compare against 2^63.
    constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
    constexpr double hi = -lo; // 2^31 or 2^63
    if (!std::isfinite(d) || d < lo || d >= hi)
        failAt(ReadError::Kind::Type, key.name, QStringLiteral("number out of range"));
    return static_cast<I>(d);
}
} // namespace

double JsonReader::number(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) return 0;
    if (f.type != QJsonValue::Double) failKind(key, "a number", f.type);
    return tape_ ? tape_->number(f.node()) : it(f)->toDouble();
}

int JsonReader::integer(JsonKey key) const { return wholeNumber<int>(key, number(key)); }

qint64 JsonReader::integer64(JsonKey key) const { return wholeNumber<qint64>(key, number(key)); }

bool JsonReader::flag(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) return false;
    if (f.type != QJsonValue::Bool) failKind(key, "true or false", f.type);
    return tape_ ? tape_->kind(f.node()) == JsonTape::Kind::True : it(f)->toBool();
}

// The parts of a time or day text under key into *out; whether it is missing, or there
// but not in the grammar.
JsonReader::IsoText JsonReader::iso(JsonKey key, const char *what, Iso *out) const {
    const Found f = findInline(key);
    if (f.missing()) return IsoText::Missing;
    if (f.type != QJsonValue::String) failKind(key, what, f.type);
    bool good;
    if (tape_) {
        const QByteArrayView b = tape_->bytes(f.node());
        good = parseIso(b.data(), b.size(), &out->parsed);
    } else {
        const QString s = it(f)->toString();
        good = parseIso(s.utf16(), s.size(), &out->parsed);
    }
    return good ? IsoText::Good : IsoText::Bad;
}

QDateTime JsonReader::time(JsonKey key) const {
    auto t = optTime(key);
    if (!t) failMissing(key, "time");
    return *t;
}

std::optional<QDateTime> JsonReader::optTime(JsonKey key) const {
    Iso s;
    const IsoText got = iso(key, "a time text", &s);
    if (got == IsoText::Missing) return std::nullopt;
    if (got == IsoText::Bad) failAt(ReadError::Kind::Format, key.name, QStringLiteral("not an ISO-8601 time"));
    return timeFrom(&s.parsed);
}

void JsonReader::checkTime(JsonKey key, bool required) const {
    Iso s;
    const IsoText got = iso(key, "a time text", &s);
    if (got == IsoText::Missing) {
        if (required) failMissing(key, "time");
        return;
    }
    if (got == IsoText::Bad) failAt(ReadError::Kind::Format, key.name, QStringLiteral("not an ISO-8601 time"));
}

QDate JsonReader::day(JsonKey key) const {
    auto d = optDay(key);
    if (!d) failMissing(key, "day");
    return *d;
}

std::optional<QDate> JsonReader::optDay(JsonKey key) const {
    Iso s;
    const IsoText got = iso(key, "a day text", &s);
    if (got == IsoText::Missing) return std::nullopt;
    if (got == IsoText::Bad) failAt(ReadError::Kind::Format, key.name, QStringLiteral("not an ISO-8601 date"));
    return s.parsed.date();
}

void JsonReader::checkDay(JsonKey key, bool required) const {
    Iso s;
    const IsoText got = iso(key, "a day text", &s);
    if (got == IsoText::Missing) {
        if (required) failMissing(key, "day");
        return;
    }
    if (got == IsoText::Bad) failAt(ReadError::Kind::Format, key.name, QStringLiteral("not an ISO-8601 date"));
}

QJsonArray JsonReader::arrayAt(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) return QJsonArray();
    if (f.type != QJsonValue::Array) failKind(key, "an array", f.type);
    return it(f)->toArray();
}

void JsonReader::failElement(JsonKey key, qsizetype index, const char *expected, QJsonValue::Type got) {
    ReadError err(ReadError::Kind::Type, QString(),
                  QStringLiteral("expected %1, got %2").arg(QLatin1StringView(expected), describe(got)));
    err.addOuterIndex(index);
    err.addOuter(key.name);
    throw err;
}

QStringList JsonReader::texts(JsonKey key) const {
    QStringList out;
    if (tape_) {
        quint32 n = 0;
        const quint32 first = tapeArray(key, &n);
        out.reserve(n);
        eachOnTape(key, first, n, JsonTape::Kind::String, "a string", [&](quint32, quint32 e) {
            if (!checkOnly_) out.append(tape_->text(e));
        });
        return out;
    }
    const QJsonArray a = arrayAt(key);
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &e : a) {
        if (e.type() != QJsonValue::String) failElement(key, i, "a string", e.type());
        out.append(e.toString());
        ++i;
    }
    return out;
}

void JsonReader::checkTexts(JsonKey key) const {
    if (tape_) {
        quint32 n = 0;
        const quint32 first = tapeArray(key, &n);
        eachOnTape(key, first, n, JsonTape::Kind::String, "a string", [](quint32, quint32) {});
        return;
    }
    const QJsonArray a = arrayAt(key);
    qsizetype i = 0;
    for (const auto &e : a) {
        if (e.type() != QJsonValue::String) failElement(key, i, "a string", e.type());
        ++i;
    }
}

QJsonObject JsonReader::object(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) failMissing(key, "object");
    return objectAt(key, f);
}

std::optional<QJsonObject> JsonReader::optObject(JsonKey key) const {
    const Found f = findInline(key);
    if (f.missing()) return std::nullopt;
    return objectAt(key, f);
}

QList<QJsonObject> JsonReader::objects(JsonKey key) const {
    QList<QJsonObject> out;
    if (tape_) {
        quint32 n = 0;
        const quint32 first = tapeArray(key, &n);
        out.reserve(n);
        eachOnTape(key, first, n, JsonTape::Kind::Object, "an object", [&](quint32, quint32 e) {
            if (!checkOnly_) out.append(tape_->object(e));
        });
        return out;
    }
    const QJsonArray a = arrayAt(key);
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &e : a) {
        if (e.type() != QJsonValue::Object) failElement(key, i, "an object", e.type());
        out.append(e.toObject());
        ++i;
    }
    return out;
}
