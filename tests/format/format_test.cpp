/*
 * Pins down the exact text and values that the formatters return for money, quantities, counts,
 * dates, times, file sizes and names, mostly through tables of input and expected output. The date
 * tests pass their own `now`, so the day they run on does not matter. Where the zone matters,
 * LocalZone changes it for the whole process and puts it back at the end of the scope. The last
 * test leaves `now` out and checks that the default clock, the container's clock and ClockOverride
 * agree.
 */
#include "core/clock.h"
#include "core/company_day.h"
#include "core/container.h"
#include "core/format.h"
#include "core/prefs.h"
#include "core/token_store.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

using namespace fmt;

// GoogleTest finds this by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one; inside the unnamed namespace below it would not be found. With it a
// failed comparison prints readable text.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {
// Builds a local time, so the moment it names depends on the zone in force when it is called.
// Tests that use LocalZone create it first.
QDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Switches the process's local time zone for one test.
class LocalZone {
public:
    explicit LocalZone(const char *tz) {
        const char *old = std::getenv("TZ");
        // An unset TZ and an empty one are different states, so the destructor needs to know which
        // it found.
        had_ = old != nullptr;
        // Copied before setenv runs, because the pointer from getenv may not survive a change to
        // the environment.
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; setting the variable alone may leave the earlier zone
        // in use.
        tzset();
    }
    ~LocalZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};
} // namespace

