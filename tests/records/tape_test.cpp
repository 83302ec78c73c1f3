// The tape takes plain JSON only, with the values Qt's decoder gives; the rest is left
// to Qt's decoder, and the answers read from bytes come out as Qt's way gives them.
#include "api/json_tape.h"
#include "api/models/people.h"
#include "data/answers.h"
#include "every_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using records_test::tapeValue;

TEST(JsonTape, TakesPlainJsonWithQtsValues) {
    const char *const plain[] = {
        "{}",
        "[]",
        " \t\r\n{\"a\" : [ 1 , 2 ] }\n",
        "[ {\t\"a\"\n:\r1 ,\n\"b\" : [ ] , \"c\" : { } , \"d\":\"x\" } , [ true , null ] ]",
        R"({"a":{"b":{"c":[[],{}]}},"d":null,"e":true,"f":false})",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "x\u0041y"])",
        "[\"\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"]",
        R"({"a\u0062":1, "ab\u0063":2})",
        "[0, -0, 12, -12, 1.5, 1e3, 1E-3, -2.5e+2, 0.1, 123456789012345678, -123456789012345678]",
        "[1234567890123456789, 9223372036854775807, 9223372036854775808, 1e308, 2.2250738585072014e-308]",
        "[12345678901234567890123456789, 0.30000000000000004, -0.0]",
    };
    for (const char *text : plain) {
        const QByteArray bytes(text);
        const auto tape = JsonTape::read(bytes);
        ASSERT_TRUE(tape) << text;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const QJsonValue qt = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        EXPECT_TRUE(records_test::sameJson(tapeValue(*tape, 0), qt)) << text;
    }
}

// Plain text is skipped sixteen or eight bytes at a time: an escape, a non-ASCII
// letter, a raw control character or the closing quote is found wherever it stands.
TEST(JsonTape, ASpecialByteIsFoundAtEveryPlaceInAText) {
    struct Case {
        QByteArray special;
        bool plain; // else the tape declines the text
    };
    const Case cases[] = {{"\\\"", true},  {"\\n", true},   {"\xc3\xa9", true}, {"\xe4\xb8\xad", true},
                          {"\x01", false}, {"\xff", false}, {"", true}};
    for (const Case &c : cases)
        for (int before = 0; before < 40; ++before)
            for (int after : {0, 1, 7, 8, 9, 15, 16, 17}) {
                const QByteArray text =
                    "[\"" + QByteArray(before, 'a') + c.special + QByteArray(after, 'b') + "\", \"z\"]";
                const auto tape = JsonTape::read(text);
                ASSERT_EQ(bool(tape), c.plain) << text.toStdString();
                if (!tape) continue;
                const QJsonDocument doc = QJsonDocument::fromJson(text);
                ASSERT_TRUE(records_test::sameJson(tapeValue(*tape, 0), QJsonValue(doc.array()))) << text.toStdString();
            }
}

// Keys in rising order are told apart by their order alone; once it breaks, by
// comparing them. A key twice is found either way: long keys alike in their first
// bytes, a key and its prefix, the empty key, an escaped key, keys at the text's end.
TEST(JsonTape, AKeyTwiceIsFoundInAnyOrder) {
    struct Case {
        const char *json;
        bool twice;
    };
    const Case cases[] = {
        {R"({"a":1,"ab":2,"b":3})", false},
        {R"({"b":1,"a":2,"ab":3})", false},
        {R"({"":1,"a":2})", false},
        {R"({"a":1,"":2})", false},
        {R"({"checklist_done":1,"checklist_total":2,"checklist":3})", false},
        {R"({"checklist_done":1,"checklist_done_":2})", false},
        {R"({"a":1,"b":2,"a":3})", true},
        {R"({"a":1,"c":2,"b":3,"c":4})", true},
        {R"({"a":1,"c":2,"b":3,"a":4})", true},
        {R"({"ab":1,"abc":2,"ab":3})", true},
        {R"({"":1,"a":2,"":3})", true},
        {R"({"checklist_done":1,"checklist_total":2,"checklist_done":3})", true},
        {R"({"checklist_done":1,"checklist_done":2})", true},
        {R"({"a\u0062":1,"ab":2})", true},
        {R"({"ab":1,"a\u0062":2})", true},
        {R"({"b":1,"b":2})", true},
        {R"({"a":{"b":1,"a":2},"b":{"a":1,"a":2}})", true},
    };
    for (const Case &c : cases) {
        const QByteArray bytes(c.json);
        const auto tape = JsonTape::read(bytes);
        EXPECT_EQ(!tape, c.twice) << c.json;
        if (tape) {
            EXPECT_TRUE(records_test::sameJson(tapeValue(*tape, 0), QJsonDocument::fromJson(bytes).object())) << c.json;
        }
    }
}

