// The rules of the numbers screens as tables: the on-time share, the lines
// built from counts, the jobs line, the order of people, and the money lines.
#include "core/format.h"
#include "screens/stats/stats_rules.h"
#include "screens/stats/stats_screen.h"
#include "ui/kit/kv.h"
#include "ui/kit/text.h"
#include "print_qstring.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Each table row is checked through shareText, and the bare number is checked apart from it,
// because a share that does not exist and a share of zero must stay different.
TEST(StatsRules, OnTimeShareRoundsHalvesUpInWholeNumbers) {
    struct Case {
        int onTime, late;
        const char *text;
    };
    // The share is onTime out of onTime + late. 1 of 8 is 12.5 and reads 13%, 3 of 8 is 37.5 and
    // reads 38%, and 1 of 200 is 0.5 and reads 1%. With both counts at zero there is nothing to
    // divide by, so a dash stands there, while 0 of 4 is a real 0%.
    const Case cases[] = {{0, 0, "—"},   {1, 2, "33%"}, {1, 7, "13%"},  {1, 1, "50%"}, {2, 1, "67%"},
                          {3, 5, "38%"}, {0, 4, "0%"},  {9, 0, "100%"}, {1, 199, "1%"}};
    for (const Case &c : cases)
        EXPECT_EQ(stats::shareText(c.onTime, c.late), QString::fromUtf8(c.text)) << c.onTime << "/" << c.late;
    // No value, rather than 0, is what lets a caller tell "nothing finished" from "everything
    // late". In the large case below, the sum of 2,000,000,000 still fits a 32-bit int, but a
    // hundred times either count does not.
    EXPECT_EQ(stats::onTimeShare(0, 0), std::nullopt);
    // Large counts stay exact.
    EXPECT_EQ(stats::onTimeShare(1'000'000'001, 999'999'999), 50);
}

// Zero has a sentence of its own, and one task changes both the noun and the verb, so all three
// forms are pinned.
TEST(StatsRules, SentBackLineCountsTasks) {
    EXPECT_EQ(stats::sentBackLine(0), "Nothing was sent back.");
    EXPECT_EQ(stats::sentBackLine(1), "1 task was sent back and done again.");
    EXPECT_EQ(stats::sentBackLine(3), "3 tasks were sent back and done again.");
}

// The id is the same for each project built here, so the counts in the jobs line come from the
// entries of the list and not from distinct ids.
StatsProject job(const char *j) {
    StatsProject p;
    p.id = QStringLiteral("p");
    p.job = QString::fromLatin1(j);
    return p;
}

TEST(StatsRules, JobsLineNamesManagersAndHelpersOnly) {
    struct Case {
        QList<StatsProject> projects;
        const char *line;
    };
    // Checker and tasks entries add nothing to the line, so a list of only those reads like an
    // empty one. A job with no entries drops out together with its separator, and "project" turns
    // plural from two on.
    const Case cases[] = {
        {{job("manager"), job("helper"), job("checker"), job("helper")}, "Manager of 1 project · Helper on 2 projects"},
        {{job("checker"), job("tasks")}, "No job on a project"},
        {{}, "No job on a project"},
        {{job("helper")}, "Helper on 1 project"},
        {{job("manager"), job("manager")}, "Manager of 2 projects"},
    };
    for (const Case &c : cases) EXPECT_EQ(stats::jobs(c.projects), QString::fromUtf8(c.line));
    EXPECT_EQ(stats::jobLabel("manager"), "Manager");
    EXPECT_EQ(stats::jobLabel("helper"), "Helper");
    EXPECT_EQ(stats::jobLabel("checker"), "Checker");
    EXPECT_EQ(stats::jobLabel("tasks"), "Has tasks here");
    // A job the rules do not know gets the same label as "tasks" instead of an empty one.
    EXPECT_EQ(stats::jobLabel("owner"), "Has tasks here");
}

// The id doubles as the full name, so a row needs only the two values that sorting looks at.
StatsRow person(const char *id, int finished) {
    StatsRow r;
    r.user.id = QString::fromLatin1(id);
    r.user.fullName = QString::fromLatin1(id);
    r.tasksFinished = finished;
    return r;
}

TEST(StatsRules, SortedLeavesOutTheUserAndPutsMostFinishedFirst) {
    PeopleStats s;
    // "me" has the highest count, so leaving it in would show at once in first place. "a" and "c"
    // tie at 2 with "b" between them in the input, so a sort that is not stable could swap them.
    s.people = {person("a", 2), person("me", 9), person("b", 5), person("c", 2), person("d", 0)};
    QStringList order;
    for (const StatsRow &r : stats::sorted(s, QStringLiteral("me"))) order << r.user.id;
    EXPECT_EQ(order, (QStringList{"b", "a", "c", "d"})) << "ties keep the server's order";
}

// Amounts are text, as in the answers. The two left out by default stay empty, and empty has to
// count as zero.
FinanceRow financeRow(const char *state, const char *value, const char *spent = "", const char *expenses = "") {
    FinanceRow r;
    r.poState = QString::fromLatin1(state);
    r.poValue = QString::fromLatin1(value);
    r.spent = QString::fromLatin1(spent);
    r.expenses = QString::fromLatin1(expenses);
    return r;
}

TEST(StatsRules, PoValueTextAndSpent) {
    struct Case {
        FinanceRow row;
        const char *po, *spent;
    };
    // The second text is spent plus expenses. An amount that cannot be read counts as zero, so
    // "abc" and "12" give ₹12, and 1200.50 + 300 gives ₹1,500.50. 0.10 + 0.20 must come out as
    // exactly ₹0.30. "not_needed" wins over a value that is present, and a received order with an
    // unreadable value still reads as no PO yet. Paise show only when they are not zero, and then
    // with two digits.
    const Case cases[] = {
        {financeRow("waiting", "0.00"), "No PO yet", "₹0"},
        {financeRow("waiting", ""), "No PO yet", "₹0"},
        {financeRow("received", "abc", "abc", "12"), "No PO yet", "₹12"},
        {financeRow("not_needed", "500.00", "1200.50", "300"), "No PO needed", "₹1,500.50"},
        {financeRow("received", "850000.00", "0.10", "0.20"), "₹8,50,000", "₹0.30"},
        {financeRow("received", "12.5", "-100", "100"), "₹12.50", "₹0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(stats::poValueText(c.row), QString::fromUtf8(c.po)) << c.row.poValue.toStdString();
        EXPECT_EQ(stats::spent(c.row), QString::fromUtf8(c.spent)) << c.row.spent.toStdString();
    }
}

TEST(StatsRules, PoChipsOfTheCardAndTheTable) {
    using stats::PoMark;
    const PoMark missing{"PO not received", "red", "warning_amber"};
    struct Case {
        const char *state;
        std::optional<PoMark> card;
        PoMark table;
    };
    // The card speaks up only for "waiting", while the table has a mark for every state. A state
    // that neither knows, or an empty one, therefore gives no chip on the card but the missing
    // mark in the table.
    const Case cases[] = {
        {"waiting", missing, missing},
        {"received", std::nullopt, {"Received", "green", "check"}},
        {"not_needed", std::nullopt, {"Not needed", "grey", ""}},
        {"lost_in_post", std::nullopt, missing},
        {"", std::nullopt, missing},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(stats::poCardChip(c.state), c.card) << c.state;
        EXPECT_EQ(stats::poTableChip(c.state), c.table) << c.state;
    }
}

// Being oneself wins over a known name. For others only the first name is used, and a plain title
// stands in when there is no name.
TEST(StatsRules, TitleOfOneSelfAndOfOthers) {
    EXPECT_EQ(stats::title(true, std::nullopt), "My numbers");
    EXPECT_EQ(stats::title(true, QStringLiteral("Asha Menon")), "My numbers");
    EXPECT_EQ(stats::title(false, QStringLiteral("Asha Menon")), QString::fromUtf8("Asha’s numbers"));
    EXPECT_EQ(stats::title(false, std::nullopt), "Numbers");
}

// The value text of the Kv whose key is `key`.
const ZdText *valueOf(QWidget *root, const QString &key) {
    // A pair is recognised by holding exactly two texts with the key first. A third text inside a
    // Kv would make this find nothing.
    for (Kv *kv : root->findChildren<Kv *>()) {
        const QList<ZdText *> texts = kv->findChildren<ZdText *>();
        if (texts.size() == 2 && texts[0]->text() == key) return texts[1];
    }
    return nullptr;
}

TEST(StatsRules, WaitingAmountIsColouredAndStrongUnlessZero) {
    const ZdColors &z = ZdColors::light();
    // An empty amount has to look just like "0.00": ink colour, normal weight and ₹0. Only 250.00
    // may take the warning colour and the heavier weight.
    for (const char *amount : {"0.00", "", "250.00"}) {
        PersonStats s;
        s.expensesWaiting = QString::fromLatin1(amount);
        // The widget has no other owner here, so the pointer deletes it at the end of each round.
        std::unique_ptr<QWidget> w(StatsScreen::numbers(s, false, true, {}));
        const ZdText *waiting = valueOf(w.get(), QStringLiteral("Waiting"));
        ASSERT_TRUE(waiting) << amount;
        const bool zero = fmt::isZero(s.expensesWaiting);
        EXPECT_EQ(waiting->style().colorIn(z), zero ? z.ink : z.warn) << amount;
        EXPECT_EQ(waiting->style().weight > 500, !zero) << amount;
        EXPECT_EQ(waiting->text(), zero ? QString::fromUtf8("₹0") : QString::fromUtf8("₹250")) << amount;
    }
}

TEST(StatsRules, ProjectsSectionOnlyWithProjectsAndTitledBySelf) {
    auto sections = [](const PersonStats &s, bool self) {
        std::unique_ptr<QWidget> w(StatsScreen::numbers(s, false, self, {}));
        QStringList out;
        // Section titles are told from the other texts by their size alone, so a new title size in
        // the screen has to be followed here.
        for (const ZdText *t : w->findChildren<ZdText *>())
            if (t->style().size == 18) out << t->text();
        return out;
    };
    PersonStats none;
    EXPECT_EQ(sections(none, true), (QStringList{"Right now", "My expenses"}));
    PersonStats some;
    // The same figures are shown once as another person's and once as one's own. Only the wording
    // of the titles may differ, not which sections there are.
    some.projects = {job("helper")};
    some.projects[0].name = QStringLiteral("Cafe");
    EXPECT_EQ(sections(some, false), (QStringList{"Right now", "Projects", "Expenses"}));
    EXPECT_EQ(sections(some, true), (QStringList{"Right now", "My projects", "My expenses"}));
}

} // namespace
