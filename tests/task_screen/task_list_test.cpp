// The task list: which lists it reads and how they combine, and the real
// screen against the demo company: the open task beside the list at full
// width, rows that push their task when narrower, the switch to everyone's.
#include "task_fixture.h"

#include "core/api_error.h"
#include "core/change_keys.h"
#include "core/format.h"
#include "lost_answer.h"
#include "screens/task/task_lists.h"
#include "test_support.h"
#include "ui/kit/action_button.h"
#include "ui/kit/button.h"
#include "ui/kit/press_grace.h"
#include "ui/lists/split_view.h"
#include "ui/kit/loaded.h"
#include "ui/kit/row.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

using testing_support::outputPath;
using testing_support::waitUntil;

namespace {

// The cases below compare ids, so the other fields keep their defaults.
TaskCard card(const QString &id) {
    TaskCard c;
    c.id = id;
    c.status = "todo";
    return c;
}

TEST(TaskLists, CombinedValue) {
    const auto failed = std::make_exception_ptr(ApiError(500, "down"));
    struct Case {
        const char *name;
        // Each state is written as whether the list has data, its cards and its error.
        QList<TaskListState> lists;
        bool error, loading;
        QStringList ids;
    };
    // In the first case a, b and b, c combine to a, b, c, with b counted once. In the third the
    // first list has both a card and an error, so the card counts and the error is dropped. In the
    // last the list without data holds back the other's card, so no ids come out yet.
    const std::vector<Case> cases = {
        {"each task once, the first list wins",
         {{true, {card("a"), card("b")}, {}}, {true, {card("b"), card("c")}, {}}},
         false,
         false,
         {"a", "b", "c"}},
        {"an error without data decides, even before data", {{false, {}, {}}, {false, {}, failed}}, true, false, {}},
        {"an error beside kept data is no error", {{true, {card("a")}, failed}, {true, {}, {}}}, false, false, {"a"}},
        {"one still loading", {{true, {card("a")}, {}}, {false, {}, {}}}, false, true, {}},
    };
    for (const Case &c : cases) {
        const CombinedTasks out = combineTaskLists(c.lists);
        EXPECT_EQ(bool(out.error), c.error) << c.name;
        EXPECT_EQ(out.loading(), c.loading) << c.name;
        QStringList ids;
        // A result without cards reads as an empty list, so the error and loading cases can be
        // compared with {} as well.
        for (const TaskCard &t : out.cards.value_or(QList<TaskCard>{})) ids << t.id;
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

TEST(TaskLists, PathsAndWhichMayBeRead) {
    // The order is part of the result: when lists are combined the first one wins a task found in
    // both, so the tasks to approve go before the open ones.
    EXPECT_EQ(taskListPaths(std::nullopt, "mine", "o1"),
              (QStringList{"/me/tasks/?bucket=to_approve", "/me/tasks/?state=open"}));
    EXPECT_EQ(taskListPaths(std::nullopt, "all", "o1"), (QStringList{"/orgs/o1/tasks/?state=open"}));
    // A path given by the caller is the one list read, even with the view at "all".
    EXPECT_EQ(taskListPaths(QString("/projects/p1/tasks/?state=open"), "all", "o1"),
              (QStringList{"/projects/p1/tasks/?state=open"}));
    for (const char *ok :
         {"/me/tasks/", "/me/tasks/?bucket=assigned_by_me", "/orgs/o-1/tasks/?state=open", "/projects/p1/tasks/"})
        EXPECT_TRUE(isTaskListPath(ok)) << ok;
    // The whole path has to fit: other endpoints, a step up with "..", a full URL, an extra
    // segment after tasks/ and a missing last slash are each refused.
    for (const char *bad : {"/me/", "/auth/logout/", "/projects/p1/money/", "/projects/../tasks/",
                            "https://x/me/tasks/", "/orgs/o1/tasks/extra/", "/me/tasks"})
        EXPECT_FALSE(isTaskListPath(bad)) << bad;
}

class TaskListTest : public TaskScreenFixture {
protected:
    // Rows come in widget tree order, which need not be their order on the screen. Rows scrolled
    // out of sight count too, as isVisibleTo asks about hiding and not about clipping.
    static QList<TaskRow *> rows(QWidget *w) {
        QList<TaskRow *> out;
        for (TaskRow *r : w->findChildren<TaskRow *>())
            if (r->isVisibleTo(w->window())) out << r;
        return out;
    }
    // Needs at least one row as well as data, so for an empty list this waits out the ten seconds
    // and gives false.
    bool listed(TaskListScreen *s) {
        return waitUntil([&] { return s->loaded()->showing() == Loaded::Showing::data && !rows(s).isEmpty(); });
    }
};

TEST_F(TaskListTest, FullWidthShowsTheOpenTaskBesideTheListAndMovesOnAfterADelete) {
    Person &owner = as("owner");
    TaskListScreen *list = owner.openList(std::nullopt, std::nullopt, {1280, 800});
    list->setView("all");
    ASSERT_TRUE(listed(list));
    ASSERT_NE(list->split(), nullptr);
    // No row has been clicked yet: at this width the list opens a task by itself.
    ASSERT_TRUE(waitUntil([&] { return list->detailScreen() != nullptr; }));
    const QString first = *list->openTask();
    auto selected = [&] {
        QList<TaskRow *> out;
        for (TaskRow *r : rows(list))
            if (r->selected()) out << r;
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return selected().size() == 1; }));
    const TaskRow *firstRow = selected().first();
    // The first is the top row as the groups show it, not the first of the answer.
    const QList<TaskRow *> shown = rows(list);
    // A row's own y is relative to its parent, and rows of different groups have different
    // parents, so both are mapped to the list before they are compared.
    const TaskRow *top = *std::min_element(shown.begin(), shown.end(), [&](TaskRow *a, TaskRow *b) {
        return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
    });
    EXPECT_EQ(firstRow, top);

    // Another row opens in the pane; the route stays. Take one the owner may delete.
    TaskScreen *pane = nullptr;
    QString picked;
    // Goes through the rows until the open task allows a delete. If none does, the loop ends on
    // the last one and the assertion after it fails.
    for (TaskRow *other : rows(list)) {
        if (other == firstRow) continue;
        other->click();
        // The pane is asked for again on each pass, because opening another task can replace its
        // screen. Waiting for the loaded task to match the open id keeps allowedActions from being
        // read off the task before.
        ASSERT_TRUE(waitUntil([&] {
            pane = list->detailScreen();
            return list->openTask() && *list->openTask() != first && pane && pane->task().has_value() &&
                   pane->task()->id == *list->openTask();
        }));
        EXPECT_EQ(selected(), (QList<TaskRow *>{other}));
        picked = *list->openTask();
        if (pane->task()->allowedActions.contains("delete")) break;
    }
    EXPECT_TRUE(owner.nav.pushed.isEmpty());
    ASSERT_TRUE(pane->task()->allowedActions.contains("delete"));

    // Deleted from the pane: another task that still exists takes its place.
    auto menu = pane->openMenu();
    Sheet *pick = topSheet(owner.window.get());
    ASSERT_NE(pick, nullptr);
    for (ZdRow *r : pick->findChildren<ZdRow *>())
        if (shows(r, "Delete")) r->click();
    Sheet *ask = nullptr;
    // The menu's own sheet may still be the top one for a moment, so the wait is for a sheet that
    // carries the question.
    ASSERT_TRUE(waitUntil([&] { return (ask = topSheet(owner.window.get())) && shows(ask, "Delete this task?"); }));
    buttonIn(ask, "Delete")->click();
    testing_support::await(std::move(menu));
    ASSERT_TRUE(waitUntil([&] { return list->openTask() && *list->openTask() != picked && list->detailScreen(); }));
    EXPECT_NE(*list->openTask(), picked);
    // The id is looked up on the server, as the pane could otherwise have moved on to a task that
    // is gone.
    EXPECT_EQ(server->db().scalar("SELECT COUNT(*) FROM tasks WHERE id = ?", {*list->openTask()}).toInt(), 1);
    // The list is the route here, so a delete in its pane must not ask for that route to be
    // closed.
    EXPECT_TRUE(owner.nav.closed.isEmpty());
}

// "Check and complete" moves the pane on to the next task waiting for a check,
// whose own "Check and complete" lands under the pointer: a second press
// right after (a double press) must not complete that task too. Once the grace
// is over the new task's button works, and each move is announced.
TEST_F(TaskListTest, ASecondPressAcrossTheMoveToTheNextTaskChangesNothing) {
    Person &owner = as("owner");
    // Counts in the database rather than in the rows, so the screen's own idea of what is done
    // does not enter into it.
    const auto waiting = [&] {
        return server->db()
            .scalar("SELECT COUNT(*) FROM tasks t JOIN orgs o ON o.id = t.org_id"
                    " WHERE o.name = 'Demo Interiors' AND t.status = 'submitted'")
            .toInt();
    };
    const int before = waiting();
    // One task to complete and another for the pane to move on to.
    ASSERT_GE(before, 2);
    TaskListScreen *list = owner.openList(std::nullopt, std::nullopt, {1280, 800});
    ASSERT_TRUE(listed(list));
    // Gives the button only once the pane has loaded the task asked for, so the button of a task
    // on its way out is not taken for the next one's. It gives null as well when the task has no
    // such button.
    const auto checkButton = [&](const QString &id) -> ActionButton * {
        TaskScreen *pane = list->detailScreen();
        if (!pane || !pane->task() || pane->task()->id != id) return nullptr;
        return qobject_cast<ActionButton *>(buttonIn(pane, "Check and complete"));
    };
    ActionButton *first = nullptr;
    QString firstId;
    ASSERT_TRUE(waitUntil([&] {
        firstId = list->openTask().value_or(QString());
        return (first = checkButton(firstId)) != nullptr;
    }));
    // The announcement belongs to the Detail around the screen, which is some levels up, so the
    // parents are climbed until one is found.
    auto *detail = list->detailScreen()->parentWidget();
    while (detail && !qobject_cast<Detail *>(detail)) detail = detail->parentWidget();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(qobject_cast<Detail *>(detail)->announcement(), "Now showing " + list->detailScreen()->task()->title);

    // Right after this press the grace is stretched to an hour, so that a slow run cannot outlast
    // it before the second press.
    first->click();
    // The second press comes within the grace of the next task's button.
    press_grace::setGrace(list->window(), std::chrono::hours(1));
    ActionButton *next = nullptr;
    QString nextId;
    // A new id is not enough: the next task must have loaded and show its button, or there would
    // be nothing for the second press to hit.
    ASSERT_TRUE(waitUntil([&] {
        nextId = list->openTask().value_or(QString());
        return nextId != firstId && (next = checkButton(nextId)) != nullptr;
    }));
    EXPECT_TRUE(next->inGrace());
    next->click();
    EXPECT_FALSE(next->busy()); // taken, it would be running now
    // A request sent by mistake gets the time to reach the server before the counts are read.
    settle();
    EXPECT_EQ(waiting(), before - 1);
    EXPECT_EQ(server->db().scalar("SELECT status FROM tasks WHERE id = ?", {firstId}).toString(), "done");
    EXPECT_EQ(server->db().scalar("SELECT status FROM tasks WHERE id = ?", {nextId}).toString(), "submitted");
    // The status alone would miss a request that the server refused, so the log is checked too.
    EXPECT_EQ(server->faults().count("POST", "/tasks/" + nextId + "/"), 0);
    // Picked by its key, since the list may hold more than one Detail.
    Detail *moved = nullptr;
    for (Detail *d : list->findChildren<Detail *>())
        if (d->key() == nextId) moved = d;
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->announcement(), "Now showing " + list->detailScreen()->task()->title);

