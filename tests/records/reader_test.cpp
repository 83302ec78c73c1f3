// The reading rules shared by every record: one table per kind of value.
#include "api/json_reader.h"
#include "api/json_tape.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>
#include <time.h>
#include <variant>

namespace {

// {"k": <json>} for a JSON text; "absent" gives an object without the key.
QJsonObject objectWith(const char *json) {
    // "absent" is a marker of these tables and not JSON, so it must be caught before the text is
    // pasted into the document.
    if (QByteArray(json) == "absent") return {};
    const QByteArray doc = QByteArray("{\"k\":") + json + "}";
    // A typing error in a table would give an empty object, which reads like an absent key.
    // Checking the parse error makes such a row fail instead of passing by accident.
    QJsonParseError err;
    const QJsonObject o = QJsonDocument::fromJson(doc, &err).object();
    EXPECT_EQ(err.error, QJsonParseError::NoError) << json;
    return o;
}

// The same object as Qt's and on a tape: every case is read both ways.
struct Both {
    QJsonObject qt;
    // Empty when the tape could not be read; sources() then leaves it out, and both() has already
    // reported the failure.
    std::optional<JsonTape> tape;
    std::vector<JsonSource> sources() const {
        std::vector<JsonSource> out{JsonSource(qt)};
        // Position 0 is the outermost object, the one that holds "k".
        if (tape) out.emplace_back(*tape, 0);
        return out;
    }
};

// Builds the two forms from the same JSON text. For "absent" the pasted document would not be
// valid JSON, so the tape gets "{}" instead, matching the empty object from objectWith.
Both both(const char *json) {
    const QByteArray doc = QByteArray("{\"k\":") + json + "}";
    Both b{objectWith(json), JsonTape::read(QByteArray(json) == "absent" ? QByteArray("{}") : doc)};
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(b.tape) << json;
    return b;
}

// A value of the wrong JSON type, or a required one that is missing, counts as TypeError.
// FormatError is for a string that is not a proper time or day.
enum class Outcome { Ok, TypeError, FormatError };

// Runs a read and turns its result into a value that a table can hold. The callers assign inside
// the lambda, so when the read throws, their variable keeps its starting value. An exception other
// than ReadError passes through and fails the test.
template <typename F> Outcome outcomeOf(F &&f) {
    try {
        f();
        return Outcome::Ok;
    } catch (const ReadError &e) {
        return e.kind() == ReadError::Kind::Type ? Outcome::TypeError : Outcome::FormatError;
    }
}

// Sets the process's zone for one test and restores it afterwards.
class ZoneGuard {
public:
    // Both members are filled before the body overwrites TZ, so they hold the state from before.
    // The environment belongs to the whole process, hence the need to put it back. tzset() makes
    // the C library take up the new zone.
    explicit ZoneGuard(const char *zone) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Runs at the end of the scope, also when an ASSERT leaves the test early. In a loop this
    // restores the old zone before the next round sets its own.
    ~ZoneGuard() {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        // Needed again after the change, or the C library could go on with the zone of the
        // finished test.
        tzset();
    }

private:
    QByteArray old_;
    // Kept beside old_ because qgetenv gives an empty array both for an unset variable and for an
    // empty one, and the two are restored differently.
    bool had_;
};

} // namespace

