// The task screen's rules as tables: the footer's next step, the menu, the
// notices, the facts and the history lines.
#include "screens/task/task_rules.h"

#include <gtest/gtest.h>

namespace {

// Checks the rule functions of the task screen without a window or a server. The tests build a
// TaskDetail or a TaskEvent in memory, hand it to one function, with the id of the person looking
// and a fixed time where the rule depends on them, and compare the value that comes back. The
// three people here are shared constants, and special cases are made by changing copies of a task.
// Expected texts are compared exactly, so a change of wording, order or count in the rules fails
// here.
const UserBrief kabir{"u-kabir", "kabir@x", "Kabir Shah"};
const UserBrief asha{"u-asha", "asha@x", "Asha Menon"};
const UserBrief ravi{"u-ravi", "ravi@x", "Ravi Kulkarni"};

// The starting point for the cases: Kabir does the work, Asha gave it and checks it. Status and
// allowed actions are set independently of each other, so a test can pair them freely. Co-workers,
// due date, step and checklist are left for the test to fill in.
TaskDetail task(const QString &status, QStringList actions) {
    TaskDetail t;
    t.id = "t1";
    t.project = {"p1", "Orchid office", "#81C784"};
    t.title = "Fix the shutters";
    t.status = status;
    t.assignee = kabir;
    t.createdBy = asha;
    t.approvers = {asha};
    t.needsApproval = true;
    t.allowedActions = std::move(actions);
    return t;
}

// Flattens the footer into one list, so a single comparison covers the order, label, enabled state
// and done text of the buttons. A disabled one reads "Mark as finished (off) -> Sent to Asha to
// check"; one without a done text is just "Continue work".
QStringList labels(const TaskFooter &f) {
    QStringList out;
    for (const FooterButton &b : f.buttons)
        out << b.label + (b.enabled ? "" : " (off)") + (b.done ? " -> " + *b.done : "");
    return out;
}

TEST(TaskFooter, FirstMatchingRowDecides) {
    struct Case {
        const char *name;
        TaskDetail task;
        QString me;
        // Checked apart from the buttons, because rows 2 and 8 both come out with no buttons and
        // the list alone could not tell them apart.
        int row;
        QStringList buttons;
        QString extra; // the note, or row 2's waiting text
    };
    // 3 items with 1 done leave 2 open, which turns the finish button off and gives "2 items
    // left".
    TaskDetail openItems = task("in_progress", {"submit", "hold"});
    openItems.checklistTotal = 3;
    openItems.checklistDone = 1;
    TaskDetail oneItem = openItems;
    // 3 - 2 = 1 open item, to reach the singular "1 item left".
    oneItem.checklistDone = 2;
    TaskDetail mineToCheck = task("in_progress", {"submit"});
    // Kabir is now both worker and checker, so the button promises "Done" and not that someone
    // else will check.
    mineToCheck.approvers = {kabir};
    TaskDetail noApproval = task("in_progress", {"submit"});
    noApproval.needsApproval = false;
    TaskDetail coWorker = task("submitted", {});
    // Being a co-worker is what brings Ravi to row 2; as an outsider to a submitted task he ends
    // at row 8.
    coWorker.coWorkers = {ravi};
    TaskDetail noChecker = task("submitted", {});
    noChecker.approvers = {};
    TaskDetail bothRoles = task("submitted", {"approve", "return"});
    // Asha is checker and co-worker at once, so rows 1 and 2 could both claim the task; row 1 has
    // to win because it comes first.
    bothRoles.coWorkers = {asha};
    const std::vector<Case> cases = {
        {"for my check",
         task("submitted", {"approve", "return"}),
         asha.id,
         1,
         {"Check and complete -> Complete. Kabir has been told", "Send back for changes"},
         {}},
        {"for my check though I work on it too",
         bothRoles,
         asha.id,
         1,
         {"Check and complete -> Complete. Kabir has been told", "Send back for changes"},
         {}},
        {"handed in, co-worker waits", coWorker, ravi.id, 2, {}, "Finished. Asha checks it"},
        {"handed in, nobody to check", noChecker, kabir.id, 2, {}, "Finished"},
        {"handed in, seen by an outsider", task("submitted", {"cancel"}), ravi.id, 8, {}, {}},
        {"on hold", task("on_hold", {"resume", "edit"}), kabir.id, 3, {"Continue work"}, {}},
        {"not started",
         task("todo", {"start", "decline", "hold"}),
         kabir.id,
         4,
         {"Start work -> Started", "I can\u2019t do this -> They have been told"},
         {}},
        {"not started, no start: falls through", task("todo", {"edit", "hold"}), asha.id, 8, {}, {}},
        {"two items open",
         openItems,
         kabir.id,
         5,
         {"Mark as finished (off) -> Sent to Asha to check", "Put on hold -> On hold"},
         "Tick the checklist first: 2 items left"},
        {"one item open",
         oneItem,
         kabir.id,
         5,
         {"Mark as finished (off) -> Sent to Asha to check", "Put on hold -> On hold"},
         "Tick the checklist first: 1 item left"},
        {"I check my own work", mineToCheck, kabir.id, 5, {"Mark as finished -> Done"}, {}},
        {"no check needed", noApproval, kabir.id, 5, {"Mark as finished -> Done"}, {}},
        {"approve outside a hand-in",
         task("in_progress", {"approve"}),
         asha.id,
         6,
         {"Mark as complete -> Complete"},
         {}},
        {"done", task("done", {"reopen"}), asha.id, 7, {"Open it again"}, {}},
        {"nothing allowed", task("cancelled", {}), kabir.id, 8, {}, {}},
    };
    for (const Case &c : cases) {
        const TaskFooter f = taskFooter(c.task, c.me);
        EXPECT_EQ(f.row, c.row) << c.name;
        EXPECT_EQ(labels(f), c.buttons) << c.name;
        // Row 2 carries its text in waiting, the other rows in the optional note. A missing note
        // counts as an empty string, which is what {} in the table stands for.
        EXPECT_EQ(f.row == 2 ? f.waiting : f.note.value_or(QString()), c.extra) << c.name;
    }
}

TEST(TaskMenu, OffersOnlyWhatIsAllowedInItsOrder) {
    // Keeps only the values, in menu order; labels and tones are not compared by this list.
    auto values = [](const TaskDetail &t) {
        QStringList out;
        for (const MenuChoice &m : taskMenu(t)) out << m.value;
        return out;
    };
    EXPECT_EQ(values(task("todo", {"edit", "hold", "reassign", "cancel", "delete"})),
              (QStringList{"edit", "hold", "reassign", "cancel", "delete", "history"}));
    // In progress, holding is the footer's.
    EXPECT_EQ(values(task("in_progress", {"edit", "hold", "reassign", "cancel"})),
              (QStringList{"edit", "reassign", "cancel", "history"}));
    // "history" closes the menu whatever is allowed, even when the list of actions is empty as in
    // the next line.
    EXPECT_EQ(values(task("done", {"reopen"})), (QStringList{"reopen", "history"}));
    EXPECT_EQ(values(task("cancelled", {})), (QStringList{"history"}));
    // With delete as the only allowed action it stands before "history", so first() is the delete
    // line.
    EXPECT_EQ(taskMenu(task("todo", {"delete"})).first().tone, "red");
}

TEST(TaskNotices, EachConditionAddsItsBoxInOrder) {
    // A fixed clock keeps the ages in the texts stable: submitted 600 seconds before it reads "10
    // min ago".
    const QDateTime now(QDate(2026, 3, 9), QTime(10, 0));
    struct Case {
        const char *name;
        TaskDetail task;
        QString me;
        QList<TaskNotice> notices;
    };
    TaskDetail toCheck = task("submitted", {"approve", "return"});
    toCheck.submittedAt = now.addSecs(-600);
    toCheck.checklistTotal = 2;
    toCheck.checklistDone = 2;
    // The same hand-in without checklist and time: the title loses its age and the hint about what
    // to look at becomes empty.
    TaskDetail toCheckBare = toCheck;
    toCheckBare.checklistTotal = 0;
    toCheckBare.submittedAt.reset();
    TaskDetail noChecker = task("submitted", {});
    noChecker.approvers = {};
    TaskDetail held = task("on_hold", {"resume"});
    held.holdReason = "Waiting for material";
    TaskDetail sentBack = task("in_progress", {"submit"});
    sentBack.revisionCount = 1;
    sentBack.returnReason = "The photo is not clear";
    // Revision count and reason stay as they were, so the status alone must make the notice go
    // away.
    TaskDetail sentBackDone = sentBack;
    sentBackDone.status = "done";
    TaskDetail declined = task("todo", {});
    declined.isDeclined = true;
    declined.declineReason = "On another site";
    TaskDetail declinedBare = declined;
    declinedBare.declineReason.clear();
    const std::vector<Case> cases = {
        {"for my check",
         toCheck,
         asha.id,
         {{"check", "amber", "Kabir finished it 10 min ago", "Look at the checklist and the photos."}}},
        {"for my check, nothing to look at", toCheckBare, asha.id, {{"check", "amber", "Kabir finished it", ""}}},
        {"finished, someone else checks",
         task("submitted", {}),
         kabir.id,
         {{"hourglass_empty", "amber", "Finished", "Asha checks it and marks it complete."}}},
        {"finished, I check but may not approve",
         task("submitted", {}),
         asha.id,
         {{"hourglass_empty", "amber", "Finished", "You check it and marks it complete."}}},
        {"finished, no checker", noChecker, kabir.id, {{"hourglass_empty", "amber", "Finished", ""}}},
        {"on hold", held, kabir.id, {{"pause", "grey", "On hold", "Waiting for material"}}},
        {"sent back and open",
         sentBack,
         kabir.id,
         {{"undo", "amber", "Sent back for changes", "\u201CThe photo is not clear\u201D"}}},
        {"sent back, since done", sentBackDone, kabir.id, {}},
        {"declined", declined, asha.id, {{"block", "red", "Kabir cannot do this", "\u201COn another site\u201D"}}},
        {"declined without a reason", declinedBare, asha.id, {{"block", "red", "Kabir cannot do this", ""}}},
    };
    // Whole lists are compared, so a surplus notice fails just as a missing or misplaced one does.
    for (const Case &c : cases) EXPECT_EQ(taskNotices(c.task, c.me, now), c.notices) << c.name;
}

TEST(TaskFacts, LinesFollowTheTask) {
    const QDateTime now(QDate(2026, 3, 9), QTime(10, 0));
    // Writes each fact as one line, with "*" behind the responsible person. "Who: " plus "You* "
    // plus "Ravi " is trimmed to "Who: You* Ravi".
    auto lines = [now](const TaskDetail &t, const QString &me) {
        QStringList out;
        for (const TaskFact &f : taskFacts(t, me, now)) {
            QString line = f.label + ": " + f.value;
            for (const TaskFactPerson &p : f.people) line += personName(p.user, me) + (p.responsible ? "*" : "") + " ";
            out << line.trimmed();
        }
        return out;
    };
    TaskDetail general = task("in_progress", {"submit"});
    general.coWorkers = {ravi};
    // The task has a project here as well, yet no Project line is expected; the next task, which
    // has a step, shows both.
    EXPECT_EQ(lines(general, kabir.id), (QStringList{"Who: You* Ravi", "Given by: Asha", "Checked by: Asha"}));

    TaskDetail project = task("submitted", {"approve"});
    project.step = StepRef{"Fit-out"};
    // One day after the fixed 9 March gives "Tomorrow".
    project.dueDate = now.date().addDays(1);
    project.createdBy = kabir; // gave it to himself
    EXPECT_EQ(lines(project, asha.id),
              (QStringList{"Project: Orchid office", "Step: Fit-out", "Due: Tomorrow", "Who: Kabir*"}))
        << "for my check: no Checked by line";

    TaskDetail cancelled = task("cancelled", {});
    cancelled.dueDate = now.date().addDays(1);
    cancelled.approvers = {kabir};
    // The same date that read "Due" on the submitted task is labelled "Finish by" on a cancelled
    // one.
    EXPECT_EQ(taskFacts(cancelled, asha.id, now).at(0).label, "Finish by");
    EXPECT_EQ(lines(cancelled, kabir.id).last(), "Checked by: You");
}

TEST(TaskNotions, PhotosFilesAndLiveWork) {
    TaskDetail t = task("on_hold", {"resume"});
    auto file = [](const char *name, bool image) {
        StoredFile f;
        f.name = name;
        f.isImage = image;
        return f;
    };
    // a.png is an image and proof.pdf has only the second flag set; either is enough to count as a
    // photo. plan.pdf has neither and is the one left for files.
    t.attachments = {{file("a.png", true), false}, {file("proof.pdf", false), true}, {file("plan.pdf", false), false}};
    const TaskNotions n = taskNotions(t, kabir.id);
    ASSERT_EQ(n.photos.size(), 2);
    EXPECT_EQ(n.photos[1].file.name, "proof.pdf");
    ASSERT_EQ(n.files.size(), 1);
    // Work on hold still counts as live for the person doing it. Done work does not, nor does work
    // in progress for someone who is not working on it, as the last two checks show.
    EXPECT_TRUE(n.workLive);
    EXPECT_TRUE(n.iWorkOnIt);
    EXPECT_FALSE(taskNotions(task("done", {"reopen"}), kabir.id).workLive);
    EXPECT_FALSE(taskNotions(task("in_progress", {"edit"}), asha.id).workLive);
}

TEST(TaskHistory, EventLines) {
    struct Case {
        QString type;
        std::optional<UserBrief> actor;
        QString note;
        QString line;
    };
    // Covers the fallbacks too: without an actor the line says "The system", a type with no
    // wording of its own is printed as it is, and an empty note adds neither colon nor quotes.
    const std::vector<Case> cases = {
        {"returned", asha, "The photo is not clear",
         "Asha sent it back for changes: \u201CThe photo is not clear\u201D"},
        {"submitted", kabir, "", "Kabir finished it"},
        {"created", std::nullopt, "", "The system created the task"},
        {"escalated", std::nullopt, "", "The system escalated"},
        {"escalated", ravi, "Late twice", "Ravi escalated: \u201CLate twice\u201D"},
    };
    for (const Case &c : cases) {
        TaskEvent e;
        e.type = c.type;
        e.actor = c.actor;
        e.note = c.note;
        EXPECT_EQ(taskEventLine(e), c.line);
    }
}

} // namespace
