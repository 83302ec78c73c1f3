/*
 * Checks how quotation cards, quotation details, expenses and expense summaries are built from
 * JSON. The first test compares whole fixture objects from quotation.json. The rest change one key
 * of a valid object and state whether the read should pass, then look at the defaults left by
 * missing keys. The totals for one person are tested both inside a summary and alone, using an
 * object taken out of the summary fixture.
 */
#include "api/models/quotation.h"
#include "record_test_support.h"

using namespace records_test;

TEST(QuotationRecords, FixtureReadsWhole) {
    const QuotationCard c = QuotationCard::fromJson(fixtureObject("quotation.json", "quotation_card"));
    EXPECT_EQ(c.id, "q1");
    EXPECT_EQ(c.number, 14);
    EXPECT_EQ(c.client, "City Water Board");
    EXPECT_EQ(c.title, "Pump house works");
    EXPECT_EQ(c.status, "sent");
    EXPECT_EQ(c.revision, 2);
    EXPECT_EQ(c.prepareBy, QDate(2024, 3, 20));
    EXPECT_TRUE(c.isLate);
    ASSERT_TRUE(c.sentAt);
    EXPECT_EQ(c.fileCount, 2);
    EXPECT_EQ(c.openTasks, 1);
    EXPECT_EQ(c.allowedActions, (QStringList{"approve", "rework"}));

    const QuotationDetail d = QuotationDetail::fromJson(fixtureObject("quotation.json", "quotation_detail"));
    EXPECT_EQ(d.status, "approved");
    // This fixture has neither day nor time, while the card above has both, so the two states of
    // these optionals are covered.
    EXPECT_FALSE(d.prepareBy || d.sentAt);
    EXPECT_EQ(d.requirementNotes, "Two pumps, one standby");
    ASSERT_EQ(d.files.size(), 1);
    // The revision belongs to the entry that wraps the file, not to the file itself.
    EXPECT_EQ(d.files[0].revision, 2);
    EXPECT_EQ(d.files[0].file.name, "quote-r2.pdf");
    ASSERT_TRUE(d.project);
    EXPECT_EQ(d.project->id, "p1");

    const Expense e = Expense::fromJson(fixtureObject("quotation.json", "expense"));
    EXPECT_EQ(e.id, "x1");
    EXPECT_EQ(e.user.id, "u2");
    ASSERT_TRUE(e.project);
    EXPECT_EQ(e.spentOn, QDate(2024, 5, 2));
    EXPECT_EQ(e.amount, "250.00");
    EXPECT_EQ(e.description, "Auto to site");
    EXPECT_EQ(e.status, "paid");
    EXPECT_EQ(e.paidOn, QDate(2024, 5, 5));
    EXPECT_EQ(e.paidHow, "UPI");
    EXPECT_EQ(e.decisionNote, "");
    ASSERT_EQ(e.receipts.size(), 1);
    EXPECT_EQ(e.receipts[0].id, "r1");
    EXPECT_EQ(e.receipts[0].file.name, "receipt.jpg");
    EXPECT_EQ(e.allowedActions, QStringList{"edit"});

    // Sums are texts and counts are numbers, so 250.00 keeps its two decimals while the count of 4
    // can be compared as an integer.
    const ExpenseSummary s = ExpenseSummary::fromJson(fixtureObject("quotation.json", "expense_summary"));
    EXPECT_EQ(s.myWaiting, "250.00");
    EXPECT_EQ(s.myPaid, "1200.00");
    EXPECT_EQ(s.waiting, "3000.00");
    EXPECT_EQ(s.waitingCount, 4);
    EXPECT_EQ(s.paid, "8000.00");
    ASSERT_EQ(s.people.size(), 1);
    EXPECT_EQ(s.people[0].user.id, "u2");
    EXPECT_EQ(s.people[0].waitingCount, 1);
}

TEST(QuotationRecords, QuotationRules) {
    const QJsonObject card = fixtureObject("quotation.json", "quotation_card");
    // A text that is not a time fails for decided_at. By contrast, prepare_by and sent_at can be
    // left out altogether.
    expectMutations<QuotationCard>(card, {
                                             {"created_by", "absent", false},
                                             {"created_at", "absent", false},
                                             {"updated_at", "absent", false},
                                             {"decided_at", R"("later")", false},
                                             {"prepare_by", "absent", true},
                                             {"sent_at", "absent", true},
                                         });
    // The fixture holds 14, true and two actions for these keys, so the 0, the false and the empty
    // list below can only come from the missing keys.
    QJsonObject bare = with(with(with(card, "number", "absent"), "is_late", "absent"), "allowed_actions", "absent");
    const QuotationCard c = QuotationCard::fromJson(bare);
    EXPECT_EQ(c.number, 0);
    EXPECT_FALSE(c.isLate);
    EXPECT_TRUE(c.allowedActions.isEmpty());

    const QJsonObject detail = fixtureObject("quotation.json", "quotation_detail");
    const QuotationDetail d = QuotationDetail::fromJson(with(with(detail, "files", "absent"), "project", "absent"));
    EXPECT_TRUE(d.files.isEmpty());
    EXPECT_FALSE(d.project);
    // The project may be missing, as just shown, but a bare id in its place fails. An entry among
    // the files needs the file itself, not just a revision and a time.
    expectMutations<QuotationDetail>(
        detail, {
                    {"project", R"("p1")", false},
                    {"files", R"([{"revision":1,"created_at":"2024-03-18T10:00:00Z"}])", false}, // no file
                    {"created_by", "absent", false},
                });
}

TEST(QuotationRecords, ExpenseRules) {
    const QJsonObject valid = fixtureObject("quotation.json", "expense");
    // An amount has to be a text and a number has to be a number: 250 fails for the first, "3" for
    // the second. The 0 for decided_at is refused too, not read as a time or as none.
    expectMutations<Expense>(valid, {
                                        {"spent_on", "absent", false},
                                        {"user", "absent", false},
                                        {"amount", "250", false},
                                        {"org", "1", false},
                                        {"decided_at", "0", false},
                                        {"number", R"("3")", false},
                                        {"paid_by", R"("u1")", false},
                                        {"receipts", R"([{"id":"r2"}])", false}, // a receipt needs its file and time
                                        {"updated_at", "absent", false},
                                    });
    // Three ways of having no value are read together: paid_on and project are absent, and
    // paid_how is null.
    const Expense e =
        Expense::fromJson(with(with(with(valid, "paid_on", "absent"), "paid_how", "null"), "project", "absent"));
    EXPECT_FALSE(e.paidOn);
    // A null here becomes an empty text, not an empty optional.
    EXPECT_EQ(e.paidHow, "");
    EXPECT_FALSE(e.project);

    const QJsonObject summary = fixtureObject("quotation.json", "expense_summary");
    // The list of people may be missing, but one person whose waiting sum is a number fails the
    // whole summary.
    expectMutations<ExpenseSummary>(summary, {
                                                 {"date_to", "absent", false},
                                                 {"people", "absent", true},
                                                 {"people", R"([{"waiting":250,"user":{}}])", false},
                                             });
    // Taken from the summary fixture, which the first test shows to hold exactly one person.
    const QJsonObject person = summary.value(QLatin1StringView("people")).toArray().at(0).toObject();
    expectMutations<PersonTotal>(person, {
                                             {"waiting", "250", false},
                                             {"paid", "true", false},
                                             {"user", "absent", false},
                                         });
    // The count falls back to 0 when it is missing; a missing user is refused in the table above.
    EXPECT_EQ(PersonTotal::fromJson(with(person, "waiting_count", "absent")).waitingCount, 0);
}