TEST(JsonReader, Texts) {
    struct Case {
        const char *json;
        Outcome outcome;
        const char *text;
        // Whether optText() holds a value: an empty text does, absent and null do not. text()
        // gives "" for all three.
        bool present;
        Outcome id;
    };
    const Case cases[] = {
        {R"("abc")", Outcome::Ok, "abc", true, Outcome::Ok},
        // An identifier is required: empty, absent and null fail.
        {R"("")", Outcome::Ok, "", true, Outcome::TypeError},
        {"absent", Outcome::Ok, "", false, Outcome::TypeError},
        {"null", Outcome::Ok, "", false, Outcome::TypeError},
        {"12", Outcome::TypeError, "", false, Outcome::TypeError},
        {"true", Outcome::TypeError, "", false, Outcome::TypeError},
        {"[]", Outcome::TypeError, "", false, Outcome::TypeError},
        {"{}", Outcome::TypeError, "", false, Outcome::TypeError},
    };
    for (const auto &c : cases) {
        const Both b = both(c.json);
        for (const JsonSource &source : b.sources()) {
            const JsonReader r(source);
            QString text;
            // When the read throws, the assignment is skipped and text stays empty, which is why
            // the failing rows expect "".
            EXPECT_EQ(outcomeOf([&] { text = r.text("k"); }), c.outcome) << c.json;
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.json;
            std::optional<QString> opt;
            EXPECT_EQ(outcomeOf([&] { opt = r.optText("k"); }), c.outcome) << c.json;
            EXPECT_EQ(opt.has_value(), c.present) << c.json;
            // The check above does not stop the test, so the optional must be tested again before
            // it is dereferenced.
            if (opt) {
                EXPECT_EQ(*opt, QString::fromUtf8(c.text));
            }
            // Identifiers are texts: a number is refused.
            EXPECT_EQ(outcomeOf([&] { r.id("k"); }), c.id) << c.json;
        }
    }
}

// Fractions are cut toward zero, not rounded: 2048.9 gives 2048 and -2.9 gives -2. The range is
// that of a 32-bit int, with 2147483647 accepted and 2147483648 refused. Converting a double that
// does not fit is undefined in C++, so 1e300 has to be caught before the conversion.
TEST(JsonReader, Integers) {
    struct Case {
        const char *json;
        Outcome outcome;
        qint64 value;
    };
    const Case cases[] = {
        {"7", Outcome::Ok, 7},
        {"2048.9", Outcome::Ok, 2048},
        {"-2.9", Outcome::Ok, -2},
        {"2.0", Outcome::Ok, 2},
        {"-0.5", Outcome::Ok, 0},
        {"absent", Outcome::Ok, 0},
        {"null", Outcome::Ok, 0},
        {"2147483647", Outcome::Ok, 2147483647},
        {"-2147483648", Outcome::Ok, -2147483648LL},
        {"2147483648", Outcome::TypeError, 0},
        {"1e300", Outcome::TypeError, 0},
        {"-1e300", Outcome::TypeError, 0},
        {R"("2048")", Outcome::TypeError, 0},
        {"true", Outcome::TypeError, 0},
        {"[1]", Outcome::TypeError, 0},
    };
    for (const auto &c : cases) {
        const Both b = both(c.json);
        for (const JsonSource &source : b.sources()) {
            const JsonReader r(source);
            // Starts at 0, the value that the failing rows expect, because a read that throws
            // assigns nothing.
            int v = 0;
            EXPECT_EQ(outcomeOf([&] { v = r.integer("k"); }), c.outcome) << c.json;
            EXPECT_EQ(v, c.value) << c.json;
        }
    }
    // Sizes in bytes take the wide form.
    const QJsonObject big = objectWith("5000000000.7");
    // 5000000000.7 is beyond 32 bits but well within 64, and its fraction is cut as in the narrow
    // form.
    EXPECT_EQ(JsonReader(big).integer64("k"), 5000000000LL);
    // The same object fails in the narrow form; the value is neither wrapped nor clamped.
    EXPECT_EQ(outcomeOf([&] { JsonReader(big).integer("k"); }), Outcome::TypeError);
    // The wide form has a limit too: a signed 64-bit integer ends near 9.22e18, below 1e19.
    EXPECT_EQ(outcomeOf([&] { JsonReader(objectWith("1e19")).integer64("k"); }), Outcome::TypeError);
}

