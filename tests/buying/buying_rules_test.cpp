// The form's arithmetic and the list's grouping and filters, as tables.
#include "screens/buying/buying_rules.h"
#include "screens/buying/buying_parts.h"
#include "print_qstring.h"

#include <gtest/gtest.h>

namespace {

// Checks both directions: typed text to whole paise, then paise back to the plain text that is
// sent, with two decimals and no commas or rupee sign.
TEST(AskToBuyRules, AmountsInPaise) {
    struct Case {
        const char *text;
        qint64 paise;
        const char *sent;
    };
    // Fractions of a paisa round to the nearest: 0.005 rupees is half a paisa and becomes 1, and
    // 99.999 is 9999.9 paise and becomes 10000. Text without a number counts as 0.
    const Case cases[] = {
        {"₹ 1,250.5", 125050, "1250.50"}, {"abc", 0, "0.00"},   {"", 0, "0.00"},
        {"1500", 150000, "1500.00"},      {"0.005", 1, "0.01"}, {"12,34,567.25", 123456725, "1234567.25"},
        {" ₹99.999 ", 10000, "100.00"},
    };
    for (const Case &c : cases) {
        const qint64 v = ask_to_buy::valueOf(QString::fromUtf8(c.text));
        EXPECT_EQ(v, c.paise) << c.text;
        EXPECT_EQ(ask_to_buy::paiseText(v), c.sent) << c.text;
    }
    // Totals add paise, never floating point: 0.10 + 0.20 is 0.30 exactly.
    EXPECT_EQ(ask_to_buy::valueOf("0.10") + ask_to_buy::valueOf("0.20"), 30);
}

TEST(AskToBuyRules, HowManyAsQuantityAndUnit) {
    struct Case {
        const char *text, *quantity, *unit;
    };
    // A comma can be a decimal mark or a grouping mark: "2,5" is 2.5, while "1,000" is 1000 and
    // "1,00,000" is 100000. Text with no leading number becomes the unit whole, with quantity 1;
    // Devanagari digits are treated that way too.
    const Case cases[] = {
        {"2 kg", "2", "kg"},
        {"2,5kg", "2.5", "kg"},
        {"10", "10", ""},
        {"a box", "1", "a box"},
        {"", "1", ""},
        {"  3.75 m ", "3.75", "m"},
        {"1,000 nos", "1000", "nos"},
        {"1,00,000", "100000", ""},
        {"2,5 kg", "2.5", "kg"},
        {"१२ kg", "1", "१२ kg"},
    };
    for (const Case &c : cases) {
        const auto [q, u] = ask_to_buy::quantityAndUnit(QString::fromUtf8(c.text));
        EXPECT_EQ(q, c.quantity) << c.text;
        EXPECT_EQ(u, QString::fromUtf8(c.unit)) << c.text;
    }
}

TEST(AskToBuyRules, ThisWeekIsTheComingFriday) {
    // 2026-12-18 is a Friday.
    EXPECT_EQ(ask_to_buy::comingFriday(QDate(2026, 12, 18)), QDate(2026, 12, 18));
    // Saturday is already past this week's Friday, so the answer lies six days ahead.
    EXPECT_EQ(ask_to_buy::comingFriday(QDate(2026, 12, 19)), QDate(2026, 12, 25));
    // From Monday the 14th, the Friday is four days later in the same week.
    EXPECT_EQ(ask_to_buy::comingFriday(QDate(2026, 12, 14)), QDate(2026, 12, 18));
    // Sunday counts towards the Friday after it, the 25th, not the one just gone.
    EXPECT_EQ(ask_to_buy::comingFriday(QDate(2026, 12, 20)), QDate(2026, 12, 25));
}

// Sets only the fields these rules are tested on; the rest of the card keeps its defaults.
PurchaseCard card(const QString &id, const QString &status, const QString &kind = "project") {
    PurchaseCard p;
    p.id = id;
    p.status = status;
    p.kind = kind;
    return p;
}

TEST(PurchaseListRules, GroupsInOrderAndTitlesByOwnership) {
    // The statuses are deliberately out of group order. Card 7 has a status no group takes, so the
    // expected counts below add up to six of the seven cards.
    const QList<PurchaseCard> list{card("1", "received"), card("2", "requested"), card("3", "cancelled"),
                                   card("4", "returned"), card("5", "requested"), card("6", "rejected"),
                                   card("7", "strange")};
    // Flattens each group to "title:size", so one comparison covers order, wording and counts.
    auto titles = [](const QList<PurchaseListGroup> &groups) {
        QStringList out;
        for (const auto &g : groups) out << g.first + ":" + QString::number(g.second.size());
        return out;
    };
    // With true, the titles speak to the person who has to decide; with false, they name that
    // person and "Sent back" gains "to you". Order and counts stay the same.
    EXPECT_EQ(titles(purchaseGroups(list, "Nandini", true)),
              (QStringList{"Waiting for you:2", "Sent back:1", "Received:1", "Rejected:1", "Cancelled:1"}));
    EXPECT_EQ(titles(purchaseGroups(list, "Nandini", false)),
              (QStringList{"Waiting for Nandini:2", "Sent back to you:1", "Received:1", "Rejected:1", "Cancelled:1"}));
    // Cards 2 and 5 are both requested, so 5 must come last in the first group.
    EXPECT_EQ(purchaseGroups(list, "x", true).first().second.last().id, "5") << "the list's order inside a group";
    // No cards means no groups at all, rather than headings with a count of zero.
    EXPECT_TRUE(purchaseGroups({}, "x", true).isEmpty());
}

TEST(PurchaseListRules, WhereFilterTakesRejectedAndCancelledTogether) {
    struct Case {
        const char *where, *status;
        bool passes;
    };
    // The filter keys are not the status names: "order" takes approved cards and "way" takes
    // ordered ones, so an approved card must fail "way".
    const Case cases[] = {{"wait", "requested", true},    {"wait", "returned", false},
                          {"back", "returned", true},     {"order", "approved", true},
                          {"way", "ordered", true},       {"received", "received", true},
                          {"rejected", "rejected", true}, {"rejected", "cancelled", true},
                          {"all", "cancelled", true},     {"way", "approved", false}};
    for (const Case &c : cases)
        EXPECT_EQ(purchaseWherePasses(card("1", c.status), c.where), c.passes) << c.where << c.status;
    // An empty kind means no filtering; a named kind has to match the card's own.
    EXPECT_TRUE(purchaseKindPasses(card("1", "requested", "general"), ""));
    EXPECT_FALSE(purchaseKindPasses(card("1", "requested", "general"), "company"));
}

TEST(PurchaseScreenRules, StopsAndHistoryWords) {
    // A returned purchase has one stop done and stands at index 1, the second stop counting from
    // zero.
    EXPECT_EQ(PurchaseStops::doneCount("returned"), 1);
    EXPECT_EQ(PurchaseStops::currentIndex("returned"), 1);
    // -1 means that no stop is current once the goods are received.
    EXPECT_EQ(PurchaseStops::currentIndex("received"), -1);
    EXPECT_EQ(PurchaseStops::doneCount("ordered"), 3);
    PurchaseEvent e;
    e.type = "resent";
    // The event has no actor yet, so the sentence falls back to "Someone".
    EXPECT_EQ(purchaseEventText(e, "me"), "Someone sent it again");
    e.actor = UserBrief{"me", "", "Asha Menon"};
    // The actor's id equals the viewer's id, which turns the name into "You".
    EXPECT_EQ(purchaseEventText(e, "me"), "You sent it again");
    e.type = "weighed";
    // For another viewer the actor appears by first name only, and the type "weighed" shows up in
    // the sentence as it stands.
    EXPECT_EQ(purchaseEventText(e, "other"), "Asha weighed");
}

} // namespace
