// The plan's pure rules as tables: lamps, counts, the panel's step, row taps,
// the footer, the menu, the path words and the list line.
#include "core/api_error.h"
#include "core/format.h"
#include "screens/plan/plan_actions.h"
#include "screens/plan/plan_rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-built steps, projects and material lines to the plan's rule functions and compares
// the answers, with no window or server. planStepOf supplies a valid step whose defaults suit the
// plain work case, and a test then sets the allowed actions or blockers it needs. Many tables
// include an unknown word, because the rules must give a usable answer for a state, kind or action
// they do not know. One test awaits a coroutine, to show that a refusal comes before the
// connection is asked for.
PlanStep planStepOf(const QString &id, const QString &state, bool started = false, const QString &kind = "work",
                    const QString &track = "common") {
    PlanStep s;
    s.id = id;
    s.project = "p1";
    s.name = "Step " + id;
    s.state = state;
    s.workStarted = started;
    s.kind = kind;
    s.track = track;
    return s;
}

// The state decides first. The kind matters for the label of a finished step, and the started flag
// for a step in progress. An unknown state reads as not started even when work has begun, as the
// last row shows.
TEST(PlanRules, StepLampReadsStateStartAndKind) {
    struct Case {
        const char *state;
        bool started;
        const char *kind;
        Lamp lamp;
    } cases[] = {
        {"finished", true, "check", {"done", "Checked"}},
        {"finished", true, "work", {"done", "Done"}},
        {"finished", false, "client", {"done", "Done"}},
        {"waiting_check", true, "check", {"waiting", "Waiting for check"}},
        {"left_out", false, "work", {"off", "Left out"}},
        {"in_progress", true, "work", {"working", "Working"}},
        {"in_progress", false, "work", {"todo", "Not started"}},
        {"not_started", false, "work", {"todo", "Not started"}},
        {"something_else", true, "work", {"todo", "Not started"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stepLamp(planStepOf("a", c.state, c.started, c.kind)), c.lamp) << c.state << " " << c.kind;
}

TEST(PlanRules, HeadChipSaysYourCheckOnlyToWhoMayApprove) {
    PlanStep s = planStepOf("a", "waiting_check", true, "check");
    // With no allowed actions the viewer gets the neutral wording. The same step with the actions
    // set below keeps its waiting tone and changes only its label.
    EXPECT_EQ(stepHeadLamp(s).label, "Waiting for check");
    s.allowedActions = {"approve", "return"};
    EXPECT_EQ(stepHeadLamp(s), (Lamp{"waiting", "Waiting for your check"}));
}

TEST(PlanRules, CheckerNameFallsBackToTheCeo) {
    Project p;
    EXPECT_EQ(checkerName(p), "The CEO");
    // The spaces around the name are there on purpose: it has to be trimmed before its first word
    // is taken.
    p.checker = UserBrief{"u2", "r@x", "  Ravi Kulkarni "};
    EXPECT_EQ(checkerName(p), "Ravi");
}

TEST(PlanRules, CountsLeaveOutLeftOutStepsAndKeepUnknownTracks) {
    QList<PlanStep> steps{
        planStepOf("a", "finished", true),
        planStepOf("b", "in_progress", true, "work", "hardware"),
        planStepOf("c", "in_progress", true, "check"), // a check step never "works"
        planStepOf("d", "waiting_check", true, "check"),
        planStepOf("e", "left_out", false, "work", "software"),
        planStepOf("f", "in_progress", false, "work", "elsewhere"), // counted, in no group
    };
    // The numbers are total, done, working and waiting for a check. Of six steps, e is left out,
    // which gives 5; a is done, b is working and d is waiting. Steps c and f add to the total
    // alone, c for being a check and f for not having started.
    EXPECT_EQ(planCounts(steps), (PlanCounts{5, 1, 1, 1}));
    EXPECT_EQ(planCounts({planStepOf("x", "left_out"), planStepOf("y", "left_out")}), (PlanCounts{0, 0, 0, 0}));
    EXPECT_EQ(groupLine(PlanCounts{4, 1, 2, 0}), "1 of 4 done · 2 working");
    // A working count of 0 is dropped from the line rather than written as "0 working".
    EXPECT_EQ(groupLine(PlanCounts{0, 0, 0, 0}), "0 of 0 done");
}

TEST(PlanRules, PanelShowsTheOpenStepElseWorkInProgressElseTheFirstCounted) {
    const PlanStep out = planStepOf("out", "left_out");
    const PlanStep todo = planStepOf("todo", "not_started");
    const PlanStep idle = planStepOf("idle", "in_progress", false);
    const PlanStep check = planStepOf("check", "in_progress", true, "check");
    const PlanStep busy = planStepOf("busy", "in_progress", true);
    // In the row with idle and check, neither counts as work under way: idle has not started and
    // check is of the wrong kind. The first step that is not left out is therefore shown, which is
    // idle.
    struct Case {
        QList<PlanStep> steps;
        std::optional<QString> open;
        std::optional<QString> shown;
    } cases[] = {
        {{out, todo, busy}, std::nullopt, "busy"},
        {{out, todo, busy}, "todo", "todo"},
        {{out, todo, busy}, "out", "out"}, // a left-out step shows when it was opened
        {{out, todo, busy}, "gone", "busy"}, // a step no longer in the plan falls back
        {{out, idle, check, todo}, std::nullopt, "idle"},
        {{out, todo}, std::nullopt, "todo"},
        {{out}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = panelStep(c.steps, c.open);
        // Ids are compared rather than whole steps, and an empty result stays empty so that it can
        // match the rows that expect no step.
        EXPECT_EQ(got ? std::optional<QString>(got->id) : std::nullopt, c.shown) << c.open.value_or("-").toStdString();
    }
}

TEST(PlanRules, RowTapUnfoldsWorkAndOpensTheOtherKinds) {
    EXPECT_EQ(rowTap(planStepOf("a", "in_progress")), RowTap::toggle);
    // An unknown kind behaves like work, so its row still unfolds.
    EXPECT_EQ(rowTap(planStepOf("a", "not_started", false, "something")), RowTap::toggle);
    for (const char *kind : {"check", "client", "close"})
        EXPECT_EQ(rowTap(planStepOf("a", "in_progress", true, kind)), RowTap::open) << kind;
    // Being left out wins over the kind: a check step would otherwise open.
    EXPECT_EQ(rowTap(planStepOf("a", "left_out", false, "check")), RowTap::none);
}

TEST(PlanRules, PositionCountsOnlyStepsInThePlan) {
    const QList<PlanStep> steps{planStepOf("a", "finished"), planStepOf("b", "left_out"),
                                planStepOf("c", "in_progress"), planStepOf("d", "not_started")};
    // Step c is third in the list, but b before it is left out, so it is number 2 of the 3 that
    // count.
    EXPECT_EQ(stepPosition(steps, steps[2]), "Step 2 of 3");
    EXPECT_EQ(stepPosition(steps, steps[0]), "Step 1 of 3");
    EXPECT_EQ(stepPosition(steps, steps[1]), "");
    // A step that is not in the list has no position, just like the left-out one above.
    EXPECT_EQ(stepPosition(steps, planStepOf("z", "in_progress")), "");
}

TEST(PlanRules, FooterTakesTheFirstRuleThatMatches) {
    // The order of the rules shows in the rows. Approve wins although finish is allowed too, and
    // blockers win over the client wording. Blockers matter only where finish is allowed: the row
    // with blocker "x" but no finish gets the empty footer. Several blockers are joined with a
    // space into one text.
    struct Case {
        QStringList actions;
        const char *kind;
        QStringList blockers;
        StepFooter footer;
    } cases[] = {
        {{"finish", "approve", "return"}, "work", {}, {StepFooterKind::approve, {}}},
        {{"hand_in", "rename"}, "check", {}, {StepFooterKind::handIn, {}}},
        {{"finish"},
         "work",
         {"1 task is still open.", "The material list is empty."},
         {StepFooterKind::blocked, "1 task is still open. The material list is empty."}},
        {{"finish"}, "client", {"1 task is still open."}, {StepFooterKind::blocked, "1 task is still open."}},
        {{"finish"}, "client", {}, {StepFooterKind::client, {}}},
        {{"finish"}, "close", {}, {StepFooterKind::close, {}}},
        {{"finish"}, "work", {}, {StepFooterKind::finish, {}}},
        {{"rename", "leave_out", "remove"}, "work", {"x"}, {}},
        {{}, "work", {}, {}},
    };
    for (const Case &c : cases) {
        PlanStep s = planStepOf("a", "in_progress", true, c.kind);
        s.allowedActions = c.actions;
        s.blockers = c.blockers;
        EXPECT_EQ(stepFooter(s), c.footer) << c.actions.join(",").toStdString() << " " << c.kind;
    }
}

TEST(PlanRules, MenuOffersOnlyAllowedChangesInItsOwnOrder) {
    PlanStep s = planStepOf("a", "not_started");
    // The actions are shuffled to prove that the menu does not follow their order. Of the six,
    // hand_in and finish get no entry, which leaves four.
    s.allowedActions = {"remove", "hand_in", "rename", "bring_back", "leave_out", "finish"};
    QStringList labels;
    for (const StepMenuEntry &e : stepMenu(s)) labels << e.label;
    EXPECT_EQ(labels,
              (QStringList{"Rename the step", "Leave it out of this project", "Turn it on again", "Remove the step"}));
    EXPECT_EQ(stepMenu(s).last().tone, "red");
    s.allowedActions = {"approve", "finish"};
    EXPECT_TRUE(stepMenu(s).isEmpty());
}

TEST(PlanRules, PathWordsComeFromAFixedTable) {
    const QList<QPair<QString, QString>> cases{{"hand_in", "hand-in"},
                                               {"leave_out", "leave-out"},
                                               {"bring_back", "bring-back"},
                                               {"approve", "approve"},
                                               {"return", "return"},
                                               {"finish", "finish"},
                                               {"remove", ""},
                                               {"rename", ""},
                                               {"../x", ""},
                                               {"hand-in", ""}};
    // An action without a word in the table gets no path word, so text such as "../x" cannot reach
    // a request path. "hand-in" is refused too, because it is the path word and not the action.
    for (const auto &[action, word] : cases) EXPECT_EQ(stepPathWord(action), word) << action.toStdString();
}

TEST(PlanRules, AnUnknownActionIsRefusedBeforeAnyRequest) {
    bool asked = false;
    // The first callback is how an action gets its connection, so setting the flag there records
    // any attempt to send. It can return null because the refusal must come earlier.
    Doing doing(
        [&]() -> Api * {
            asked = true;
            return nullptr;
        },
        [] { return nullptr; });
    // The call stands outside the try block, so the error has to travel inside the task and come
    // out when it is awaited. "remove" is used because it has no path word.
    auto act = stepAct(doing, planStepOf("a", "in_progress"), "remove");
    try {
        testing_support::await(std::move(act));
        ADD_FAILURE() << "no error";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 400);
    }
    EXPECT_FALSE(asked);
}

TEST(PlanRules, ListLineCountsAskedLinesAndAddsCosts) {
    auto line = [](const char *kind, const char *state, std::optional<QString> cost) {
        MaterialLine l;
        l.kind = kind;
        l.state = state;
        l.estimatedCost = cost;
        return l;
    };
    // The material lines add up to 1200.50 + 799.5 = 2000, and the one without a cost adds
    // nothing. Of these three, the ordered line counts as asked; being in stock or not requested
    // does not.
    const QList<MaterialLine> lines{line("material", "not_requested", "1200.50"), line("material", "ordered", "799.5"),
                                    line("material", "in_stock", std::nullopt), line("component", "requested", "50"),
                                    line("component", "not_requested", "abc")};
    const auto materials = stepListSummary("material_list", lines);
    ASSERT_TRUE(materials);
    EXPECT_EQ(materials->title, "Material list");
    EXPECT_EQ(materials->lines, 3);
    EXPECT_EQ(materials->asked, 1);
    EXPECT_EQ(fmt::money(materials->sum), "\u20B92,000");
    // Both kinds together give five lines, and the requested component joins the ordered material
    // as the second one asked.
    const auto both = stepListSummary("all_requested", lines);
    EXPECT_EQ(both->lines, 5);
    EXPECT_EQ(both->asked, 2);
    // An empty list still has a summary with zero counts, which differs from having no summary at
    // all.
    const auto none = stepListSummary("component_list", {});
    EXPECT_EQ(none->lines, 0);
    EXPECT_EQ(none->asked, 0);
    // value_or lets the check accept a sum that reads as zero as well as one that cannot be read
    // as an amount.
    EXPECT_FALSE(fmt::toPaise(none->sum).value_or(0) > 0);
    EXPECT_FALSE(stepListSummary("", lines));
}

} // namespace