TEST(JsonReader, NonFiniteNumbersFail) {
    // Qt gives ±inf for a literal that overflows a double; such a value is never a count.
    QJsonObject o;
    // Put in by hand because JSON has no way to write infinity or NaN. For the same reason there
    // is no tape to read here.
    o.insert(QStringLiteral("k"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(outcomeOf([&] { JsonReader(o).integer("k"); }), Outcome::TypeError);
    // Comparisons with NaN are false, so a test such as "too small or too big" would let it
    // through; it needs a check that NaN fails as well.
    o.insert(QStringLiteral("k"), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(outcomeOf([&] { JsonReader(o).integer64("k"); }), Outcome::TypeError);
}

// Only the two JSON booleans are flags. Absent and null read as false without an error, so a
// caller can't tell them from a false that was sent, but 0 and "true" are refused.
TEST(JsonReader, Flags) {
    struct Case {
        const char *json;
        Outcome outcome;
        bool value;
    };
    const Case cases[] = {
        {"true", Outcome::Ok, true},
        {"false", Outcome::Ok, false},
        {"absent", Outcome::Ok, false},
        {"null", Outcome::Ok, false},
        {"1", Outcome::TypeError, false},
        {"0", Outcome::TypeError, false},
        {R"("yes")", Outcome::TypeError, false},
        {R"("true")", Outcome::TypeError, false},
    };
    for (const auto &c : cases) {
        const Both b = both(c.json);
        for (const JsonSource &source : b.sources()) {
            bool v = false;
            EXPECT_EQ(outcomeOf([&] { v = JsonReader(source).flag("k"); }), c.outcome) << c.json;
            EXPECT_EQ(v, c.value) << c.json;
        }
    }
}

// A null in place of the list gives an empty list, while a null inside a list is an error. A
// failed read gives no part of the list: in ["a",null] the good "a" is not kept.
TEST(JsonReader, ListsOfTexts) {
    struct Case {
        const char *json;
        Outcome outcome;
        QStringList value;
    };
    const Case cases[] = {
        {R"(["a","b","a"])", Outcome::Ok, {"a", "b", "a"}}, // order and duplicates kept
        {"[]", Outcome::Ok, {}},
        {"absent", Outcome::Ok, {}},
        {"null", Outcome::Ok, {}},
        {R"(["a",null])", Outcome::TypeError, {}},
        {R"(["a",1])", Outcome::TypeError, {}},
        {R"("a")", Outcome::TypeError, {}},
        {"{}", Outcome::TypeError, {}},
    };
    for (const auto &c : cases) {
        const Both b = both(c.json);
        for (const JsonSource &source : b.sources()) {
            QStringList v;
            EXPECT_EQ(outcomeOf([&] { v = JsonReader(source).texts("k"); }), c.outcome) << c.json;
            EXPECT_EQ(v, c.value) << c.json;
        }
    }
}

namespace {
// The smallest record that the reader's templates can build: they need a static fromJson that
// takes a JsonSource. A missing name is an empty text, so {} is a valid Thing, while a number for
// the name fails.
struct Thing {
    QString name;
    static Thing fromJson(const JsonSource &json) { return {JsonReader(json).text("name")}; }
};
} // namespace

// Runs the same value through the five ways of reading nested data. required, optional and list
// build a Thing and so report its failures. object and objects look only at the outer types, so
// {"name":3} passes as an object but not as a Thing. Absent and null are refused where one object
// is required and accepted elsewhere.
TEST(JsonReader, NestedRecordsAndObjects) {
    struct Case {
        const char *json;
        Outcome required, optional, list, object, objects;
    };
    // Short names that keep the table below narrow; the failures in it are all TypeErrors, also
    // those that come from inside the nested record.
    constexpr auto Ok = Outcome::Ok, T = Outcome::TypeError;
    const Case cases[] = {
        {R"({"name":"x"})", Ok, Ok, T, Ok, T},
        {R"({})", Ok, Ok, T, Ok, T},
        {R"({"name":3})", T, T, T, Ok, T}, // the nested reader's own failure
        {"absent", T, Ok, Ok, T, Ok},
        {"null", T, Ok, Ok, T, Ok},
        {R"("x")", T, T, T, T, T},
        {R"([{"name":"a"},{"name":"b"}])", T, T, Ok, T, Ok},
        {R"([{"name":"a"},null])", T, T, T, T, T},
        {R"([{"name":"a"},{"name":1}])", T, T, T, T, Ok},
        {R"([[]])", T, T, T, T, T},
    };
    for (const auto &c : cases) {
        const Both b = both(c.json);
        for (const JsonSource &source : b.sources()) {
            const JsonReader r(source);
            EXPECT_EQ(outcomeOf([&] { r.required<Thing>("k"); }), c.required) << c.json;
            EXPECT_EQ(outcomeOf([&] { r.optional<Thing>("k"); }), c.optional) << c.json;
            EXPECT_EQ(outcomeOf([&] { r.list<Thing>("k"); }), c.list) << c.json;
            EXPECT_EQ(outcomeOf([&] { r.object("k"); }), c.object) << c.json;
            EXPECT_EQ(outcomeOf([&] { r.objects("k"); }), c.objects) << c.json;
        }
    }
    // The table compares outcomes only, so the content is checked once here: two elements, in the
    // order they were sent.
    const QJsonObject o = objectWith(R"([{"name":"a"},{"name":"b"}])");
    const auto list = JsonReader(o).list<Thing>("k");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].name, "b");
    EXPECT_FALSE(JsonReader(objectWith("null")).optional<Thing>("k").has_value());
}

// The path is put together from the outer key, the index and the inner key. Indexes start at 0, so
// the second element, whose name is the number 1, is reported as k[1].name.
TEST(JsonReader, ErrorNamesWhereTheReadFailed) {
    const Both b = both(R"([{"name":"a"},{"name":1}])");
    for (const JsonSource &source : b.sources()) {
        try {
            JsonReader(source).list<Thing>("k");
            // Without this line a read that wrongly succeeds would leave the test green, since the
            // checks sit in the catch block.
            ADD_FAILURE() << "read should fail";
        } catch (const ReadError &e) {
            EXPECT_EQ(e.path(), "k[1].name");
            // The message is searched and not compared whole, so its wording may change as long as
            // it names the path; indexOf gives -1 when nothing is found.
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf("k[1].name"), -1);
        }
    }
}

