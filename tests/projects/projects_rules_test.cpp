/*
 * Checks the rules behind the projects list as plain functions, without a window or a server. Each
 * test builds its projects and finance rows by hand, passes them in and compares the resulting
 * labels and flags. No state is shared between the tests.
 */
#include "screens/projects/projects_rules.h"

#include <gtest/gtest.h>

namespace {

Project project(QString status, int overdue, int waiting, int working, int done, std::optional<QString> checker) {
    Project p;
    p.status = std::move(status);
    p.taskOverdue = overdue;
    p.stepsWaiting = waiting;
    p.stepsWorking = working;
    p.stepsDone = done;
    p.stepsTotal = 8;
    if (checker) p.checker = UserBrief{.id = *checker};
    return p;
}

} // namespace

// The rows pin the order of precedence: closed, late, waiting, working, then not started. The
// first row has two late tasks and a waiting step, yet reads "Closed".
TEST(ProjectsRules, StatusOf) {
    const struct {
        Project p;
        bool owner;
        const char *key, *text;
    } rows[] = {
        {project("closed", 2, 1, 1, 0, {}), true, "done", "Closed"},
        {project("active", 1, 1, 1, 0, {}), true, "late", "1 task late"},
        {project("active", 3, 0, 0, 0, {}), false, "late", "3 tasks late"},
        {project("active", 0, 1, 1, 0, {}), true, "waiting", "Your check"},
        {project("active", 0, 1, 0, 0, {}), false, "waiting", "Waiting for check"},
        {project("active", 0, 1, 0, 0, QString("me")), false, "waiting", "Your check"},
        {project("active", 0, 1, 0, 0, QString("other")), true, "waiting", "Waiting for check"},
        {project("on_hold", 0, 0, 2, 0, {}), false, "working", "Working"},
        {project("active", 0, 0, 0, 5, {}), true, "todo", "Not started"},
    };
    for (const auto &r : rows) {
        // "me" is the viewer. A named checker decides whose check it is; without one it is the
        // owner's, so the owner still reads "Waiting for check" when the checker is "other".
        const Lamp l = projectStatusOf(r.p, "me", r.owner);
        EXPECT_EQ(l.key.toStdString(), r.key) << r.text;
        EXPECT_EQ(l.label.toStdString(), r.text);
    }
}

TEST(ProjectsRules, SwitcherLabels) {
    EXPECT_EQ(projectSwitcherLabel("Running", std::nullopt), "Running");
    // Zero is a known count and is shown; only a missing one leaves the number out.
    EXPECT_EQ(projectSwitcherLabel("Running", 0), "Running · 0");
    EXPECT_EQ(projectSwitcherLabel("Closed", 4), "Closed · 4");
}

TEST(ProjectsRules, MoneyCells) {
    Project p;
    p.poState = "received";
    EXPECT_FALSE(projectMoneyCells(p, std::nullopt).present);

    FinanceRow row;
    row.poValue = "250000";
    row.received = "100000";
    row.outstanding = "150000";
    ProjectMoneyCells m = projectMoneyCells(p, row);
    EXPECT_TRUE(m.present && m.stillKnown && !m.poWaiting);
    EXPECT_FALSE(m.order.isEmpty());

    // Without a usable order value the rest is unknown, even though the row still says 150000
    // outstanding.
    for (const char *value : {"0", "x", "0.00"}) {
        row.poValue = value;
        m = projectMoneyCells(p, row);
        EXPECT_FALSE(m.stillKnown) << value;
        EXPECT_EQ(m.stillToCome, "Not known");
    }

    // The project's own PO state decides, whatever the row holds.
    p.poState = "waiting";
    row.poValue = "250000";
    m = projectMoneyCells(p, row);
    EXPECT_TRUE(m.poWaiting);
    EXPECT_TRUE(m.order.isEmpty());
}