TEST(JsonTape, LeavesEverythingElseToQt) {
    const std::string deep = std::string(201, '[') + std::string(201, ']');
    const std::string deepEnough = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(JsonTape::read(QByteArray::fromStdString(deepEnough)));
    const QByteArray declined[] = {
        "",
        "   ",
        "1",
        "\"x\"",
        "true",
        "null", // not an object or array
        "[1,]",
        "{\"a\":1,}",
        "[1 2]",
        "{\"a\" 1}",
        "{a:1}",
        "[1]x", // grammar
        "[1][2]",
        "[tru]",
        "[nul]",
        "{",
        "[\"a",
        "[\"a\\q\"]",
        "[\"\\u12g4\"]",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[-]",
        "[1e]",
        "[1e400]",
        "[1e-400]", // numbers
        "[5e-324]",
        "{\"a\":1,\"a\":2}",
        "{\"a\":1,\"\\u0061\":2}",
        R"({"a":{"x":[1,{"a":2}]},"b":[{}],"c":"a","a":3})", // a key twice
        "[\"\\ud800\"]",
        "[\"\\udc00\"]",
        "[\"\\ud800\\u0041\"]",
        "[\"\\u0000\"]", // escapes
        "[\"\\ufffe\"]",
        QByteArray("[\"\x01\"]"),
        QByteArray("[\"a\0b\"]", 7), // raw control characters
        "[\"\xc3\"]",
        "[\"\xc0\xaf\"]",
        "[\"\xed\xa0\x80\"]", // UTF-8
        "[\"\xef\xbf\xbe\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xff\"]",
        "\xef\xbb\xbf[1]", // a byte-order mark
        QByteArray::fromStdString(deep),
    };
    for (const QByteArray &text : declined) EXPECT_FALSE(JsonTape::read(text)) << text.toStdString();
}

