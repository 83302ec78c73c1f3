// What the expense screens work out from claims alone: summary lines, the wide
// list's filters (a hidden one applies nothing), exact sums, the ticks that new
// claims do not join, and the pay-back's sentences.
#include "screens/expenses/expense_rules.h"
#include "print_qstring.h"

#include <gtest/gtest.h>

namespace {

using namespace expenses;

// A fixed clock keeps the expected texts independent of the day the tests run. Its year matters:
// dates in 2026 print without a year, while 31 December 2025 prints with one.
const QDateTime kNow(QDate(2026, 3, 20), QTime(10, 0));

// Builds a claim with just the fields these rules read. The user's id is the lowercased name,
// which is why the filters below pick "ravi" and not "Ravi", and the added surname shows that the
// texts use the first name alone. The amount is text, so a test can pass something that is not a
// number. Receipts, project, payment details and allowed actions stay at their defaults until a
// test sets them.
Expense claim(const QString &id, const QString &who, const QDate &day, const QString &amount,
              const QString &status = QStringLiteral("submitted")) {
    Expense e;
    e.id = id;
    e.user = UserBrief{who.toLower(), {}, who + " Rao"};
    e.spentOn = day;
    e.amount = amount;
    e.description = "Claim " + id;
    e.status = status;
    return e;
}

TEST(ExpenseLine, ReadsWhereAClaimStands) {
    Expense plain = claim("1", "Asha", QDate(2026, 3, 2), "10");
    Expense two = plain;
    two.receipts = {ExpenseReceipt{"r1", {}}, ExpenseReceipt{"r2", {}}};
    two.project = ProjectRef{"p", "Lotus cafe", {}};
    Expense paid = claim("2", "Ravi", QDate(2026, 1, 5), "10", "paid");
    paid.paidHow = "UPI";
    paid.paidOn = QDate(2026, 1, 5);
    // Marked paid but with neither a method nor a date, so the line has to end at the bare word
    // "paid".
    Expense paidBare = claim("3", "Ravi", QDate(2026, 1, 5), "10", "paid");
    Expense rejected = claim("4", "Meera", QDate(2026, 3, 1), "10", "rejected");
    Expense rejectedWhy = rejected;
    rejectedWhy.decisionNote = "Book it on the company";
    Expense otherYear = claim("5", "Asha", QDate(2025, 12, 31), "10");
    struct Case {
        Expense e;
        bool who;
        QString line;
    };
    // The receipt count belongs to waiting claims: the paid and rejected ones here have no
    // receipts either, yet their lines do not say so.
    const Case cases[] = {
        {plain, false, "Mon 2 Mar · no receipt"},
        {two, true, "Asha · Mon 2 Mar · Lotus cafe · 2 receipts"},
        {paid, false, "Mon 5 Jan · paid by UPI on Mon 5 Jan"},
        {paidBare, false, "Mon 5 Jan · paid"},
        {rejected, false, "Sun 1 Mar · rejected"},
        {rejectedWhy, false, QString::fromUtf8("Sun 1 Mar · rejected: “Book it on the company”")},
        {otherYear, false, "Wed 31 Dec 2025 · no receipt"},
    };
    for (const Case &k : cases) EXPECT_EQ(lineOf(k.e, k.who, kNow), k.line);
    EXPECT_EQ(monthOf(otherYear), "December 2025");
    EXPECT_EQ(statusLook("submitted").text, "Waiting");
    // A status the table does not know is shown as it came, in grey, instead of being left blank.
    EXPECT_EQ(statusLook("odd").text, "odd");
    EXPECT_EQ(statusLook("odd").tone, "grey");
}

TEST(ExpenseFilters, WhoseByPersonByMonth) {
    const Expense a1 = claim("a1", "Asha", QDate(2026, 3, 2), "1");
    const Expense r1 = claim("r1", "Ravi", QDate(2026, 3, 1), "1");
    const Expense a2 = claim("a2", "Asha", QDate(2026, 2, 20), "1");
    const QList<Expense> everyone{a1, r1, a2};
    const QList<Expense> mine{a1, a2}; // "Mine" for Asha
    struct Case {
        const char *what;
        QList<Expense> list;
        ListFilter chosen;
        QStringList shown;
    };
    const Case cases[] = {
        {"everyone, no filter", everyone, {}, {"a1", "r1", "a2"}},
        {"everyone, Ravi", everyone, {QString("ravi"), {}}, {"r1"}},
        {"everyone, February", everyone, {{}, QString("February 2026")}, {"a2"}},
        {"everyone, Ravi in February: nothing", everyone, {QString("ravi"), QString("February 2026")}, {}},
        {"mine, Asha picked under everyone", mine, {QString("asha"), {}}, {"a1", "a2"}},
        // Ravi picked under "Everyone", then "Mine": the hidden choice applies nothing.
        {"mine, Ravi picked under everyone", mine, {QString("ravi"), {}}, {"a1", "a2"}},
        {"a month no longer listed", everyone, {{}, QString("May 2025")}, {"a1", "r1", "a2"}},
    };
    for (const Case &k : cases) {
        QStringList ids;
        // The order of the two calls matters. applied() first drops each choice the list cannot
        // offer, and filtered() then narrows by what is left. Person and month are checked
        // separately: Ravi and February both occur in the full list, so both stay and together
        // match nothing, whereas Ravi is absent from Asha's own list, so that choice falls away
        // and both her claims show.
        for (const Expense &e : filtered(k.list, applied(k.list, k.chosen))) ids << e.id;
        EXPECT_EQ(ids, k.shown) << k.what;
    }
    EXPECT_FALSE(applied(mine, {QString("ravi"), {}}).person);
    EXPECT_EQ(monthsOf(everyone), (QStringList{"March 2026", "February 2026"}));
    ASSERT_EQ(personsOf(everyone).size(), 2);
    EXPECT_EQ(personsOf(everyone)[1].second, "Ravi");
    // Month groups keep the server's order; a group stands where its first claim stands.
    const auto groups = byMonth({a1, a2, r1});
    // The input runs March, February, March. The last claim joins the first group although another
    // month lies between, giving two groups and not three.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].first, "March 2026");
    EXPECT_EQ(groups[0].second.size(), 2);
}

TEST(ExpenseSums, ExactAndForgivingOfNonNumbers) {
    // The paise must add up exactly: 0.10 + 0.20 + 1249.75 is 1250.05, a sum that binary floating
    // point could miss.
    EXPECT_EQ(moneyOf({claim("1", "A", {}, "0.10"), claim("2", "A", {}, "0.20"), claim("3", "A", {}, "1249.75")}),
              QString::fromUtf8("₹1,250.05"));
    // Text that is not a number adds nothing and does not spoil the total. A whole sum is written
    // without decimals.
    EXPECT_EQ(moneyOf({claim("1", "A", {}, "12"), claim("2", "A", {}, "twelve")}), QString::fromUtf8("₹12"));
    EXPECT_EQ(moneyOf({}), QString::fromUtf8("₹0"));
}

TEST(PayTicksRule, LaterClaimsStartUnticked) {
    const Expense a = claim("a", "Asha", QDate(2026, 3, 2), "100");
    const Expense b = claim("b", "Ravi", QDate(2026, 3, 2), "50.50");
    const Expense c = claim("c", "Asha", QDate(2026, 3, 1), "x");
    PayTicks t;
    EXPECT_TRUE(t.tickedOf({a, b}).isEmpty());
    t.seed({a, b});
    // Only the first seed ticks what it is given. Repeating it with a longer list leaves the
    // newcomer unticked, so nobody pays a claim they have not chosen.
    t.seed({a, b, c}); // a later list, with c arrived live
    EXPECT_TRUE(t.isTicked("a"));
    EXPECT_FALSE(t.isTicked("c"));
    t.toggle("c");
    // The ticks were a and b; switching c on and a off leaves b and c.
    t.toggle("a");
    QStringList ids;
    for (const Expense &e : t.tickedOf({a, b, c})) ids << e.id;
    EXPECT_EQ(ids, (QStringList{"b", "c"})) << "in the list's order";
    // After paying b and c, what was shown and not paid is ticked again.
    t.afterPaid({a, b, c}, {"b", "c"});
    // This tick had been taken off by hand, and paying the others brings it back.
    EXPECT_TRUE(t.isTicked("a"));
    EXPECT_FALSE(t.isTicked("b"));
}

TEST(PaySentences, CountsSumsAndNames) {
    const Expense a = claim("a", "Asha", QDate(2026, 3, 2), "100");
    const Expense a2 = claim("a2", "Asha", QDate(2026, 3, 1), "0.50");
    const Expense r = claim("r", "Ravi", QDate(2026, 3, 2), "nonsense");
    EXPECT_EQ(waitingLine({a}), "1 expense from 1 person is waiting.");
    // People are counted once each, so Asha's two claims and Ravi's one make three expenses from
    // two people.
    EXPECT_EQ(waitingLine({a, a2, r}), "3 expenses from 2 people are waiting.");
    EXPECT_EQ(tickedLine({a, r}, {a}), "1 expense from 1 person is ticked.");
    EXPECT_EQ(tickedLine({a, a2, r}, {a, r}), "2 expenses from 2 people are ticked.");
    // An empty selection has two meanings, told apart by the first list: claims are waiting but
    // none is ticked, or nothing is waiting at all.
    EXPECT_EQ(tickedLine({a}, {}), "Tick the expenses you paid.");
    EXPECT_EQ(tickedLine({}, {}), "Nothing to pay. Every expense is settled.");
    // The unreadable amount still counts as a claim but adds no money: three claims, 100 + 0.50 +
    // 0.
    EXPECT_EQ(payLabel({a, a2, r}), QString::fromUtf8("Mark 3 as paid · ₹100.50"));
    EXPECT_EQ(payLabel({}), QString::fromUtf8("Mark 0 as paid · ₹0"));
    EXPECT_EQ(payNote({a, a2}), "Asha will be told.");
    // Asha's second claim comes after Ravi's, yet she is named once, at her first place.
    EXPECT_EQ(payNote({a, r, a2}), "Asha and Ravi will be told.");
    EXPECT_EQ(payNote({}), "Tick the expenses you paid");
    EXPECT_EQ(personKey(a.user, 1), "Asha · 1 expense");
    EXPECT_EQ(personKey(a.user, 2), "Asha · 2 expenses");
}

TEST(ExpenseSheetChoices, FollowTheAllowedActions) {
    Expense e = claim("1", "Asha", QDate(2026, 3, 2), "10");
    StoredFile f;
    f.name = "bill.pdf";
    e.receipts = {ExpenseReceipt{"r9", f}};
    e.allowedActions = {"edit", "delete"};
    QStringList labels;
    for (const auto &[value, label] : sheetChoices(e)) labels << value + "=" + label;
    // Existing receipts come first, each value carrying the receipt's id and each label its file
    // name. Adding a receipt is offered although the allowed actions do not list it by name; it is
    // gone below, where rejecting is the sole action.
    EXPECT_EQ(labels,
              (QStringList{"file:r9=Open bill.pdf", "receipt=Add a receipt", "edit=Correct it", "delete=Remove it"}));
    e.allowedActions = {"reject"};
    e.receipts.clear();
    ASSERT_EQ(sheetChoices(e).size(), 1);
    EXPECT_EQ(sheetChoices(e)[0].second, "Reject with a reason");
}

} // namespace
