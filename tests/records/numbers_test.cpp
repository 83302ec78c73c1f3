/*
 * Pins down how the overview, finance and statistics records are read from numbers.json. Good
 * fixtures must land in the right fields; after that, lists of changes state which damaged objects
 * are refused and which still read. A row in such a list names a key, the JSON put under it or
 * "absent", and whether the read should succeed. Two rules run through the tests: money stays text
 * all the way into the record, and a bad item in a list fails the record that holds the list.
 */
#include "api/models/numbers.h"
#include "record_test_support.h"

using namespace records_test;

TEST(NumberRecords, FixtureReadsWhole) {
    const OrgOverview o = OrgOverview::fromJson(fixtureObject("numbers.json", "org_overview"));
    // ASSERT ends the test here if the list is empty; with EXPECT the next lines would index past
    // its end.
    ASSERT_EQ(o.people.size(), 1);
    EXPECT_EQ(o.people[0].user.id, "u2");
    EXPECT_EQ(o.people[0].open, 6);
    EXPECT_EQ(o.people[0].overdue, 1);
    EXPECT_EQ(o.people[0].doneThisWeek, 4);

    const FinanceDetail f = FinanceDetail::fromJson(fixtureObject("numbers.json", "finance_detail"));
    EXPECT_EQ(f.poState, "received");
    EXPECT_FALSE(f.poNotNeeded);
    EXPECT_EQ(f.poNumber, "CWB/2024/118");
    // Amounts are compared as text, so the decimals count: "1250000" would not pass.
    EXPECT_EQ(f.poValue, "1250000.00");
    EXPECT_EQ(f.poDate, QDate(2024, 4, 5));
    EXPECT_EQ(f.received, "500000.00");
    // The fixture's figures fit together: 1250000.00 less 500000.00 received leaves 750000.00.
    EXPECT_EQ(f.outstanding, "750000.00");
    EXPECT_EQ(f.spent, "320000.00");
    EXPECT_EQ(f.committed, "80000.00");
    EXPECT_EQ(f.expenses, "12000.50");
    EXPECT_EQ(f.expensesWaiting, "2500.00");
    // The minus sign has to survive as part of the text.
    EXPECT_EQ(f.margin, "-1200.50");
    EXPECT_TRUE(f.canEdit);
    // The file may be missing from a record, so its presence is settled before the arrow reaches
    // into it.
    ASSERT_TRUE(f.poFile);
    EXPECT_EQ(f.poFile->name, "po.pdf");
    ASSERT_EQ(f.payments.size(), 1);
    const Payment &p = f.payments[0];
    EXPECT_EQ(p.id, "pm1");
    EXPECT_EQ(p.label, "Advance");
    EXPECT_EQ(p.amount, "500000.00");
    // Due and received dates lie two days apart, so a reader that mixed up the two keys would fail
    // here.
    EXPECT_EQ(p.dueDate, QDate(2024, 4, 10));
    EXPECT_EQ(p.receivedOn, QDate(2024, 4, 12));
    EXPECT_TRUE(p.isReceived);
    EXPECT_EQ(p.reference, "UTR 88812");

    const FinanceSummary s = FinanceSummary::fromJson(fixtureObject("numbers.json", "finance_summary"));
    EXPECT_EQ(s.poValue, "2500000.00");
    EXPECT_EQ(s.received, "900000.00");
    EXPECT_EQ(s.outstanding, "1600000.00");

    const FinanceRow row = FinanceRow::fromJson(fixtureObject("numbers.json", "finance_row"));
    EXPECT_EQ(row.project.id, "p1");
    EXPECT_EQ(row.project.status, "active");
    EXPECT_EQ(row.poState, "waiting");
    EXPECT_EQ(row.poValue, "1250000.00");
    // A zero amount is the text "0.00", distinct from a missing one, which reads as empty text.
    EXPECT_EQ(row.received, "0.00");
    EXPECT_EQ(row.outstanding, "1250000.00");
    EXPECT_EQ(row.spent, "10.00");
    EXPECT_EQ(row.expenses, "5.00");

    const PersonStats ps = PersonStats::fromJson(fixtureObject("numbers.json", "person_stats"));
    EXPECT_EQ(ps.user.id, "u2");
    // In the fixture 11 on time and 3 late make up the 14 finished, and the three differ, so
    // swapped keys would show.
    EXPECT_EQ(ps.tasksFinished, 14);
    EXPECT_EQ(ps.onTime, 11);
    EXPECT_EQ(ps.late, 3);
    EXPECT_EQ(ps.sentBack, 2);
    EXPECT_EQ(ps.openNow, 6);
    EXPECT_EQ(ps.overdueNow, 1);
    EXPECT_EQ(ps.onHoldNow, 1);
    EXPECT_EQ(ps.waitingApprovalNow, 2);
    // Likewise 3000.00 paid and 1200.00 waiting make up the 4200.00 claimed.
    EXPECT_EQ(ps.expensesClaimed, "4200.00");
    EXPECT_EQ(ps.expensesPaid, "3000.00");
    EXPECT_EQ(ps.expensesWaiting, "1200.00");
    ASSERT_EQ(ps.projects.size(), 1);
    EXPECT_EQ(ps.projects[0].job, "helper");

    const PeopleStats everyone = PeopleStats::fromJson(fixtureObject("numbers.json", "people_stats"));
    EXPECT_EQ(everyone.dateFrom, QDate(2024, 5, 1));
    EXPECT_EQ(everyone.dateTo, QDate(2024, 5, 31));
    ASSERT_EQ(everyone.people.size(), 1);
    EXPECT_EQ(everyone.people[0].tasksFinished, 14);
    EXPECT_EQ(everyone.people[0].overdueNow, 1);
    EXPECT_EQ(everyone.people[0].expensesClaimed, "4200.00");
    EXPECT_EQ(everyone.people[0].projects[0].name, "Pump house");
}