    // After the grace the press is the user's.
    press_grace::setGrace(list->window(), std::chrono::milliseconds(0));
    // The same button as before: the grace held the press back, not the state of the task.
    next->click();
    ASSERT_TRUE(waitUntil(
        [&] { return server->db().scalar("SELECT status FROM tasks WHERE id = ?", {nextId}).toString() == "done"; }));
}

// "Check and complete" goes through but its answer is lost; the live change takes
// the task out of the list meanwhile. The pane keeps that task, says it left the
// list and that it is complete; a second press at the same place completes
// nothing else.
TEST_F(TaskListTest, APressAgainAfterALostAnswerActsOnTheSameTask) {
    Person &owner = as("owner");
    TaskListScreen *list = owner.openList(std::nullopt, std::nullopt, {1400, 900});
    ASSERT_TRUE(listed(list));
    QString firstId;
    ZdButton *check = nullptr;
    // The id, the pane and the button are read again together on each pass, so that they belong to
    // the same task when the wait ends.
    ASSERT_TRUE(waitUntil([&] {
        firstId = list->openTask().value_or(QString());
        TaskScreen *pane = list->detailScreen();
        check = pane && pane->task() && pane->task()->id == firstId ? buttonIn(pane, "Check and complete") : nullptr;
        return check != nullptr;
    }));
    // Read before the press, while the pane surely has the task loaded; the message checked below
    // names this person.
    const QString assignee = fmt::firstName(list->detailScreen()->task()->assignee.fullName);
    const auto before = testing_support::statusesIn(*server, "tasks");
    const auto listedNow = [&] {
        for (TaskRow *r : rows(list))
            if (r->taskId() == firstId) return true;
        return false;
    };
    // The condition passed in is the row's disappearance, so the second press is made against a
    // list that no longer holds the task.
    const auto press = testing_support::pressLosingTheAnswerThenAgain(
        *server, check, "POST", "/tasks/" + firstId + "/approve/", [&] { return !listedNow(); });
    EXPECT_TRUE(press.meanwhile) << "the live change took the task out of the list";
    EXPECT_EQ(press.told, "Complete. " + assignee + " has been told");
    // The comparison covers every task's status. An empty result would mean that the first press
    // did nothing, and a second id that the other press completed another task.
    EXPECT_EQ(testing_support::changedBetween(before, testing_support::statusesIn(*server, "tasks")),
              QStringList{firstId});
    // The row is gone but the pane has not moved on, which is what keeps the second press on this
    // task.
    EXPECT_EQ(list->openTask(), firstId);
    EXPECT_TRUE(shows(list->split(), "This is no longer in this list."));
}