TEST(JsonTape, AnswersFromBytesComeOutAsQtsWay) {
    // Plain and declined texts alike: a key twice (Qt keeps the last), a lone surrogate,
    // a blank body, a bare value, and text that is not JSON.
    const QByteArray person = R"({"id":"u1","email":"a@b.test","full_name":"A B","avatar_url":null})";
    const QByteArray texts[] = {
        person,
        R"({"id":"u1","id":"u2","full_name":"A"})",
        R"({"id":"u1","full_name":"\ud800"})",
        R"({"id":7})",
        "",
        "\"ok\"",
        "<html>",
        "[" + person + "]",
    };
    for (const QByteArray &text : texts) {
        std::optional<UserBrief> fromBytes, fromValue;
        QString errorFromBytes, errorFromValue;
        try {
            fromBytes = answers::one<UserBrief>(text);
        } catch (const ReadError &e) {
            errorFromBytes = QString::fromUtf8(e.what());
        }
        try {
            fromValue = answers::one<UserBrief>(decodeAnswer(text));
        } catch (const ReadError &e) {
            errorFromValue = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(fromBytes, fromValue) << text.toStdString();
        EXPECT_EQ(errorFromBytes, errorFromValue) << text.toStdString();
    }
    EXPECT_EQ(answers::one<UserBrief>(QByteArray(R"({"id":"u1","id":"u2"})")).id, QStringLiteral("u2"));

    // Lists and pages, and their wrong shapes.
    const QByteArray page = R"({"count":2,"results":[)" + person + "," + person + "]}";
    EXPECT_EQ(answers::paged<UserBrief>(page).size(), 2);
    EXPECT_EQ(answers::many<UserBrief>("[" + person + "]").size(), 1);
    const struct {
        QByteArray text;
        bool paged;
        const char *error;
    } shapes[] = {
        {R"({"results":null})", true, "the answer is not a page with results"},
        {R"([])", true, "the answer is not a page"},
        {R"({"results":[1]})", true, "the answer is not a list of objects"},
        {R"({})", false, "the answer is not a list"},
    };
    for (const auto &s : shapes) {
        try {
            if (s.paged)
                (void)answers::paged<UserBrief>(s.text);
            else
                (void)answers::many<UserBrief>(s.text);
            ADD_FAILURE() << s.text.toStdString();
        } catch (const ReadError &e) {
            EXPECT_STREQ(e.what(), s.error) << s.text.toStdString();
        }
    }
}

TEST(JsonTape, TimesAndDaysReadAsFromQtsObjects) {
    // The time grammar runs on the tape's UTF-8 bytes and on Qt's UTF-16 alike.
    const char *const values[] = {
        R"("2024-05-01")",
        R"("2024-05-01T10:00:00Z")",
        R"("2024-05-01 10:00")",
        R"("2024-05-01T10:00:00.123456+05:30")",
        R"("2024-02-30")",
        R"("2024-05-01T25:00")",
        R"("2024-05-01T10:00:00.")",
        R"("2024-05-01T10:00+5:30")",
        R"("2024\u002d05-01")",
        "\"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-05-01\"",
        R"("2024-05-01é")",
        R"(1)",
        R"(null)",
        R"([])",
    };
    const auto outcome = [](auto &&read) -> std::string {
        try {
            return read();
        } catch (const ReadError &e) {
            return std::string("error: ") + e.what();
        }
    };
    for (const char *value : values) {
        const QByteArray text = QByteArray("{\"k\":") + value + "}";
        const auto tape = JsonTape::read(text);
        ASSERT_TRUE(tape) << value;
        const QJsonObject qt = QJsonDocument::fromJson(text).object();
        const auto reads = [&](const JsonSource &source) {
            const JsonReader r(source);
            return outcome(
                       [&] { return r.optTime("k").value_or(QDateTime()).toString(Qt::ISODateWithMs).toStdString(); }) +
                   " | " +
                   outcome([&] { return r.optDay("k").value_or(QDate()).toString(Qt::ISODate).toStdString(); }) +
                   " | " + outcome([&] {
                       r.checkTime("k");
                       return std::string("ok");
                   });
        };
        EXPECT_EQ(reads(JsonSource(*tape, 0)), reads(JsonSource(qt))) << value;
    }
}

TEST(JsonTape, APageKeepsOnlyItsFirstResultsAndStillReadsTheRest) {
    QByteArray page = R"({"count":5,"results":[)";
    for (int i = 0; i < 5; ++i)
        page += (i ? "," : "") + QByteArray(R"({"id":"u)") + QByteArray::number(i) + R"(","full_name":"N\u00e9 )" +
                QByteArray::number(i) + R"(","tags":[1,2,3]})";
    page += R"(],"next":"x"})";
    const auto tape = JsonTape::read(page, 2);
    ASSERT_TRUE(tape);
    const quint32 results = tape->member(0, "results");
    ASSERT_EQ(tape->count(results), 2u);
    // The members after the page still read, and the kept ones are Qt's.
    EXPECT_EQ(tape->text(tape->member(0, "next")), QStringLiteral("x"));
    QJsonArray qt = QJsonDocument::fromJson(page).object().value("results").toArray();
    while (qt.size() > 2) qt.removeLast();
    EXPECT_TRUE(records_test::sameJson(tapeValue(*tape, results), qt));
    EXPECT_EQ(answers::paged<UserBrief>(page).size(), 5);

    // Only the top page is cut: a nested "results" and a bare list stay whole.
    const auto nested = JsonTape::read(R"({"a":{"results":[1,2,3]}})", 1);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->count(nested->member(nested->member(0, "a"), "results")), 3u);
    EXPECT_EQ(JsonTape::read("[1,2,3]", 1)->count(0), 3u);

    // What is not kept must still be plain JSON, or the whole text goes to Qt.
    for (const QByteArray &tail : {QByteArray(R"("\ud800")"), QByteArray("01"), QByteArray("[1,]")})
        EXPECT_FALSE(JsonTape::read(R"({"results":[1,2,)" + tail + "]}", 2)) << tail.toStdString();
}

TEST(JsonTape, AKeyIsToldFromOneOfItsLengthThatDiffersInAnyByte) {
    // Keys are compared a word at a time: a byte left out of the comparison would
    // read the neighbour's value.
    for (int n = 1; n <= 20; ++n) {
        for (const int at : {0, n / 2, n - 1}) {
            const QByteArray key(n, 'k');
            QByteArray other = key;
            other[at] = 'x';
            const QByteArray text = "{\"" + other + "\":1,\"" + key + "\":2}";
            const auto tape = JsonTape::read(text);
            ASSERT_TRUE(tape) << text.constData();
            const JsonReader r(JsonSource(*tape, 0));
            EXPECT_EQ(r.integer(JsonKey(QLatin1StringView(key))), 2) << text.constData();
            EXPECT_EQ(r.integer(JsonKey(QLatin1StringView(other))), 1) << text.constData();
        }
    }
}

TEST(JsonTape, ALooseObjectEndsWhereItCloses) {
    // Brackets and quotes inside its texts do not end it; what follows is not in it.
    const QByteArray text = R"({"k":{"a":"}\"]","b":[{"c":"{["}],"d":{"\\":"\\"}},"z":{"y":1}})";
    const auto tape = JsonTape::read(text);
    ASSERT_TRUE(tape);
    const QJsonObject qt = QJsonDocument::fromJson(text).object();
    const JsonReader r(JsonSource(*tape, 0));
    EXPECT_EQ(r.object("k"), qt.value("k").toObject());
    EXPECT_EQ(r.object("z"), qt.value("z").toObject());
}