TEST(NumberRecords, OverviewRules) {
    // The projects list may be left out, but an entry in it with the text "65" as its progress
    // fails the whole overview. The tasks, purchases and quotations blocks have to be there, and a
    // count inside them has to be a number.
    expectMutations<OrgOverview>(fixtureObject("numbers.json", "org_overview"),
                                 {
                                     {"projects", "absent", true},
                                     {"projects", R"([{"progress":"65"}])", false},
                                     {"tasks", "absent", false},
                                     {"purchases", "absent", false},
                                     {"quotations", "absent", false},
                                     {"quotations", R"({"sent":"1"})", false},
                                     {"people", R"([{"open":1}])", false}, // a member without user
                                 });
}

TEST(NumberRecords, MoneyRules) {
    // Starts from an empty object and adds just the project, the one key this record cannot do
    // without here. The checks below then show what the other fields fall back to.
    const FinanceDetail bare = FinanceDetail::fromJson(with({}, "project", R"({"id":"p1"})"));
    // A missing amount becomes empty text and not "0.00", so unknown and zero stay apart.
    EXPECT_TRUE(bare.poValue.isEmpty() && bare.received.isEmpty() && bare.margin.isEmpty());
    EXPECT_FALSE(bare.poDate || bare.poFile || bare.poNotNeeded || bare.canEdit);
    EXPECT_TRUE(bare.payments.isEmpty());
    // The quotes matter: "1250" in this list is the JSON number 1250, which is refused though the
    // same digits as JSON text would be the right type.
    expectMutations<FinanceDetail>(fixtureObject("numbers.json", "finance_detail"),
                                   {
                                       {"project", "absent", false},
                                       {"po_value", "1250", false}, // amounts are texts
                                       {"payments", R"([{"id":"pm2"}])", false}, // a payment needs its created_at
                                       {"expected", "750000", false},
                                   });
    // Taken from the fixture so that it is complete apart from the key changed below. If the
    // fixture lost its payments, the chain would end in an empty object and the read would throw.
    const QJsonObject payment =
        fixtureObject("numbers.json", "finance_detail").value(QLatin1StringView("payments")).toArray().at(0).toObject();
    EXPECT_FALSE(Payment::fromJson(with(payment, "is_received", "absent")).isReceived);

    // The count block is required but may be empty: {} reads, while leaving the key out does not.
    expectMutations<FinanceSummary>(fixtureObject("numbers.json", "finance_summary"), {
                                                                                          {"count", "absent", false},
                                                                                          {"count", "{}", true},
                                                                                          {"margin", "1", false},
                                                                                      });
    const QJsonObject row = fixtureObject("numbers.json", "finance_row");
    // Each row changes the intact object, not the result of the row before: the first is refused,
    // yet the second is expected to read.
    expectMutations<FinanceRow>(row, {
                                         {"committed", "0", false},
                                         {"spent", "absent", true},
                                         {"project", "absent", false},
                                     });
    // The list above shows only that the row still reads; this shows what the field then holds.
    EXPECT_EQ(FinanceRow::fromJson(with(row, "spent", "absent")).spent, "");
}

TEST(NumberRecords, StatsRules) {
    // "May" is JSON text, the right type for a date, so it is refused for what it says. Both ends
    // of the period are checked in this test, one by a bad value and one by its absence.
    expectMutations<PersonStats>(fixtureObject("numbers.json", "person_stats"), {
                                                                                    {"date_to", "absent", false},
                                                                                    {"date_from", R"("May")", false},
                                                                                    {"user", "absent", false},
                                                                                });
    const QJsonObject everyone = fixtureObject("numbers.json", "people_stats");
    // A person's row holding nothing but a count is not enough, and it takes the whole answer down
    // with it.
    expectMutations<PeopleStats>(everyone, {
                                               {"date_to", "absent", false},
                                               {"people", R"([{"tasks_finished":1}])", false},
                                           });
    // The same rows are also read on their own, so that a failure points at the row and not at the
    // record around it.
    const QJsonObject statsRow = everyone.value(QLatin1StringView("people")).toArray().at(0).toObject();
    // An amount may be missing but not be a number, and true is not taken as a count of 1.
    expectMutations<StatsRow>(statsRow, {
                                            {"expenses_paid", "absent", true},
                                            {"expenses_paid", "100", false},
                                            {"sent_back", "true", false},
                                        });
}