TEST_F(TaskListTest, NarrowerRowsPushTheirTaskAndTheSwitchReadsEveryone) {
    Person &owner = as("owner");
    TaskListScreen *list = owner.openList(std::nullopt, std::nullopt, {1000, 800});
    ASSERT_TRUE(listed(list));
    // 1000 wide is too narrow for the pane, while the tests at 1280 get it.
    EXPECT_EQ(list->split(), nullptr);
    TaskRow *row = rows(list).first();
    row->click();
    ASSERT_EQ(owner.nav.pushed.size(), 1);
    EXPECT_TRUE(owner.nav.pushed.first().startsWith("/task/"));

    const QString org = server->db().scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'").toString();
    // The log is emptied so that the count below holds just the reads that the switch of view
    // causes.
    server->faults().clearLog();
    list->setView("all");
    ASSERT_TRUE(waitUntil([&] { return server->faults().count("GET", "/orgs/" + org + "/tasks/") == 1; }));
    ASSERT_TRUE(listed(list));
}

TEST_F(TaskListTest, TheSwitcherFollowsTheView) {
    Person &owner = as("owner");
    TaskListScreen *list = owner.openList(std::nullopt, std::nullopt, {1000, 800});
    ASSERT_TRUE(listed(list));
    // Collected anew for each check, because a change of view may replace the switcher and leave
    // an old pointer dangling.
    const auto shown = [&] {
        QList<Switcher *> out;
        for (Switcher *s : list->findChildren<Switcher *>())
            if (s->isVisibleTo(list->window())) out << s;
        return out;
    };
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown().first()->selectedIndex(), 0);
    // A tap on "Everyone" switches the list and the highlight with it; and back.
    for (const auto &[index, view] : {std::pair{1, "all"}, std::pair{0, "mine"}}) {
        SCOPED_TRACE(view);
        shown().first()->segments().at(index)->click();
        // The view is expected to change within the click itself; the highlight and the rows may
        // follow later, so those are waited for.
        EXPECT_EQ(list->view(), view);
        ASSERT_TRUE(waitUntil([&] { return shown().size() == 1 && shown().first()->selectedIndex() == index; }));
        ASSERT_TRUE(listed(list));
    }
    // Set from outside as well.
    list->setView("all");
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 1 && shown().first()->selectedIndex() == 1; }));
}

