/*
 * Checks three steps behind the readers: the dates a period word becomes, the JSON shapes the
 * answer parsers accept, and the name picked from a member list. Dates and JSON are passed in
 * directly, so no server takes part and the day of the run does not matter.
 */
#include "data/answers.h"
#include "data/readers.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
// Text that does not parse ends up as an empty object, not an error.
QJsonValue json(const char *text) {
    const auto doc = QJsonDocument::fromJson(text);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}
} // namespace

TEST(PeriodQuery, MonthsRollIntoThePreviousYear) {
    struct Case {
        const char *period;
        QDate today;
        QDate from, to;
    };
    // An unknown word counts as this_month. three_months includes the current month, so 20
    // February 2026 starts at 1 December 2025; last_month ends on its own last day, the 29th for
    // February 2028.
    const Case cases[] = {
        {"this_month", {2026, 3, 15}, {2026, 3, 1}, {2026, 3, 15}},
        {"anything", {2026, 3, 15}, {2026, 3, 1}, {2026, 3, 15}},
        {"last_month", {2026, 3, 15}, {2026, 2, 1}, {2026, 2, 28}},
        {"last_month", {2028, 3, 15}, {2028, 2, 1}, {2028, 2, 29}},
        {"last_month", {2026, 1, 10}, {2025, 12, 1}, {2025, 12, 31}},
        {"three_months", {2026, 2, 20}, {2025, 12, 1}, {2026, 2, 20}},
        {"three_months", {2026, 3, 31}, {2026, 1, 1}, {2026, 3, 31}},
    };
    for (const auto &c : cases) {
        const QVariantMap q = periodQuery(c.period, c.today);
        EXPECT_EQ(q.value("from").toString(), c.from.toString(Qt::ISODate))
            << c.period << " " << c.today.toString().toStdString();
        EXPECT_EQ(q.value("to").toString(), c.to.toString(Qt::ISODate)) << c.period;
    }
}

TEST(Answers, WrongShapesFailTheRead) {
    EXPECT_THROW(answers::paged<Membership>(json(R"({"count": 0})")), ReadError);
    EXPECT_THROW(answers::paged<Membership>(json(R"({"results": {}})")), ReadError);
    EXPECT_THROW(answers::many<Membership>(json(R"({"results": []})")), ReadError);
    EXPECT_THROW(answers::many<Membership>(json(R"([1])")), ReadError);
    EXPECT_THROW(answers::one<Membership>(json(R"([])")), ReadError);
    // An empty page is valid, and its count may be absent.
    EXPECT_TRUE(answers::paged<Membership>(json(R"({"results": [], "next": "x"})")).isEmpty());
}

TEST(CeoName, FirstOwnerInListOrder) {
    auto member = [](const char *name, const char *role) {
        Membership m;
        m.user.fullName = name;
        m.role = role;
        return m;
    };
    // The later owner is passed over, and only the first word of the full name is kept.
    EXPECT_EQ(ceoNameOf({member("Asha Rao", "member"), member("Ravi Kumar", "owner"), member("Meera Iyer", "owner")}),
              "Ravi");
    EXPECT_EQ(ceoNameOf({member("Asha Rao", "member")}), "the CEO");
    EXPECT_EQ(ceoNameOf({}), "the CEO");
}
