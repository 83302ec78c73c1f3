// The project screen's rules as tables: the tab a route opens, the menu per
// owner and status, what each layout offers to create, who sees the money,
// the purchase groups and money figures, and the steps at work now.
#include "screens/project/project_rules.h"
#include "screens/project/project_overview.h"
#include "ui/rows/sees_money.h"
#include "print_qstring.h"

#include <gtest/gtest.h>

namespace {

// A missing, empty or unknown word falls back to tab 0, and so does "Plan", because the match is
// case-sensitive. "purchase", "money" and "lists" share tab 3.
TEST(ProjectRules, InitialTab) {
    const struct {
        std::optional<QString> word;
        int tab;
    } cases[] = {
        {std::nullopt, 0}, {"overview", 0}, {"plan", 1},  {"tasks", 2}, {"purchase", 3},
        {"money", 3},      {"lists", 3},    {"other", 0}, {"", 0},      {"Plan", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(project_tab::initial(c.word), c.tab) << c.word.value_or("(none)").toStdString();
}

// The lists are compared whole, so the order of the entries counts as well as their presence. A
// member gets the same three entries in every status. An owner's extra entries come after those: a
// closed project offers only "reopen", while "pause" and "run" take each other's place.
TEST(ProjectRules, MenuByOwnerAndStatus) {
    const QStringList everyone{"meetings", "lists", "history"};
    const struct {
        const char *status;
        bool owner;
        QStringList values;
    } cases[] = {
        {"active", false, everyone},
        {"on_hold", false, everyone},
        {"closed", false, everyone},
        {"active", true, everyone + QStringList{"people", "rename", "pause"}},
        {"on_hold", true, everyone + QStringList{"people", "rename", "run"}},
        {"closed", true, everyone + QStringList{"reopen"}},
    };
    for (const auto &c : cases) {
        QStringList got;
        for (const MenuEntry &e : projectMenu(c.status, c.owner)) got << e.value;
        EXPECT_EQ(got, c.values) << c.status << (c.owner ? " owner" : " member");
    }
    const QList<MenuEntry> all = projectMenu("active", true);
    // The three entries for everyone fill indexes 0 to 2, so the owner's own entries start at 3.
    // This is why "reopen", the only extra on a closed project, is also read at 3.
    EXPECT_EQ(all[3].label, "Change manager, helpers, checker");
    EXPECT_EQ(all[4].label, "Change name or client");
    EXPECT_EQ(all[5].label, "Put the project on hold");
    EXPECT_EQ(projectMenu("on_hold", true)[5].label, "Continue the project");
    EXPECT_EQ(projectMenu("closed", true)[3].label, "Open the project again");
}

// Tab numbers are the ones InitialTab checks: 0 overview, 1 plan, 2 tasks, 3 purchase. The two
// layouts differ only on tab 0 of a project that isn't closed, where the wide one offers a new
// task and the phone nothing. A project on hold still takes tasks and purchase requests; a closed
// one offers nothing on any tab.
TEST(ProjectRules, WhatEachLayoutOffersToCreate) {
    using C = ProjectCreate;
    const struct {
        const char *status;
        int tab;
        C phone, wide;
    } cases[] = {
        {"active", 0, C::none, C::newTask},     {"active", 1, C::none, C::none},
        {"active", 2, C::newTask, C::newTask},  {"active", 3, C::askToBuy, C::askToBuy},
        {"on_hold", 2, C::newTask, C::newTask}, {"on_hold", 3, C::askToBuy, C::askToBuy},
        {"on_hold", 0, C::none, C::newTask},    {"closed", 0, C::none, C::none},
        {"closed", 1, C::none, C::none},        {"closed", 2, C::none, C::none},
        {"closed", 3, C::none, C::none},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(phoneFootAction(c.status, c.tab), c.phone) << c.status << " tab " << c.tab;
        EXPECT_EQ(wideNewButton(c.status, c.tab), c.wide) << c.status << " tab " << c.tab;
    }
}

// Being the owner is enough whatever the job, even checker or none. For anyone else the job
// decides: manager and helper see the money, a checker or a person without a job doesn't.
TEST(ProjectRules, WhoSeesTheMoney) {
    const struct {
        std::optional<QString> job;
        bool owner, sees;
    } cases[] = {
        {std::nullopt, true, true}, {"checker", true, true},   {"manager", false, true},
        {"helper", false, true},    {"checker", false, false}, {std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        Project p;
        p.myJob = c.job;
        EXPECT_EQ(seesMoney(p, c.owner), c.sees) << c.job.value_or("(none)").toStdString() << c.owner;
    }
}

// The cost is passed as text, so a case can leave it empty as well as give paise.
PurchaseCard card(const char *status, const char *cost, const char *title = "x") {
    PurchaseCard c;
    c.status = status;
    c.cost = cost;
    c.title = title;
    return c;
}

TEST(ProjectRules, PurchaseGroupsAndTotals) {
    // The cards are mixed on purpose: the groups come out as asked, received, cancelled, although
    // a received card is first in the input. "returned" falls under Asked with "requested"
    // (1500.50 + 0), and "rejected" under Cancelled with "cancelled" (20 + 0.1 = 20.10). The
    // unknown status "mystery" joins no group, so its 999 shows up in no total.
    const QList<ProjectPurchaseGroup> groups = projectPurchaseGroups({
        card("received", "100", "a"),
        card("returned", "1500.50", "b"),
        card("requested", "", "c"),
        card("rejected", "20", "d"),
        card("mystery", "999", "e"),
        card("cancelled", "0.1", "f"),
        card("received", "0.2", "g"),
    });
    // ASSERT rather than EXPECT, because it ends the test before the indexes below could run past
    // a shorter list.
    ASSERT_EQ(groups.size(), 3) << "nothing is ordered: that group is left out";
    EXPECT_EQ(groups[0].lamp, (Lamp{"waiting", "Asked"}));
    EXPECT_EQ(groups[0].total, "₹1,500.50") << "an empty cost counts as 0";
    EXPECT_EQ(groups[0].requests.size(), 2);
    EXPECT_EQ(groups[1].lamp.label, "Received");
    EXPECT_EQ(groups[1].total, "₹100.20") << "summed in paise, not in floating point";
    EXPECT_EQ(groups[1].requests[0].title, "a") << "the server's order stays";
    EXPECT_EQ(groups[2].lamp, (Lamp{"cancelled", "Cancelled"}));
    EXPECT_EQ(groups[2].total, "₹20.10");
    EXPECT_TRUE(projectPurchaseGroups({}).isEmpty());
}

// The second figure adds committed to spent: 1000 + 250.50 = 1,250.50. What is left is the order
// value minus that sum, 500000 - 1250.50 = 498,749.50; the money received from the client plays no
// part in it. Amounts are grouped the Indian way, the last three digits and then pairs, and paise
// appear only when there are some.
TEST(ProjectRules, MoneyFigures) {
    FinanceDetail f;
    f.poState = "received";
    f.poValue = "500000";
    f.spent = "1000";
    f.committed = "250.50";
    f.received = "200000";
    QList<MoneyFigure> got = moneyFigures(f);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].label, "Order value");
    EXPECT_EQ(got[0].value, "₹5,00,000");
    EXPECT_EQ(got[1].label, "Spent on purchases");
    EXPECT_EQ(got[1].value, "₹1,250.50");
    EXPECT_EQ(got[2].label, "Received from client");
    EXPECT_EQ(got[2].value, "₹2,00,000");
    EXPECT_EQ(got[3].label, "Left");
    EXPECT_EQ(got[3].value, "₹4,98,749.50");

    // Without a purchase order the first figure is words, but the last is still worked out from a
    // value of 0: 0 - 300.10 gives a negative amount, with the minus sign before the rupee sign.
    FinanceDetail noPo;
    noPo.poState = "not_needed";
    noPo.poValue = "0.00";
    noPo.spent = "300.10";
    got = moneyFigures(noPo);
    EXPECT_EQ(got[0].value, "No PO");
    EXPECT_EQ(got[1].value, "₹300.10") << "a missing committed counts as 0";
    EXPECT_EQ(got[3].value, "-₹300.10");
}

PlanStep step(const char *name, const char *state, bool started, const char *kind = "work") {
    PlanStep s;
    s.name = name;
    s.state = state;
    s.workStarted = started;
    s.kind = kind;
    return s;
}

TEST(ProjectRules, WorkingNowAndStepRows) {
    // Steps waiting for a check come first (b, f), then those in progress (a, g), each set in its
    // list order. A waiting step counts even if its work hasn't started, as b shows. A step in
    // progress must have started, which drops c, and must not be of kind "check", which drops d
    // although it has started. The finished e is left out.
    const QList<PlanStep> steps{
        step("a", "in_progress", true),  step("b", "waiting_check", false, "check"),
        step("c", "in_progress", false), step("d", "in_progress", true, "check"),
        step("e", "finished", true),     step("f", "waiting_check", true),
        step("g", "in_progress", true),
    };
    QStringList names;
    for (const PlanStep &s : workingNow(steps)) names << s.name;
    EXPECT_EQ(names, (QStringList{"b", "f", "a", "g"}));

    PlanStep waiting = step("w", "waiting_check", true);
    // Task counts are set here so that their absence from the detail proves they are held back,
    // not just missing.
    waiting.taskTotal = 3;
    waiting.taskDone = 1;
    waiting.track = "hardware";
    EXPECT_EQ(StepRow(waiting, {}).detail(), "Hardware") << "a waiting step shows no task count";
    EXPECT_EQ(StepRow(waiting, {}).lamp(), (Lamp{"waiting", "Waiting for check"}));
    PlanStep working = step("k", "in_progress", true);
    working.taskTotal = 3;
    working.taskDone = 1;
    // A track word the row doesn't know is shown as "Together".
    working.track = "anything";
    EXPECT_EQ(StepRow(working, {}).detail(), "Together · 1 of 3 tasks");
    EXPECT_EQ(StepRow(working, {}).lamp().label, "Working");
    EXPECT_EQ(trackWord("software"), "Software");
}

// Each pair holds the number of lines and how many of them are not asked to buy yet. Both lists
// are added up: 4 + 3 = 7 lines and 1 + 2 = 3 not asked. A list left unset adds nothing, and a
// count of one takes the singular "line".
TEST(ProjectRules, ListsLineAndHelperChoices) {
    BothLists one;
    one.material = {1, 1};
    EXPECT_EQ(listsLine(one), "1 line · 1 not asked to buy");
    BothLists many;
    many.material = {4, 1};
    many.component = {3, 2};
    EXPECT_EQ(listsLine(many), "7 lines · 3 not asked to buy");

    // The id doubles as the full name, so each member has both without extra data.
    auto member = [](const char *id) {
        Membership m;
        m.user.id = id;
        m.user.fullName = id;
        return m;
    };
    const QList<Membership> members{member("a"), member("b"), member("c"), member("d")};
    QStringList ids;
    // The people given by the two ids are left out of the choices, and the rest keep the members'
    // order.
    for (const UserBrief &u : helperChoices(members, "b", "d")) ids << u.id;
    EXPECT_EQ(ids, (QStringList{"a", "c"}));
    ids.clear();
    // An empty second id excludes nobody, so only "a" is missing.
    for (const UserBrief &u : helperChoices(members, "a", "")) ids << u.id;
    EXPECT_EQ(ids, (QStringList{"b", "c", "d"}));
}

} // namespace
