#include "core/format.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>
#include <limits>

namespace fmt {
namespace {

const char *const kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const kLongDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char *const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// A decimal text split into its parts; digits only, no exponent.
struct Decimal {
    bool negative = false;
    QString whole; // may be empty (".5")
    QString fraction; // may be empty ("5.")
};

std::optional<Decimal> parseDecimal(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    Decimal d;
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        d.negative = t[i] == u'-';
        ++i;
    }
    bool dot = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch == u'.') {
            if (dot) return std::nullopt;
            dot = true;
        } else if (ch >= u'0' && ch <= u'9') {
            (dot ? d.fraction : d.whole).append(ch);
        } else {
            return std::nullopt;
        }
    }
    if (d.whole.isEmpty() && d.fraction.isEmpty()) return std::nullopt;
    return d;
}

// The absolute amount in paise as a digit string (no leading zeros but "0"),
// rounded half away from zero.
QString paiseDigits(const Decimal &d) {
    QString frac = d.fraction;
    while (frac.size() < 3) frac.append(u'0');
    QString digits = d.whole + frac.left(2);
    const bool roundUp = frac[2] >= u'5';
    if (roundUp) {
        int k = digits.size() - 1;
        for (; k >= 0; --k) {
            if (digits[k] == u'9') {
                digits[k] = u'0';
            } else {
                digits[k] = QChar(digits[k].unicode() + 1);
                break;
            }
        }
        if (k < 0) digits.prepend(u'1');
    }
    int lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == u'0') ++lead;
    digits = digits.mid(lead);
    if (digits.isEmpty()) digits = QStringLiteral("0");
    return digits;
}

QString groupIndian(const QString &digits) {
    if (digits.size() <= 3) return digits;
    QString head = digits.left(digits.size() - 3);
    const QString tail = digits.right(3);
    QString out;
    // Pairs counted from the right of the head.
    const int first = head.size() % 2;
    if (first) out = head.left(1);
    for (int i = first; i < head.size(); i += 2) {
        if (!out.isEmpty()) out.append(u',');
        out.append(head.mid(i, 2));
    }
    return out + u',' + tail;
}

QString moneyFromDigits(bool negative, const QString &paise) {
    QString p = paise;
    while (p.size() < 3) p.prepend(u'0');
    const QString rupees = p.left(p.size() - 2);
    const QString q = p.right(2);
    QString out;
    if (negative && paise != QLatin1String("0")) out.append(u'-');
    out.append(QStringLiteral("₹"));
    out.append(groupIndian(rupees));
    if (q != QLatin1String("00")) out.append(u'.' + q);
    return out;
}

// The number as a double, 0 for anything that is not a finite decimal.
double readNumber(const std::optional<QString> &text) {
    const auto d = parseDecimal(text);
    if (!d) return 0;
    const QString canonical = (d->negative ? QStringLiteral("-") : QString()) +
                              (d->whole.isEmpty() ? QStringLiteral("0") : d->whole) + u'.' +
                              (d->fraction.isEmpty() ? QStringLiteral("0") : d->fraction);
    bool ok = false;
    const double v = canonical.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QDate localDate(const QDateTime &t) { return t.toLocalTime().date(); }

} // namespace

std::optional<qint64> toPaise(const QString &text) {
    const auto d = parseDecimal(text);
    if (!d) return std::nullopt;
    const QString digits = paiseDigits(*d);
    if (digits.size() > 18) return std::nullopt;
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return d->negative ? -v : v;
}

std::optional<QString> amountEntryError(const QString &typed) {
    QString t = typed;
    t.remove(QStringLiteral("₹")).remove(u',');
    static const QRegularExpression space(QStringLiteral("\\s"));
    t.remove(space);
    const auto d = parseDecimal(t);
    if (d && d->fraction.size() > 2) return tooManyDecimals;
    return std::nullopt;
}

QString sumAmounts(const QStringList &amounts) {
    qint64 sum = 0;
    for (const QString &a : amounts) {
        const qint64 p = toPaise(a).value_or(0);
        if (__builtin_add_overflow(sum, p, &sum)) return QStringLiteral("0.00");
    }
    const bool negative = sum < 0;
    const quint64 abs = negative ? quint64(0) - quint64(sum) : quint64(sum);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(abs / 100)
        .arg(abs % 100, 2, 10, QLatin1Char('0'));
}

QString moneyFromPaise(qint64 paise) {
    const bool negative = paise < 0;
    const quint64 abs = negative ? quint64(0) - quint64(paise) : quint64(paise);
    return moneyFromDigits(negative, QString::number(abs));
}

QString money(const std::optional<QString> &text) {
    const auto d = parseDecimal(text);
    if (!d) return QStringLiteral("₹0");
    return moneyFromDigits(d->negative, paiseDigits(*d));
}

QString quantity(const std::optional<QString> &text) {
    const double v = readNumber(text);
    if (v == 0) return QStringLiteral("0");
    if (v == std::trunc(v) && std::fabs(v) < 1e18) return QString::number(qint64(v));
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

bool isZero(const std::optional<QString> &text) { return readNumber(text) == 0; }

QString count(qint64 n, const QString &noun, const std::optional<QString> &plural) {
    const QString word = n == 1 ? noun : plural.value_or(noun + u's');
    return QString::number(n) + u' ' + word;
}

QString day(const QDate &date, const QDateTime &now) {
    if (!date.isValid()) return {};
    QString out = QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(kShortDays[date.dayOfWeek() - 1]))
                      .arg(date.day())
                      .arg(QLatin1String(kShortMonths[date.month() - 1]));
    if (date.year() != localDate(now).year()) out += u' ' + QString::number(date.year());
    return out;
}
QString day(const QDateTime &date, const QDateTime &now) { return day(localDate(date), now); }