TEST(Money, FormatsRupeesWithIndianGroupingAndPaiseOnlyWhenNotZero) {
    // Input is trimmed, and text that is not a plain decimal gives ₹0, including grouped digits
    // such as 12,34 and exponents. Grouping follows rounding: 99.999 is 9999.9 paise, which rounds
    // to 10000 and prints as ₹100 without decimals.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {"0", "₹0"},
        {"999", "₹999"},
        {"1000", "₹1,000"},
        {"100000", "₹1,00,000"},
        {"1234567", "₹12,34,567"},
        {"123456789", "₹12,34,56,789"},
        {"12.5", "₹12.50"},
        {"0.05", "₹0.05"},
        {"99.999", "₹100"},
        {"-1500.75", "-₹1,500.75"},
        {"  42.10 ", "₹42.10"},
        {".5", "₹0.50"},
        {"5.", "₹5"},
        {"+7", "₹7"},
        {"0.005", "₹0.01"}, // half away from zero
        {"0.004", "₹0"},
        {"-0.004", "₹0"}, // rounds to zero paise: no sign
        {"-0.005", "-₹0.01"},
        {"1.005", "₹1.01"}, // exact decimal; binary floating point would give 1.00
        {"99999999999999999999.99", "₹9,99,99,99,99,99,99,99,99,999.99"},
        {std::nullopt, "₹0"},
        {"", "₹0"},
        {"abc", "₹0"},
        {"12,34", "₹0"},
        {"1e3", "₹0"},
        {"inf", "₹0"},
        {"nan", "₹0"},
        {"1.2.3", "₹0"},
        {"-", "₹0"},
        {".", "₹0"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(money(in), out) << in.value_or("(absent)").toStdString();
}

TEST(Money, SumsAreExactPaise) {
    EXPECT_EQ(sumAmounts({"0.1", "0.2"}), "0.30");
    // The unreadable entry adds nothing and does not spoil the sum. Unlike money(), a sum keeps
    // its two decimals even when they are zero.
    EXPECT_EQ(sumAmounts({"1500.75", "-1500.75", "abc"}), "0.00");
    EXPECT_EQ(sumAmounts({"-10", "2.5"}), "-7.50");
    // 12.345 is 1234.5 paise, and the half goes away from zero to 1235.
    EXPECT_EQ(toPaise("12.345"), 1235);
    // Unreadable text gives no value here, so a caller can tell it from a real zero, which money()
    // does not allow.
    EXPECT_EQ(toPaise("1e2"), std::nullopt);
    EXPECT_EQ(moneyFromPaise(123456789), "₹12,34,567.89");
    EXPECT_EQ(moneyFromPaise(-5), "-₹0.05");
}

TEST(Quantity, WholeWithoutDecimalsElseShortest) {
    // Trailing zeros go, but a third decimal stays, since quantities are not rounded to paise.
    // Minus zero loses its sign.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {"2.50", "2.5"}, {"3.000", "3"}, {"0.125", "0.125"}, {"", "0"},    {std::nullopt, "0"},
        {"-4", "-4"},    {"-0", "0"},    {"0.1", "0.1"},     {"abc", "0"}, {"1e5", "0"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(quantity(in), out) << in.value_or("(absent)").toStdString();
    EXPECT_TRUE(isZero("0.00"));
    // Absent, empty and unreadable values count as zero too, so a true result does not prove that
    // a zero was entered.
    EXPECT_TRUE(isZero(""));
    EXPECT_TRUE(isZero(std::nullopt));
    EXPECT_TRUE(isZero("xyz"));
    EXPECT_FALSE(isZero("0.01"));
    EXPECT_FALSE(isZero("-3"));
}

TEST(Count, PluralisesUnlessOne) {
    EXPECT_EQ(count(1, "task"), "1 task");
    EXPECT_EQ(count(0, "task"), "0 tasks");
    // The third argument replaces the default plural, which is the word with an s added.
    EXPECT_EQ(count(3, "person", QString("people")), "3 people");
    EXPECT_EQ(count(1, "person", QString("people")), "1 person");
    // Only exactly 1 is singular; minus one takes the plural.
    EXPECT_EQ(count(-1, "day"), "-1 days");
}

TEST(Dates, DayShowsTheYearOnlyWhenNotTheCurrentOne) {
    EXPECT_EQ(day(QDate(2025, 1, 6), at(2025, 3, 1)), "Mon 6 Jan");
    EXPECT_EQ(day(QDate(2024, 1, 5), at(2025, 3, 1)), "Fri 5 Jan 2024");
    // Calendar years are compared, not elapsed time: one minute into 2025, the day before already
    // needs its year.
    EXPECT_EQ(day(QDate(2024, 12, 31), at(2025, 1, 1, 0, 1)), "Tue 31 Dec 2024");
    EXPECT_EQ(day(QDate(2024, 12, 31), at(2024, 12, 31, 23, 59)), "Tue 31 Dec");
    EXPECT_EQ(longDay(QDate(2025, 1, 6)), "Monday 6 January");
    EXPECT_EQ(isoDay(QDate(2025, 1, 5)), "2025-01-05");
    EXPECT_EQ(isoDay(QDate(812, 11, 30)), "0812-11-30");
}

TEST(Dates, NearDayAndDaysFromToday) {
    const QDateTime now = at(2025, 3, 10, 0, 1);
    // Two minutes apart, yet yesterday, because dates are compared and not hours.
    EXPECT_EQ(nearDay(at(2025, 3, 9, 23, 59), now), "yesterday");
    EXPECT_EQ(nearDay(at(2025, 3, 10, 23, 59), now), "today");
    EXPECT_EQ(nearDay(QDate(2025, 3, 11), now), "tomorrow");
    // Beyond one day either way the text falls back to the form that day() gives.
    EXPECT_EQ(nearDay(QDate(2025, 3, 12), now), "Wed 12 Mar");
    EXPECT_EQ(daysFromToday(QDate(2025, 3, 3), now), -7);
    EXPECT_EQ(daysFromToday(at(2025, 3, 10, 23, 59), at(2025, 3, 10, 0, 0)), 0);
}

TEST(Dates, DaylightSavingChangesDoNotShiftTheCount) {
    // Europe/London: clocks go forward on 30 March 2025 and back on 26 October.
    const LocalZone zone("Europe/London");
    // Only 24 hours pass between these moments, because the night loses one, but the dates are two
    // apart. Dividing elapsed seconds by a day's length would give 1.
    EXPECT_EQ(daysFromToday(at(2025, 3, 31, 0, 30), at(2025, 3, 29, 23, 30)), 2);
    // The span is 47 hours, which whole days of 24 hours would cut down to one.
    EXPECT_EQ(daysFromToday(at(2025, 3, 29, 0, 0), at(2025, 3, 31, 0, 0)), -2);
    EXPECT_EQ(daysFromToday(at(2025, 10, 27, 0, 0), at(2025, 10, 25, 23, 59)), 2);
    EXPECT_EQ(daysFromToday(QDate(2025, 10, 27), at(2025, 10, 26, 23, 30)), 1);
    EXPECT_EQ(nearDay(at(2025, 3, 30, 23, 0), at(2025, 3, 31, 0, 30)), "yesterday");
}

TEST(Times, StampClockAndDayAndTime) {
    const QDateTime now = at(2025, 3, 12, 15, 0); // a Wednesday
    // Today gives a 24-hour time with no leading zero on the hour.
    EXPECT_EQ(stamp(at(2025, 3, 12, 9, 5), now), "9:05");
    EXPECT_EQ(stamp(at(2025, 3, 12, 0, 7), now), "0:07");
    // A weekday name is used up to six days back; at seven it would be the same name as today's,
    // so the date takes over.
    EXPECT_EQ(stamp(at(2025, 3, 6, 10, 0), now), "Thu"); // six days ago
    EXPECT_EQ(stamp(at(2025, 3, 5, 10, 0), now), "5 Mar"); // seven days ago
    EXPECT_EQ(stamp(at(2025, 3, 13, 10, 0), now), "13 Mar"); // future
    EXPECT_EQ(stamp(at(2023, 3, 13, 10, 0), now), "13 Mar"); // never a year

    const std::pair<QTime, QString> clocks[] = {
        {QTime(0, 5), "12:05 AM"}, {QTime(9, 30), "9:30 AM"}, {QTime(12, 0), "12:00 PM"}, {QTime(23, 59), "11:59 PM"}};
    for (const auto &[t, out] : clocks) EXPECT_EQ(clock(t), out);

    EXPECT_EQ(dayAndTime(at(2025, 3, 12, 14, 5), now), "today, 2:05 PM");
    EXPECT_EQ(dayAndTime(at(2025, 1, 6, 9, 0), now), "Mon 6 Jan, 9:00 AM");
}

TEST(Times, TimeOfDay) {
    // Hours and minutes are added up and wrapped round the day, not rejected: 10:75 carries to
    // 11:15, 99999999999 hours leaves 15 after division by 24, and -1 becomes 23. An unreadable
    // hour counts as 0, and text without a colon comes back unchanged.
    const std::pair<QString, QString> cases[] = {
        {"14:05:00", "2:05 PM"},
        {"09:00", "9:00 AM"},
        {"24:00", "12:00 AM"},
        {"xx:15", "12:15 AM"},
        {"9", "9"},
        {"", ""},
        {"10:75", "11:15 AM"},
        {"99999999999:00", "3:00 PM"},
        {"-1:00", "11:00 PM"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(timeOfDay(in), out) << in.toStdString();
}

TEST(Times, Ago) {
    const QDateTime now = at(2025, 3, 12, 15, 0);
    EXPECT_EQ(ago(now.addSecs(-59), now), "just now");
    // A moment in the future also reads as just now, so a time slightly ahead of this clock gives
    // no negative age.
    EXPECT_EQ(ago(now.addSecs(3600), now), "just now");
    EXPECT_EQ(ago(now.addSecs(-90), now), "1 min ago");
    // Units are cut off, not rounded: 3599 seconds is still 59 minutes.
    EXPECT_EQ(ago(now.addSecs(-59 * 60 - 59), now), "59 min ago");
    EXPECT_EQ(ago(now.addSecs(-3600), now), "1 hour ago");
    EXPECT_EQ(ago(now.addSecs(-2 * 3600 - 100), now), "2 hours ago");
    // Only 75 minutes have passed, but the change of date is decided before hours are counted.
    EXPECT_EQ(ago(at(2025, 3, 11, 23, 30), at(2025, 3, 12, 0, 45)), "yesterday");
    EXPECT_EQ(ago(at(2025, 3, 6, 10, 0), now), "Thu 6 Mar");
}

TEST(Sizes, FileSize) {
    // The unit is chosen before rounding, so 1048575 bytes, one short of a megabyte, shows as 1024
    // KB. Kilobytes are whole (1536 is 1.5 and rounds to 2), while megabytes keep one decimal.
    const std::pair<qint64, QString> cases[] = {
        {512, "512 B"},       {1023, "1023 B"},    {1024, "1 KB"},      {1536, "2 KB"},
        {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {2621440, "2.5 MB"}, {0, "0 B"},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(fileSize(in), out) << in;
}

TEST(Names, FirstNameInitialsAndTone) {
    EXPECT_EQ(firstName("  Asha   B  Rao "), "Asha");
    EXPECT_EQ(firstName(""), "");
    EXPECT_EQ(initials("Asha Rao"), "AR");
    // Only the first and last words count; the middle one is passed over.
    EXPECT_EQ(initials("asha b rao"), "AR");
    EXPECT_EQ(initials("Asha"), "A");
    EXPECT_EQ(initials("    "), "?");
    EXPECT_EQ(initial(" rao "), "R");
    EXPECT_EQ(initial(""), "?");
    // Whole characters: a surrogate pair or a letter with a combining mark stays whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600
    EXPECT_EQ(initials(emoji + "x " + emoji + "y"), emoji + emoji);
    EXPECT_EQ(initial(emoji), emoji);
    const QString eAcute = QString::fromUtf8("e\xCC\x81"); // e + combining acute
    EXPECT_EQ(initial(eAcute + "va"), QString::fromUtf8("E\xCC\x81"));
    // Any white space parts words, and a name of any length gives its ends.
    EXPECT_EQ(firstName(QString::fromUtf8("\tAsha\xC2\xA0Rao")), "Asha");
    EXPECT_EQ(initials(QString::fromUtf8("asha\xE2\x80\x83rao\n")), "AR");
    // 50,000 middle words: the result must not depend on the length of the name.
    const QString middle = QStringLiteral("b ").repeated(50000);
    EXPECT_EQ(firstName("Asha " + middle + "Rao"), "Asha");
    EXPECT_EQ(initials("asha " + middle + "rao "), "AR");
    EXPECT_EQ(initials(QStringLiteral("w").repeated(100000)), "W");

    // The character codes are added up and the remainder by 4 picks the tone, so a given text
    // keeps its colour. Empty text sums to 0, which is blue.
    EXPECT_EQ(toneFor(""), "blue");
    EXPECT_EQ(toneFor("abc"), "grey"); // 294 % 4 == 2
    EXPECT_EQ(toneFor("a"), "green"); // 97 % 4 == 1
    EXPECT_EQ(toneFor("c"), "amber"); // 99 % 4 == 3
}

TEST(Money, TypedAmountsWithMoreThanTwoDecimalsAreRefused) {
    struct Case {
        const char *typed;
        bool refused;
    };
    // The digits typed are counted, not the value: 100.990 is refused although it equals 100.99.
    // The rupee sign, spaces and grouping commas are allowed here, unlike in money().
    const Case cases[] = {
        {"100.999", true},
        {"100.001", true},
        {"0.125", true},
        {".505", true},
        {"100.990", true},
        {"₹ 1,250.555", true},
        {" 12.345 ", true},
        {"-3.333", true},
        {"100.99", false},
        {"100.9", false},
        {"100", false},
        {"100.", false},
        {".5", false},
        {"₹ 1,250.50", false},
        {"", false},
        {"  ", false},
        // Not a number at all: the server's answer says what is wrong with it.
        {"abc", false},
        {"1.2.345", false},
        {"1e-3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QString> error = amountEntryError(QString::fromUtf8(c.typed));
        EXPECT_EQ(error.has_value(), c.refused);
        // EXPECT_EQ does not stop the test, so the optional is checked before it is read.
        if (error) {
            EXPECT_EQ(*error, "An amount has at most two decimals (paise), like 1250.50.");
        }
    }
}

TEST(Dates, TheCompanysDayIsTakenInItsOwnZone) {
    // 9 March 2026; India is 5:30 ahead of UTC all year.
    struct Case {
        const char *computer;
        int utcHour, utcMinute;
        std::optional<QString> zone;
        int day; // of March
    };
    // 20:00 UTC is 01:30 on the 10th in India, so the last two rows differ only in whose day is
    // asked for.
    const Case cases[] = {
        {"UTC", 18, 29, "Asia/Kolkata", 9}, // 23:59 in India
        {"UTC", 18, 30, "Asia/Kolkata", 10}, // midnight in India, still the 9th on the computer
        {"UTC", 23, 59, "Asia/Kolkata", 10}, // 05:29 in India
        {"UTC", 0, 0, "Asia/Kolkata", 9}, // 05:30 in India on the 9th
        {"UTC", 18, 30, " Asia/Kolkata ", 10},
        {"UTC", 18, 30, std::nullopt, 9}, // no zone on the record: the computer's day
        {"UTC", 18, 30, "", 9},
        {"UTC", 18, 30, "Mars/Olympus", 9}, // a zone this computer does not know
        {"Asia/Kolkata", 20, 0, "UTC", 9}, // the computer ahead of the company
        {"Asia/Kolkata", 20, 0, std::nullopt, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2:%3 %4")
                         .arg(c.computer)
                         .arg(c.utcHour)
                         .arg(c.utcMinute)
                         .arg(c.zone.value_or("none"))
                         .toStdString());
        // Lives for one pass of the loop, so each case starts from the original zone. It has to
        // come before toLocalTime() below.
        const LocalZone zone(c.computer);
        const QDateTime utc(QDate(2026, 3, 9), QTime(c.utcHour, c.utcMinute), Qt::UTC);
        EXPECT_EQ(companyDay(utc, c.zone), QDate(2026, 3, c.day));
        // The clock's reading in local time is the same moment.
        EXPECT_EQ(companyDay(utc.toLocalTime(), c.zone), QDate(2026, 3, c.day));
    }
}

// The formatters' "now", the container's and a test's stand-still clock are one.
TEST(Clock, OneClockThatATestStandsStill) {
    const QDateTime moment = at(2024, 2, 10, 10, 0);
    auto prefs = std::make_shared<MemoryPrefs>();
    auto store = std::make_shared<MemoryTokenStore>();
    // Given no clock of its own, this container follows appNow(), and so the override; withOwn
    // keeps its own time throughout.
    Container plain(ContainerDeps{prefs, store});
    const QDateTime own = at(2025, 7, 1);
    Container withOwn(ContainerDeps{.prefs = prefs, .tokenStore = store, .clock = [own] { return own; }});
    {
        const ClockOverride clock(moment);
        EXPECT_EQ(appNow(), moment);
        EXPECT_EQ(appToday(), QDate(2024, 2, 10));
        EXPECT_EQ(plain.now(), moment);
        EXPECT_EQ(withOwn.now(), own);
        // The defaults read it: the year of now is not shown, and the day is today.
        EXPECT_EQ(day(QDate(2024, 2, 10)), "Sat 10 Feb");
        EXPECT_EQ(nearDay(QDate(2024, 2, 11)), "tomorrow");
        {
            // Overrides nest: the inner one wins until its scope ends, then the outer moment is
            // back.
            const ClockOverride later(moment.addDays(1));
            EXPECT_EQ(nearDay(QDate(2024, 2, 11)), "today");
        }
        EXPECT_EQ(appNow(), moment);
    }
    // With no override left the real clock answers again. Only dates are compared, as the real
    // time is not known.
    EXPECT_NE(appNow().date(), moment.date());
    EXPECT_NE(plain.now().date(), moment.date());
}