TEST_F(TaskListTest, AChosenListShowsNothingHereOrRefusesAnotherPath) {
    Person &kabir = as("kabir");
    TaskListScreen *list =
        kabir.openList(QString("Tasks you gave"), QString("/me/tasks/?bucket=assigned_by_me"), {390, 844});
    // This person has no tasks in that bucket, so the list must say that it is empty instead of
    // staying at its spinner or failing.
    ASSERT_TRUE(waitUntil([&] { return shows(list, "Nothing here."); }));
    // A list opened by its path has a single source, so there is no view to switch.
    EXPECT_EQ(list->findChild<Switcher *>(), nullptr);

    server->faults().clearLog();
    // Opening again destroys the earlier window, so `list` must not be used from here on.
    TaskListScreen *bad = kabir.openList(QString("Money"), QString("/projects/x/money/"), {390, 844});
    ASSERT_TRUE(waitUntil([&] { return bad->loaded()->showing() == Loaded::Showing::error; }));
    QTest::qWait(100); // a stray request would have gone by now
    // The error has to come from the client's own check of the path. Had the server answered with
    // it, the request would be in the log.
    EXPECT_EQ(server->faults().count("GET", "/projects/"), 0);
}

TEST_F(TaskListTest, ALiveChangeRebuildsOnlyTheChangedRowAndKeepsTheScroll) {
    Person &owner = as("owner");
    const QString org = server->db().scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'").toString();
    // The window is kept low so that the rows overflow it and there is something to scroll.
    TaskListScreen *list = owner.openList(QString("Everyone"), "/orgs/" + org + "/tasks/?state=open", {1000, 500});
    ASSERT_TRUE(listed(list));
    settle();
    // The scroll area is some parent of the groups, so the climb starts there and stops at the
    // first one met.
    QScrollArea *area = nullptr;
    for (QWidget *w = list->findChild<TaskGroups *>(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(area, nullptr);
    QScrollBar *bar = area->verticalScrollBar();
    // setValue clamps to the maximum, so a shorter list could not be put at 200 and the last check
    // would prove nothing.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    const QList<TaskRow *> before = rows(list);
    ASSERT_GE(before.size(), 2);
    // A QPointer turns null when its widget is deleted, which tells a rebuilt row from a kept one.
    // The first and last row must differ for this, hence the two rows asked for above.
    QPointer<TaskRow> changed(before.last()), kept(before.first());
    const QString changedId = changed->taskId();

    // Written straight into the database, so the client is told by hand that the tasks changed.
    server->db().run("UPDATE tasks SET title = 'Fix the cabinet hinge' WHERE id = ?", {changedId});
    owner.c->doing().changed({keys::tasks()});
    const auto renamed = [&]() -> TaskRow * {
        for (TaskRow *r : rows(list))
            if (r->accessibleName() == "Fix the cabinet hinge") return r;
        return nullptr;
    };
    // Waits for both halves of the exchange: the row with the new title is there and the old one
    // has been deleted.
    ASSERT_TRUE(waitUntil([&] { return renamed() && !changed; }));
    settle();
    EXPECT_EQ(renamed()->taskId(), changedId);
    EXPECT_TRUE(kept) << "a row whose task did not change stays";
    // The same number of rows means that the new one took the old one's place and was not added
    // beside it.
    EXPECT_EQ(rows(list).size(), before.size());
    EXPECT_EQ(bar->value(), 200) << "the list stays where it was scrolled";
}

// The pane's choice outlives a narrower window: narrower, no row shows as open
// (the rows push their task); at full width again the chosen task is back.
TEST_F(TaskListTest, TheChosenTaskOutlivesANarrowerWindow) {
    Person &owner = as("owner");
    TaskListScreen *list = owner.openList(std::nullopt, std::nullopt, {1280, 800});
    list->setView("all");
    ASSERT_TRUE(listed(list));
    ASSERT_TRUE(waitUntil([&] { return list->openTask().has_value() && list->detailScreen(); }));
    const QString first = *list->openTask();
    // Any row but the open one will do. The chosen task has to differ from the one the list opens
    // by itself, or coming back to it would not show that the choice was kept.
    TaskRow *other = nullptr;
    for (TaskRow *r : rows(list))
        if (!other && r->taskId() != first) other = r;
    ASSERT_NE(other, nullptr);
    const QString picked = other->taskId();
    other->click();
    ASSERT_TRUE(waitUntil([&] { return list->openTask() == picked && list->detailScreen(); }));
    const auto selected = [&] {
        int n = 0;
        // selected() adds 0 or 1, so the sum is the number of rows marked as open.
        for (TaskRow *r : rows(list)) n += r->selected();
        return n;
    };
    // Each round starts and ends at full width, so the second one also shows that the choice
    // survives more than one change of size.
    for (const QSize narrower : {QSize(1000, 800), QSize(390, 844)}) {
        SCOPED_TRACE(narrower.width());
        owner.window->resize(narrower);
        // The layout follows the resize later, so the pane's absence is waited for, along with
        // rows to count.
        ASSERT_TRUE(waitUntil([&] { return list->split() == nullptr && !rows(list).isEmpty(); }));
        EXPECT_EQ(selected(), 0);
        owner.window->resize(1280, 800);
        ASSERT_TRUE(waitUntil([&] { return list->detailScreen() && list->openTask() == picked; }));
        // Waited for separately, as the mark on the row may come after the pane is back.
        EXPECT_TRUE(waitUntil([&] { return selected() == 1; }));
    }
}

// Saves six pictures, three sizes in light and in dark, under names such as
// task-list-phone-light.png. The test checks that they were written, not how they look.
TEST_F(TaskListTest, Pictures) {
    Person &asha = as("asha");
    for (bool dark : {false, true}) {
        for (const auto &[name, size] : {std::pair{"phone", QSize(390, 844)}, std::pair{"wide", QSize(1000, 800)},
                                         std::pair{"full", QSize(1280, 800)}}) {
            TaskListScreen *list = asha.openList(std::nullopt, std::nullopt, size, dark);
            ASSERT_TRUE(listed(list));
            // This is the size with a pane, whose task loads apart from the list; without the wait
            // the picture could be taken before the task is there.
            if (QString(name) == "full") {
                ASSERT_TRUE(waitUntil([&] { return list->detailScreen() && list->detailScreen()->task(); }));
            }
            testing_support::settleForPicture(asha.window.get());
            EXPECT_TRUE(asha.window->grab().save(
                outputPath(QString("task-list-%1-%2.png").arg(name, dark ? "dark" : "light"))));
        }
    }
}

} // namespace
