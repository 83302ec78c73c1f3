/*
 * Checks how purchase cards, purchase details and purchase events are built from JSON. Whole
 * fixture objects from purchase.json are compared first, then single keys are dropped or given a
 * wrong type. Amounts travel as texts and counts as numbers, and neither is converted into the
 * other. The tests also keep a missing value apart from an empty one where the record itself makes
 * that difference.
 */
#include "api/models/purchase.h"
#include "record_test_support.h"

using namespace records_test;

TEST(PurchaseRecords, FixtureReadsWhole) {
    const PurchaseCard c = PurchaseCard::fromJson(fixtureObject("purchase.json", "purchase_card"));
    EXPECT_EQ(c.id, "b1");
    EXPECT_EQ(c.kind, "project");
    ASSERT_TRUE(c.project);
    EXPECT_EQ(c.project->id, "p1");
    EXPECT_EQ(c.title, "Copper cable");
    EXPECT_EQ(c.status, purchase_status::ordered);
    EXPECT_EQ(c.estimatedCost, "24000.00");
    // On this card the cost equals the estimate; in the detail below it equals the actual cost,
    // 23500.00 and not 24000.00.
    EXPECT_EQ(c.cost, "24000.00");
    EXPECT_EQ(c.expectedOn, QDate(2024, 5, 8));
    EXPECT_EQ(c.requestedBy.id, "u2");
    EXPECT_EQ(c.createdAt.toUTC(), QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));

    const PurchaseDetail d = PurchaseDetail::fromJson(fixtureObject("purchase.json", "purchase_detail"));
    EXPECT_EQ(d.number, 12);
    EXPECT_EQ(d.vendor, "Sharma Traders");
    EXPECT_EQ(d.actualCost, "23500.00");
    EXPECT_EQ(d.cost, "23500.00");
    EXPECT_EQ(d.neededBy, QDate(2024, 5, 10));
    EXPECT_TRUE(d.allowedActions.isEmpty());
    ASSERT_EQ(d.lines.size(), 2);
    EXPECT_EQ(d.lines[0].item, "Copper cable");
    EXPECT_EQ(d.lines[0].specification, "4 sq mm");
    EXPECT_EQ(d.lines[0].quantity, "120");
    EXPECT_EQ(d.lines[0].unit, "m");
    EXPECT_EQ(d.lines[0].estimatedCost, "24000.00");
    EXPECT_EQ(d.lines[0].materialLine, "ml1");
    // A line need not come from a material line: the first one names "ml1", the second has none
    // and its optional stays empty.
    EXPECT_FALSE(d.lines[1].materialLine);
    EXPECT_EQ(d.description, "For the panel feed");
    EXPECT_EQ(d.link, "https://shop.example.com/cable");
    EXPECT_EQ(d.orderReference, "SO-5531");
    EXPECT_TRUE(d.approvedAt && d.orderedAt && d.receivedAt);
    EXPECT_EQ(d.closedReason, "");
    EXPECT_EQ(d.returnReason, "Add the lugs");
    ASSERT_EQ(d.attachments.size(), 1);
    EXPECT_TRUE(d.attachments[0].isBill);
    EXPECT_EQ(d.attachments[0].file.name, "bill.pdf");

    const PurchaseEvent e = PurchaseEvent::fromJson(fixtureObject("purchase.json", "purchase_event"));
    EXPECT_EQ(e.type, "returned");
    ASSERT_TRUE(e.actor);
    EXPECT_EQ(e.note, "Add the lugs");
}

TEST(PurchaseRecords, CardRules) {
    const QJsonObject valid = fixtureObject("purchase.json", "purchase_card");
    // The project may be missing or null, but a bare id is not a project. Amounts given as the
    // numbers 23500 and 24000 fail, and so does the purchase number given as the text "12".
    expectMutations<PurchaseCard>(valid, {
                                             {"project", "absent", true},
                                             {"project", "null", true},
                                             {"project", R"("p1")", false},
                                             {"updated_at", "absent", false},
                                             {"requested_by", "absent", false},
                                             {"number", R"("12")", false},
                                             {"line_count", "[]", false},
                                             {"vendor", "1", false},
                                             {"actual_cost", "23500", false},
                                             {"estimated_cost", "24000", false},
                                         });
    // The calls are nested so that the three keys are missing from the same object; the valid one
    // is left as it was.
    QJsonObject bare = with(with(with(valid, "expected_on", "absent"), "estimated_cost", "absent"), "cost", "absent");
    const PurchaseCard c = PurchaseCard::fromJson(bare);
    EXPECT_FALSE(c.expectedOn);
    // A missing estimate is an empty text here, whereas the missing day above is an empty
    // optional.
    EXPECT_EQ(c.estimatedCost, "");
    EXPECT_EQ(c.cost, "");
}

TEST(PurchaseRecords, DetailRules) {
    const QJsonObject valid = fixtureObject("purchase.json", "purchase_detail");
    EXPECT_FALSE(PurchaseDetail::fromJson(with(valid, "actual_cost", "absent")).actualCost);
    // An actual cost of "" is present and empty, which is not the same as the absent one above;
    // the optional keeps the two apart.
    EXPECT_EQ(PurchaseDetail::fromJson(with(valid, "actual_cost", R"("")")).actualCost, QString(""));
    const PurchaseDetail bare = PurchaseDetail::fromJson(with(with(valid, "lines", "absent"), "attachments", "absent"));
    EXPECT_TRUE(bare.lines.isEmpty() && bare.attachments.isEmpty());
    // A single bad line fails the whole detail, even after a good one, as the null in the first
    // row shows. The quantity is a text like the amounts, so the number 2 is refused.
    expectMutations<PurchaseDetail>(
        valid, {
                   {"lines", R"([{"item":"x"},null])", false},
                   {"lines", R"([{"quantity":2}])", false},
                   {"approved_by", R"("u1")", false},
                   {"closed_at", "5", false},
                   {"attachments", R"([{"file":{"uploaded_by":{},"created_at":"2024-05-01"}}])", false},
                   {"updated_at", "absent", false},
               });
    // The event's data passes in different shapes or not at all, and the actor may be missing, but
    // the time of the event may not.
    expectMutations<PurchaseEvent>(fixtureObject("purchase.json", "purchase_event"),
                                   {
                                       {"data", "absent", true},
                                       {"data", R"([{"x":null}])", true},
                                       {"actor", "absent", true},
                                       {"from_status", "{}", false},
                                       {"created_at", "absent", false},
                                   });
}