// Here any kind of value becomes a text and nothing throws. A whole number loses its fraction
// part, so 12.0 gives "12", while 12.5 stays. Lists and objects come out as compact JSON, and null
// can't be told from a missing key.
TEST(JsonReader, JsonTextOfLooseValues) {
    struct Case {
        const char *json;
        const char *text;
    };
    const Case cases[] = {
        {R"("P-7")", "P-7"}, {"12", "12"}, {"12.0", "12"}, {"12.5", "12.5"},   {"-3", "-3"},
        {"true", "true"},    {"null", ""}, {"absent", ""}, {"[1,2]", "[1,2]"}, {R"({"a":1})", R"({"a":1})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jsonText(objectWith(c.json), QLatin1StringView("k")), QString::fromUtf8(c.text)) << c.json;
}

// ---- times and days ----

TEST(ParseTime, Grammar) {
    ZoneGuard zone("Asia/Kolkata"); // UTC+05:30, no daylight saving
    struct Case {
        const char *text;
        // When this is false the date and time in the row are left empty and not looked at.
        bool ok;
        QDate date;
        QTime time;
    };
    // Expected values are local, five and a half hours ahead of UTC: 10:00Z gives 15:30, and 23:00
    // at -02:00 is 01:00Z on the next day, so 06:30 on 2 May. Fractions are cut to milliseconds,
    // so .123456 gives 123. A year divisible by 100 is a leap year only when 400 divides it too,
    // hence 2000 has a 29 February and 1900 has none.
    const Case cases[] = {
        {"2024-05-01T10:00:00Z", true, {2024, 5, 1}, {15, 30}},
        {"2024-05-01T10:00:00+05:30", true, {2024, 5, 1}, {10, 0}},
        {"2024-05-01T10:00:00-02:00", true, {2024, 5, 1}, {17, 30}},
        {"2024-05-01T23:00:00-02:00", true, {2024, 5, 2}, {6, 30}}, // crosses midnight
        {"2024-05-01T10:00:00", true, {2024, 5, 1}, {10, 0}}, // no zone: local
        {"2024-05-01 10:00:00", true, {2024, 5, 1}, {10, 0}},
        {"2024-05-01T10:00", true, {2024, 5, 1}, {10, 0}},
        {"2024-05-01T10:00Z", true, {2024, 5, 1}, {15, 30}},
        {"2024-05-01", true, {2024, 5, 1}, {0, 0}}, // a date alone: midnight
        {"2024-05-01T10:00:00.5Z", true, {2024, 5, 1}, {15, 30, 0, 500}},
        {"2024-05-01T10:00:00.123456Z", true, {2024, 5, 1}, {15, 30, 0, 123}},
        {"2024-05-01T10:00:00.1234567890Z", true, {2024, 5, 1}, {15, 30, 0, 123}},
        {"2024-02-29T00:00:00Z", true, {2024, 2, 29}, {5, 30}},
        {"2023-02-29T00:00:00Z", false, {}, {}}, // no such day
        {"2000-02-29T00:00:00Z", true, {2000, 2, 29}, {5, 30}},
        {"1900-02-29", false, {}, {}},
        {"0000-01-01", false, {}, {}}, // no year 0
        {"2024-04-31", false, {}, {}},
        {"2024-13-01", false, {}, {}},
        {"2024-00-10", false, {}, {}},
        {"2024-05-01T24:00:00", false, {}, {}},
        {"2024-05-01T10:60:00", false, {}, {}},
        {"2024-05-01T10:00:60", false, {}, {}},
        {"2024-05-01T10:00:00.Z", false, {}, {}},
        {"2024-05-01T10:00:00+0530", false, {}, {}},
        {"2024-05-01T10:00:00+05", false, {}, {}},
        {"2024-05-01T10:00:00+24:00", false, {}, {}},
        {"2024-05-01T10:00:00ZZ", false, {}, {}},
        {"2024-05-01T10", false, {}, {}},
        {"2024-05-01T", false, {}, {}},
        {"2024-05-01Z", false, {}, {}},
        {"2024-5-1", false, {}, {}},
        {"2024-0:-01", false, {}, {}}, // the bytes just past '9' and before '0'
        {"2024-05-0/", false, {}, {}},
        {"2024-05-01T1:00", false, {}, {}},
        {"2024/05/01", false, {}, {}},
        {"2024-05-01X10:00", false, {}, {}},
        {"2024-05-01T10-00", false, {}, {}},
        {"20240501", false, {}, {}},
        {"01/05/2024", false, {}, {}},
        {" 2024-05-01", false, {}, {}},
        {"2024-05-01 ", false, {}, {}},
        {"２０２４-05-01", false, {}, {}}, // digits of another script
        {"", false, {}, {}},
        {"yesterday", false, {}, {}},
    };
    for (const auto &c : cases) {
        // As a text, and as a member's bytes on a tape (read by their own way).
        const QString text = QString::fromUtf8(c.text);
        // Built through QJsonDocument and not by pasting, so that quoting and escaping are left to
        // Qt whatever the row contains.
        const QByteArray doc = QJsonDocument(QJsonObject{{"k", text}}).toJson(QJsonDocument::Compact);
        const auto tape = JsonTape::read(doc);
        ASSERT_TRUE(tape) << c.text;
        // Two lambdas have two different types, so std::function gives them a common one for the
        // array. They refer to text and tape, which live as long as this round of the loop.
        const std::function<QDateTime()> reads[] = {[&] { return parseTime(QJsonValue(text)); },
                                                    [&] { return JsonReader(JsonSource(*tape, 0)).time("k"); }};
        for (const auto &read : reads) {
            QDateTime t;
            const Outcome outcome = outcomeOf([&] { t = read(); });
            // ASSERT, because after an unexpected outcome t would hold no usable time to compare.
            ASSERT_EQ(outcome, c.ok ? Outcome::Ok : Outcome::FormatError) << c.text;
            if (!c.ok) continue;
            // Local: the wall clock and offset are what the computer's zone says for that instant.
            EXPECT_EQ(t.offsetFromUtc(), t.toLocalTime().offsetFromUtc()) << c.text;
            // The date needs its own check because the change of zone can move it, as in the row
            // that crosses midnight.
            EXPECT_EQ(t.date(), c.date) << c.text;
            EXPECT_EQ(t.time(), c.time) << c.text;
        }
    }
}

// The type is judged before the content, so these are TypeErrors and not FormatErrors. A number is
// not taken as a timestamp, and null is refused like any other value that is not a string.
TEST(ParseTime, OnlyStrings) {
    for (const QJsonValue &v : {QJsonValue(), QJsonValue(QJsonValue::Undefined), QJsonValue(1714557600),
                                QJsonValue(true), QJsonValue(QJsonObject()), QJsonValue(QJsonArray())}) {
        EXPECT_EQ(outcomeOf([&] { parseTime(v); }), Outcome::TypeError);
        EXPECT_EQ(outcomeOf([&] { parseDay(v); }), Outcome::TypeError);
    }
}

TEST(ParseTime, SameInstantWhateverTheZone) {
    const QDateTime utc(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    for (const char *zone : {"UTC", "Europe/London", "America/New_York", "Pacific/Chatham"}) {
        // Declared inside the loop so that each zone is undone before the next is set.
        ZoneGuard guard(zone);
        const QDateTime t = parseTime(QJsonValue(QStringLiteral("2024-05-01T10:00:00Z")));
        // Milliseconds since the epoch do not depend on the zone, while the wall clock of t
        // differs from round to round.
        EXPECT_EQ(t.toMSecsSinceEpoch(), utc.toMSecsSinceEpoch()) << zone;
        // Without a zone the wall-clock time is kept.
        EXPECT_EQ(parseTime(QJsonValue(QStringLiteral("2024-05-01T10:00:00"))).time(), QTime(10, 0)) << zone;
    }
}

TEST(ParseTime, DaylightSavingGapAndOverlap) {
    ZoneGuard zone("Europe/London");
    // 01:30 on 31 March 2024 does not exist in London (clocks go 01:00 -> 02:00).
    const QDateTime gap = parseTime(QJsonValue(QStringLiteral("2024-03-31T01:30:00")));
    // A local time that does not exist could also come out as invalid; the checks after this would
    // then tell nothing.
    ASSERT_TRUE(gap.isValid());
    EXPECT_EQ(gap.date(), QDate(2024, 3, 31));
    // London is at UTC+0 before the change, so 01:30 is taken as 01:30 UTC. That instant is
    // already in summer time, which shows it as 02:30.
    EXPECT_EQ(gap.toUTC().time(), QTime(1, 30)); // read with the offset before the gap
    EXPECT_EQ(gap.time(), QTime(2, 30));
    // With an offset the instant is plain, also inside the gap.
    const QDateTime z = parseTime(QJsonValue(QStringLiteral("2024-03-31T01:30:00Z")));
    EXPECT_EQ(z.time(), QTime(2, 30));
    // Winter and summer, one after the other: each instant gets its own offset.
    for (int round = 0; round < 2; ++round) {
        // The second round reads January straight after July, so an offset kept from the read
        // before would show as a wrong hour: 13:00 instead of 12:00.
        EXPECT_EQ(parseTime(QJsonValue(QStringLiteral("2024-01-15T12:00:00Z"))).time(), QTime(12, 0));
        EXPECT_EQ(parseTime(QJsonValue(QStringLiteral("2024-07-15T12:00:00Z"))).time(), QTime(13, 0));
        // The last second before the change still has offset 0; one second later, on the next
        // line, the clock already shows 02:00.
        EXPECT_EQ(parseTime(QJsonValue(QStringLiteral("2024-03-31T00:59:59Z"))).time(), QTime(0, 59, 59));
        EXPECT_EQ(parseTime(QJsonValue(QStringLiteral("2024-03-31T01:00:00Z"))).time(), QTime(2, 0));
        // The other direction: noon written without a zone is local summer time, so it is 11:00 in
        // UTC.
        EXPECT_EQ(parseTime(QJsonValue(QStringLiteral("2024-07-15T12:00:00"))).toUTC().time(), QTime(11, 0));
    }
    // A date in the overlap reads as that wall-clock time.
    EXPECT_EQ(parseTime(QJsonValue(QStringLiteral("2024-10-27T01:30:00"))).time(), QTime(1, 30));
    // A day on the change itself is still that day.
    EXPECT_EQ(parseDay(QJsonValue(QStringLiteral("2024-03-31"))), QDate(2024, 3, 31));
}

TEST(ParseDay, DateAsWrittenInEveryZone) {
    for (const char *zone : {"UTC", "Asia/Kolkata", "Pacific/Kiritimati", "Pacific/Pago_Pago", "America/Santiago"}) {
        ZoneGuard guard(zone);
        // The zones reach from UTC-11 to UTC+14, so a day that went through an instant and back
        // would slip to its neighbour in one of them.
        EXPECT_EQ(parseDay(QJsonValue(QStringLiteral("2024-05-01"))), QDate(2024, 5, 1)) << zone;
        // A date and time instead of a date: the date as written, not converted.
        EXPECT_EQ(parseDay(QJsonValue(QStringLiteral("2024-05-01T23:30:00-10:00"))), QDate(2024, 5, 1)) << zone;
    }
    // Santiago skips the midnight of 8 September 2024: the day is still that day, and a
    // date alone read as a time is the first moment of it.
    ZoneGuard guard("America/Santiago");
    // A QDate has no time of day, so the missing midnight must not matter to it; only the read as
    // a time has to move.
    EXPECT_EQ(parseDay(QJsonValue(QStringLiteral("2024-09-08"))), QDate(2024, 9, 8));
    const QDateTime start = parseTime(QJsonValue(QStringLiteral("2024-09-08")));
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(start.date(), QDate(2024, 9, 8));
    EXPECT_EQ(start.time(), QTime(1, 0));
    // Both a wrong form and a day that is not in the calendar are FormatErrors, because the value
    // is a string in each case.
    EXPECT_EQ(outcomeOf([] { parseDay(QJsonValue(QStringLiteral("01/05/2024"))); }), Outcome::FormatError);
    EXPECT_EQ(outcomeOf([] { parseDay(QJsonValue(QStringLiteral("2023-02-29"))); }), Outcome::FormatError);
}

// The two optional forms forgive only absent and null. A value that is there must still be right:
// "soon" fails in all four with a FormatError, a number with a TypeError. A date alone is accepted
// as a time, and a full time is accepted as a day.
TEST(JsonReader, TimesAndDaysByKey) {
    ZoneGuard zone("UTC");
    struct Case {
        const char *json;
        Outcome time, optTime, day, optDay;
    };
    constexpr auto Ok = Outcome::Ok, T = Outcome::TypeError, F = Outcome::FormatError;
    const Case cases[] = {
        {R"("2024-05-01T10:00:00Z")", Ok, Ok, Ok, Ok},
        {R"("2024-05-01")", Ok, Ok, Ok, Ok},
        {"absent", T, Ok, T, Ok},
        {"null", T, Ok, T, Ok},
        {R"("soon")", F, F, F, F},
        {"1714557600", T, T, T, T},
    };
    for (const auto &c : cases) {
        const Both b = both(c.json);
        for (const JsonSource &source : b.sources()) {
            const JsonReader r(source);
            EXPECT_EQ(outcomeOf([&] { r.time("k"); }), c.time) << c.json;
            EXPECT_EQ(outcomeOf([&] { r.optTime("k"); }), c.optTime) << c.json;
            EXPECT_EQ(outcomeOf([&] { r.day("k"); }), c.day) << c.json;
            EXPECT_EQ(outcomeOf([&] { r.optDay("k"); }), c.optDay) << c.json;
        }
    }
    EXPECT_FALSE(JsonReader(objectWith("null")).optTime("k").has_value());
}

namespace {
// A small record read with or without a layout: its values, or where and why it failed.
QString readSample(const JsonSource &o, JsonLayout *layout) {
    // The values are joined with bars into one text, and a failure returns its message instead, so
    // a single comparison covers both.
    try {
        // The layout belongs to the caller and goes from one object to the next; a null pointer
        // means a reader without one.
        const JsonReader r = layout ? JsonReader(o, *layout) : JsonReader(o);
        // The order of these reads matters to the test, since what a layout keeps from one object
        // is tried on the next.
        QString s = r.id("id");
        s += QLatin1Char('|') + r.text("name");
        // A missing size reads as 0, and the flag after it decides whether extra or other is asked
        // for. Objects can thus differ in the keys read as well as in the keys they have.
        s += QLatin1Char('|') + QString::number(r.integer("size"));
        if (r.flag("on"))
            s += QLatin1Char('|') + r.text("extra");
        else
            s += QLatin1Char('|') + r.optText("other").value_or(QStringLiteral("-"));
        return s;
    } catch (const ReadError &e) {
        return QString::fromUtf8(e.what());
    }
}
} // namespace

// A layout may make reading quicker but must not change a result or an error. Each object is
// therefore read four times, from Qt and from a tape, with a layout and without, against one
// expected text. For {"id":"e","size":4} that is e||4|-: the name is empty, the flag is false and
// other is missing.
TEST(JsonReader, LayoutReadsWhatAFreshReaderReads) {
    // One layout through objects whose keys come, go, move and change, in this order.
    struct Case {
        const char *json;
        const char *read;
    };
    // The order of the rows is part of the test, because each one is built against what the row
    // before left behind. The key namf differs from name in one letter only, so a key has to be
    // compared whole, and the name inside zz must not be taken for the outer one.
    const Case cases[] = {
        {R"({"id":"a","name":"n","size":1,"on":true,"extra":"e"})", "a|n|1|e"},
        {R"({"id":"b","name":"m","size":2,"on":true,"extra":"f"})", "b|m|2|f"},
        // Another way through the reader.
        {R"({"id":"c","name":"k","size":3,"on":false,"other":"o"})", "c|k|3|o"},
        // A key before the others moves them all.
        {R"({"aa":0,"id":"d","name":"k","size":3,"on":false,"other":"o"})", "d|k|3|o"},
        // Keys in the old places that are not the ones asked for.
        {R"({"aa":0,"ie":"d","name":"k","size":3,"on":false,"other":"o"})", "id: required id is missing"},
        {R"({"aa":0,"id":"d","namf":"k","size":3,"on":false,"other":"o"})", "d||3|o"},
        {R"({"aa":0,"id":"d","name":"k","size":"3","on":false,"other":"o"})", "size: expected a number, got a string"},
        {R"({"id":"e","size":4})", "e||4|-"},
        {R"({})", "id: required id is missing"},
        {R"({"id":"a","name":"n","size":1,"on":true,"extra":"e"})", "a|n|1|e"},
        {R"({"id":"a","name":"n","size":1,"on":true,"extra":7})", "extra: expected a string, got a number"},
        {R"({"id":"a","name":null,"size":1,"on":true,"extra":"e","zz":[]})", "a||1|e"},
        // Where a key stood last, this object has a key of a nested object, or a text.
        {R"({"id":"a","zz":0,"name":"n","size":1,"on":false,"other":"o"})", "a|n|1|o"},
        {R"({"id":"a","zz":{"name":"z"},"size":1,"on":false,"other":"o"})", "a||1|o"},
        {R"({"id":"a","zz":0,"name":"n","size":1,"on":false,"other":"o"})", "a|n|1|o"},
        {R"({"id":"a","zz":["name"],"size":1,"on":false,"other":"o"})", "a||1|o"},
        // A value before a key grows: where the key stood last is inside it.
        {R"({"id":"a","zz":[1,2,3],"name":"n","size":1,"on":false,"other":"o"})", "a|n|1|o"},
        {R"({"id":"a","zz":[1,2,{"name":"x"}],"name":"n","size":1,"on":false,"other":"o"})", "a|n|1|o"},
        {R"({"id":"a","zz":[],"name":"n","size":1,"on":false,"other":"o"})", "a|n|1|o"},
    };
    // Declared outside the loop so that they carry over from row to row; inside it, each read
    // would begin with an empty layout. Qt objects and tapes get one each, so neither kind
    // disturbs what the other has kept.
    JsonLayout layout, tapeLayout;
    for (const auto &c : cases) {
        const QJsonObject o = QJsonDocument::fromJson(c.json).object();
        EXPECT_EQ(readSample(o, &layout).toStdString(), c.read) << c.json;
        // Without a layout the result can't depend on earlier rows, so a failure in the line above
        // alone points to the layout.
        EXPECT_EQ(readSample(o, nullptr).toStdString(), c.read) << c.json;
        // On a tape, keys are looked for where they stood, then from the last one found.
        const auto tape = JsonTape::read(c.json);
        ASSERT_TRUE(tape) << c.json;
        // Separates the two causes on the tape as well: this read uses the tape alone, the next
        // one the tape with a layout.
        EXPECT_EQ(readSample(JsonSource(*tape, 0), nullptr).toStdString(), c.read) << c.json;
        EXPECT_EQ(readSample(JsonSource(*tape, 0), &tapeLayout).toStdString(), c.read) << c.json;
    }
}