QString longDay(const QDate &date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(kLongDays[date.dayOfWeek() - 1]))
        .arg(date.day())
        .arg(QLatin1String(kLongMonths[date.month() - 1]));
}
QString longDay(const QDateTime &date) { return longDay(localDate(date)); }

QString isoDay(const QDate &date) {
    if (!date.isValid()) return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
QString isoDay(const QDateTime &date) { return isoDay(localDate(date)); }

int daysFromToday(const QDate &date, const QDateTime &now) {
    // Calendar arithmetic on dates, never seconds / 86400, so a DST change
    // between the two days cannot shift the count.
    return int(localDate(now).daysTo(date));
}
int daysFromToday(const QDateTime &date, const QDateTime &now) { return daysFromToday(localDate(date), now); }

QString nearDay(const QDate &date, const QDateTime &now) {
    switch (daysFromToday(date, now)) {
    case 0: return QStringLiteral("today");
    case -1: return QStringLiteral("yesterday");
    case 1: return QStringLiteral("tomorrow");
    default: return day(date, now);
    }
}
QString nearDay(const QDateTime &date, const QDateTime &now) { return nearDay(localDate(date), now); }

QString stamp(const QDateTime &time, const QDateTime &now) {
    const QDateTime t = time.toLocalTime();
    const int d = daysFromToday(t, now);
    if (d == 0) return QStringLiteral("%1:%2").arg(t.time().hour()).arg(t.time().minute(), 2, 10, QLatin1Char('0'));
    if (d >= -6 && d <= -1) return QLatin1String(kShortDays[t.date().dayOfWeek() - 1]);
    return QStringLiteral("%1 %2").arg(t.date().day()).arg(QLatin1String(kShortMonths[t.date().month() - 1]));
}

QString clock(const QTime &time) {
    const int h = time.hour();
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h12)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}
QString clock(const QDateTime &time) { return clock(time.toLocalTime().time()); }

QString dayAndTime(const QDateTime &time, const QDateTime &now) {
    return nearDay(time, now) + QStringLiteral(", ") + clock(time);
}

QString timeOfDay(const QString &text) {
    const QStringList pieces = text.split(u':');
    if (pieces.size() < 2) return text;
    auto read = [](const QString &p) {
        bool ok = false;
        const qint64 v = p.toLongLong(&ok);
        return ok ? v : 0;
    };
    // Only the time of day matters: reduce before multiplying so that any
    // integer carries exactly, without overflow.
    qint64 inDay = ((read(pieces[0]) % 24) * 60 + read(pieces[1]) % 1440) % 1440 * 60;
    if (inDay < 0) inDay += 86400;
    return clock(QTime(0, 0).addSecs(int(inDay)));
}

QString ago(const QDateTime &time, const QDateTime &now) {
    const qint64 e = time.secsTo(now);
    if (e < 60) return QStringLiteral("just now");
    if (e < 3600) return QStringLiteral("%1 min ago").arg(e / 60);
    const qint64 h = e / 3600;
    if (h < 24 && localDate(time) == localDate(now))
        return QStringLiteral("%1 %2 ago").arg(h).arg(h == 1 ? QStringLiteral("hour") : QStringLiteral("hours"));
    return nearDay(time, now);
}

QString fileSize(qint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024) return QString::number((bytes + 512) / 1024) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

namespace {
// A name's first and last words, found from its ends: a name can be any length
// a server sends, and splitting all of it would cost that.
QStringView firstWord(QStringView s) {
    qsizetype start = 0;
    while (start < s.size() && s[start].isSpace()) ++start;
    qsizetype end = start;
    while (end < s.size() && !s[end].isSpace()) ++end;
    return s.sliced(start, end - start);
}
QStringView lastWord(QStringView s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1].isSpace()) --end;
    qsizetype start = end;
    while (start > 0 && !s[start - 1].isSpace()) --start;
    return s.sliced(start, end - start);
}
// The first user-perceived character (a grapheme, so never half a surrogate
// pair), looked for in the word's start only: no grapheme is that long.
QString firstChar(QStringView s) {
    constexpr qsizetype kMostGrapheme = 64;
    const QString start = s.left(kMostGrapheme).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, start);
    const qsizetype end = finder.toNextBoundary();
    return start.left(end > 0 ? end : start.size());
}
} // namespace

QString firstName(const QString &name) { return firstWord(name).toString(); }

QString initials(const QString &name) {
    const QStringView first = firstWord(name);
    if (first.isEmpty()) return QStringLiteral("?");
    const QStringView last = lastWord(name);
    if (last.data() == first.data()) return firstChar(first).toUpper();
    return (firstChar(first) + firstChar(last)).toUpper();
}

QString initial(const QString &name) {
    const QStringView t = firstWord(name);
    return t.isEmpty() ? QStringLiteral("?") : firstChar(QStringView(name).sliced(t.data() - name.data())).toUpper();
}

QString toneFor(const QString &text) {
    static const char *const tones[] = {"blue", "green", "grey", "amber"};
    quint64 sum = 0;
    for (QChar c : text) sum += c.unicode();
    return QLatin1String(tones[sum % 4]);
}

} // namespace fmt
