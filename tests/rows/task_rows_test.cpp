// Task grouping and due texts as tables, and the task row's facts at phone
// and wide widths.
#include "test_support.h"
#include "ui/scaffold/fonts.h"
#include "ui/rows/task_widgets.h"
#include "ui/kit/card.h"
#include "ui/kit/text.h"
#include "ui/rows/status.h"
#include "ui/kit/icon.h"
#include "ui/kit/marks.h"
#include "ui/kit/layout.h"
#include "ui/scaffold/theme_apply.h"
#include "core/clock.h"
#include "core/format.h"
#include "print_qstring.h"

#include <QMap>
#include <functional>
#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// Checks how tasks are grouped, how a due day is worded, and how the task row lays out, paints and
// speaks its facts. Small builders make the cards, and host structs put the widgets in a shown
// window and run pending events, so that positions are settled before a test measures them. Rows
// with due dates are built while a ClockOverride holds the clock at kRowNow, which keeps words
// like "Tomorrow" fixed. Theme and time zone belong to the whole process, so a test that changes
// one puts it back before it ends.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QSize &s, std::ostream *os) { *os << s.width() << "x" << s.height(); }
// GoogleTest finds PrintTo through the argument's own namespace, so both overloads must stand
// inside Qt's namespace macros. A failed check then prints a rect as "68,41 120x20" instead of its
// raw bytes.
inline void PrintTo(const QRect &r, std::ostream *os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace {

// Sets the process's time zone for one scope.
class LocalZone {
public:
    // The old value is copied into a string before setenv(), because the pointer getenv() returns
    // need not survive a change to the environment.
    explicit LocalZone(const char *tz) {
        if (const char *old = std::getenv("TZ")) old_ = old;
        had_ = std::getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        // The C library keeps the zone it has already read; tzset() makes it read TZ again.
        tzset();
    }
    // A TZ that was absent is removed again, not set to "": an empty TZ is still a value and need
    // not mean the system's own zone.
    ~LocalZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds a value only when had_ is true; an empty string alone can't tell an empty TZ from an
    // absent one.
    std::string old_;
    bool had_ = false;
};

UserBrief who(const QString &id, const QString &name) {
    UserBrief u;
    u.id = id;
    u.fullName = name;
    return u;
}

// The result is in local time, so the same call names another instant under another zone. Without
// a time it means noon.
QDateTime at(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The rows below read the client's clock; their tests stand it still here (a Wednesday).
const QDateTime kRowNow = at(2026, 1, 7, 10, 0);

// The creator's id also picks the name: "me" is Asha Menon, any other id, the empty one included,
// is Ravi Kulkarni. Expected lines such as "Ravi checks it" rest on this. No due date is set, so
// tests that need one add it.
TaskCard task(const QString &id, const QString &status, bool overdue = false, const QString &creator = "u2") {
    TaskCard t;
    t.id = id;
    t.title = "Task " + id;
    t.status = status;
    t.isOverdue = overdue;
    t.project.id = "p1";
    t.project.name = "Villa Rao";
    t.assignee = who("u3", "Kabir Shah");
    t.createdBy = who(creator, creator == "me" ? "Asha Menon" : "Ravi Kulkarni");
    return t;
}

// Turns each group into one string such as "Late: t,l", so a single list comparison checks the
// titles, the order of groups, the order of tasks inside them and that no further group is there.
QStringList titlesOf(const QList<TaskGroup> &groups) {
    QStringList out;
    for (const auto &[title, tasks] : groups) {
        QStringList ids;
        for (const TaskCard &t : tasks) ids << t.id;
        out << title + ": " + ids.join(",");
    }
    return out;
}

TEST(GroupTasks, FirstMatchingGroupWinsAndOrderIsKept) {
    struct Case {
        const char *what;
        QList<TaskCard> tasks;
        QStringList groups;
    };
    const Case cases[] = {
        {"the four kinds of the list",
         {task("a", "in_progress", true), task("b", "in_progress"), task("c", "submitted", false, "me"),
          task("d", "submitted")},
         {"Waiting for your check: c", "Late: a", "Working: b", "Finished, waiting for check: d"}},
        {"late comes before working and not started, whatever the list order",
         {task("w", "in_progress"), task("t", "todo", true), task("n", "todo"), task("l", "in_progress", true)},
         {"Late: t,l", "Working: w", "Not started: n"}},
        {"late only for open work",
         {task("h", "on_hold", true), task("s", "submitted", true), task("x", "done", true)},
         {"On hold: h", "Finished, waiting for check: s", "Done: x"}},
        {"cancelled and unknown words are left out", {task("c", "cancelled"), task("q", "parked")}, {}},
        {"my own submitted task that is overdue waits for my check",
         {task("m", "submitted", true, "me")},
         {"Waiting for your check: m"}},
    };
    for (const Case &c : cases) EXPECT_EQ(titlesOf(groupTasks(c.tasks, "me")), c.groups) << c.what;
    // Without a user id nothing is mine to check.
    EXPECT_EQ(titlesOf(groupTasks({task("c", "submitted", false, "")}, "")),
              QStringList{"Finished, waiting for check: c"});
}

// A task in full is for my check when the server lets me approve it, whoever
// gave it: the checker and the manager approve too. A card, which carries no
// allowed actions, keeps the giver's rule.
TEST(TaskLamps, ForMyCheckFollowsAllowedActionsOnTheDetail) {
    // forMe also picks the expected lamp: the check wording when true, the plain lamp of the
    // status when false.
    struct Row {
        const char *name;
        QString status, creator;
        QStringList allowed;
        bool forMe;
    } rows[] = {
        {"checker, not the giver", "submitted", "u2", {"approve", "return"}, true},
        {"giver without the right", "submitted", "me", {"reopen"}, false},
        {"approve on an open task", "in_progress", "u2", {"approve"}, false},
        {"nothing allowed", "submitted", "u2", {}, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        TaskDetail d;
        // Assigns only the card part of the detail, so the fields a detail adds keep their
        // defaults until allowedActions is set on the next line.
        static_cast<TaskCard &>(d) = task("t", r.status, false, r.creator);
        d.allowedActions = r.allowed;
        EXPECT_EQ(isForMyCheck(d), r.forMe);
        // The third row shows that the right to approve isn't enough: the task is still in
        // progress, so its lamp stays that of in_progress.
        EXPECT_EQ(taskDetailLamp(d).label, r.forMe ? "Waiting for your check" : taskLampOf(r.status).label);
    }
    // The same status gives two lamps, depending on the giver. The lamp's short word "Waiting" is
    // not the group's title, which reads "Finished, waiting for check".
    EXPECT_EQ(taskLamp(task("t", "submitted", false, "me"), QString("me")).label, "Waiting for your check");
    EXPECT_EQ(taskLamp(task("t", "submitted", false, "u2"), QString("me")).label, "Waiting");
}

TEST(GroupTasks, EmptyListShowsTheNote) {
    // The list isn't empty, but its one task is cancelled and belongs to no group, so the result
    // must be the same as for no tasks at all.
    TaskGroups none({task("c", "cancelled")}, "me", false, false);
    EXPECT_TRUE(none.groups().isEmpty());
    EXPECT_TRUE(none.findChildren<TaskRow *>().isEmpty());
    // Shows that findChildren() does find rows when there are some, which gives the empty result
    // above its meaning.
    TaskGroups two({task("a", "todo"), task("b", "todo")}, "me", false, false);
    EXPECT_EQ(two.findChildren<TaskRow *>().size(), 2);
}

// A list shown and then given a new value in place, as a live change does.
struct ShownGroups {
    // Owns the whole widget tree. The layout makes groups a child of host, so the raw pointer
    // below is only a handle and must not be deleted.
    QWidget host;
    TaskGroups *groups;
    // The host is shown and its events are run here, since a layout that was never activated would
    // leave the rows without real positions.
    explicit ShownGroups(const QList<TaskCard> &tasks) {
        auto *lay = new QVBoxLayout(&host);
        groups = new TaskGroups(tasks, "me", false, true);
        lay->addWidget(groups);
        host.resize(700, 900);
        host.show();
        QCoreApplication::processEvents();
    }
    // Maps task ids to row addresses, so that two calls, one before and one after an update, can
    // tell a kept row from one built again. Ids must differ within a list, as a second row with
    // the same id would replace the first in the map.
    QMap<QString, TaskRow *> rows() const {
        QMap<QString, TaskRow *> out;
        for (TaskRow *r : groups->findChildren<TaskRow *>()) out.insert(r->taskId(), r);
        return out;
    }
    // Group titles with their counts, and each group's rows by task, top to bottom as shown.
    QStringList shown() const {
        // A changed layout is only posted as an event; positions read before it runs would still
        // be the old ones.
        QCoreApplication::processEvents();
        // Measured from groups rather than from the direct parent, so widgets nested at different
        // depths can be compared.
        const auto top = [this](const QWidget *w) { return w->mapTo(groups, QPoint()).y(); };
        // findChildren() follows the object tree, which need not match the order on screen once
        // rows have been moved. Hidden widgets are dropped first, then the rest are sorted by
        // their real position. The list is taken by value, so the caller's copy is left alone.
        const auto byTop = [&](auto list) {
            list.removeIf([this](const QWidget *w) { return !w->isVisibleTo(&host); });
            std::sort(list.begin(), list.end(), [&](const QWidget *a, const QWidget *b) { return top(a) < top(b); });
            return list;
        };
        QStringList out;
        for (GroupTitle *g : byTop(groups->findChildren<GroupTitle *>())) {
            QStringList ids;
            // Rows are looked up under the title's parent, so this counts on each group having a
            // parent widget of its own that holds its title and its rows.
            for (TaskRow *r : byTop(g->parentWidget()->findChildren<TaskRow *>())) ids << r->taskId();
            out << g->titleText()->text() + " " + g->countDot()->text() + ": " + ids.join(",");
        }
        return out;
    }
};

TEST(GroupTasks, ANewValueChangesOnlyTheRowsWhoseTaskChanged) {
    const QList<TaskCard> before = {task("a", "todo"), task("b", "todo"), task("c", "in_progress"),
                                    task("d", "on_hold")};
    struct Case {
        const char *what;
        std::function<QList<TaskCard>()> after;
        // shown is the list as ShownGroups::shown() words it; built names the tasks whose rows
        // must be new. Every other row must be the same object as before.
        QStringList shown, built;
    };
    const Case cases[] = {
        {"a new title",
         [&] {
             auto l = before;
             l[1].title = "Paint the hall";
             return l;
         },
         {"Working 1: c", "Not started 2: a,b", "On hold 1: d"},
         {"b"}},
        {"a task moves to another group, which goes",
         [&] {
             auto l = before;
             // The status of c changed, so its row is built again, and it comes last in its new
             // group because it is third in the list. "Working" held only c and must vanish with
             // it.
             l[2].status = "todo";
             return l;
         },
         {"Not started 3: a,b,c", "On hold 1: d"},
         {"c"}},
        {"added, removed and reordered",
         [&] {
             // Task c leaves, e arrives, and a and b change places. A change of place alone is no
             // reason to build a row, so only e counts as new.
             return QList<TaskCard>{task("e", "in_progress"), before[1], before[0], before[3]};
         },
         {"Working 1: e", "Not started 2: b,a", "On hold 1: d"},
         {"e"}},
        {"a new group before the others",
         [&] {
             auto l = before;
             l << task("f", "submitted", false, "me");
             return l;
         },
         {"Waiting for your check 1: f", "Working 1: c", "Not started 2: a,b", "On hold 1: d"},
         {"f"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShownGroups view(before);
        // The addresses must be taken before update(), since they are what the rows are compared
        // with afterwards.
        const auto old = view.rows();
        const QList<TaskCard> next = c.after();
        // True means that the list took the new value in place, which the rest of the loop depends
        // on; the calls at the end of the test cover the answer false.
        ASSERT_TRUE(view.groups->update(next, "me"));
        QStringList built;
        for (TaskRow *r : view.groups->newRows()) built << r->taskId();
        EXPECT_EQ(built, c.built);
        // Outside a running event loop, processEvents() leaves objects given to deleteLater()
        // alive. Delivering those deletions here keeps rows that are on their way out from being
        // counted by rows().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto now = view.rows();
        EXPECT_EQ(now.size(), next.size()) << "rows that left are gone";
        for (const QString &id : now.keys())
            if (!c.built.contains(id)) {
                // value() gives null for an id that wasn't there before, so a row that is new but
                // missing from c.built fails here as well.
                EXPECT_EQ(now[id], old.value(id)) << id.toStdString() << " stays the same row";
            }
        // shown() runs pending events too, so the places compared below are the settled ones.
        EXPECT_EQ(view.shown(), c.shown);
        // Laid out as a new list over the same tasks would be.
        ShownGroups fresh(next);
        // Guards against leftovers of the old list, such as spacing or an emptied group, which the
        // titles and ids alone would not reveal.
        EXPECT_EQ(view.groups->sizeHint(), fresh.groups->sizeHint());
        for (const QString &id : now.keys())
            EXPECT_EQ(now[id]->mapTo(view.groups, QPoint()), fresh.rows()[id]->mapTo(fresh.groups, QPoint()))
                << id.toStdString();
    }
    ShownGroups view(before);
    // The tasks are exactly those on show; the other user id alone makes update() answer false,
    // because grouping depends on who is looking.
    EXPECT_FALSE(view.groups->update(before, "someone else")) << "another user's list is built again";
    EXPECT_FALSE(view.groups->update({task("x", "cancelled")}, "me")) << "nothing listed: the note is built";
}

TEST(DueText, Table) {
    const QDateTime now = at(2026, 1, 7, 10, 0); // Wednesday
    struct Case {
        const char *what;
        // Three separate optional fields, since a task may have a day, an instant, a time of day
        // or none of them. An empty want means no due text at all, which differs from an empty
        // string.
        std::optional<QDate> dueDate;
        std::optional<QDateTime> dueAt;
        std::optional<QString> dueTime;
        bool overdue;
        std::optional<QString> want;
    };
    // The flag, not the date, picks the wording: Monday 5 January reads "Was due mon 5 jan" when
    // flagged overdue and "Mon 5 Jan, 8:15 AM" when not. A time may come with or without seconds.
    // In the dueAt case 8 January beats 20 January and gives "Tomorrow", while the time shown is
    // 10:00 from dueTime and not 23:00 from dueAt.
    const Case cases[] = {
        {"overdue yesterday, time dropped", QDate(2026, 1, 6), {}, "17:30", true, "Was due yesterday"},
        {"overdue longer ago", QDate(2026, 1, 5), {}, {}, true, "Was due mon 5 jan"},
        {"today with a time", QDate(2026, 1, 7), {}, "17:30", false, "5:30 PM"},
        {"today without a time", QDate(2026, 1, 7), {}, {}, false, "Today"},
        {"tomorrow with a time", QDate(2026, 1, 8), {}, "09:00:00", false, "Tomorrow, 9:00 AM"},
        {"tomorrow without a time", QDate(2026, 1, 8), {}, {}, false, "Tomorrow"},
        {"three days ahead", QDate(2026, 1, 10), {}, {}, false, "Sat 10 Jan"},
        {"past but not flagged overdue", QDate(2026, 1, 5), {}, "08:15", false, "Mon 5 Jan, 8:15 AM"},
        {"dueAt wins for the day, dueTime gives the time", QDate(2026, 1, 20), at(2026, 1, 8, 23, 0), "10:00", false,
         "Tomorrow, 10:00 AM"},
        {"no due day at all", {}, {}, "10:00", false, std::nullopt},
    };
    for (const Case &c : cases) {
        TaskCard t = task("t", "todo", c.overdue);
        t.dueDate = c.dueDate;
        t.dueAt = c.dueAt;
        t.dueTime = c.dueTime;
        EXPECT_EQ(dueText(t, now), c.want) << c.what;
    }
}

TEST(DueText, TomorrowAcrossADaylightSavingChange) {
    // Berlin: clocks go forward on 29 March 2026 (a 23-hour day) and back on
    // 25 October (a 25-hour day).
    const LocalZone zone("Europe/Berlin");
    struct Case {
        QDateTime now, dueAt;
        const char *want;
    };
    // Elapsed hours can't decide this: 25 October 0:00 to 26 October 0:00 is 25 hours and is
    // tomorrow, while 24 October 23:30 to 26 October 0:10 is only 40 minutes more and is two days
    // off. Calendar days have to be compared. The zone must be in force before this table is
    // built, as at() makes local times.
    const Case cases[] = {
        {at(2026, 3, 28, 0, 0), at(2026, 3, 29, 0, 0), "Tomorrow"}, // 23 hours apart
        {at(2026, 3, 28, 23, 30), at(2026, 3, 29, 23, 30), "Tomorrow"},
        {at(2026, 10, 24, 23, 30), at(2026, 10, 26, 0, 10), "Mon 26 Oct"}, // 25 h 40 min, two days
        {at(2026, 10, 25, 0, 0), at(2026, 10, 26, 0, 0), "Tomorrow"},
    };
    for (const Case &c : cases) {
        TaskCard t = task("t", "todo");
        // Only dueAt is set, so the day comes from it and, with no dueTime, the text carries no
        // time of day.
        t.dueAt = c.dueAt;
        EXPECT_EQ(dueText(t, c.now), c.want) << c.now.toString().toStdString();
    }
}

// A row in a column of the given width, laid out as a list would.
struct Hosted {
    QWidget host;
    TaskRow *row;
    // With no margins the row is exactly as wide as the host. The stretch below it takes up the
    // spare height, so the row keeps the height it asks for instead of being pulled towards 900.
    Hosted(const TaskCard &t, int width, RowEnv env = {}) {
        auto *lay = new QVBoxLayout(&host);
        lay->setContentsMargins(0, 0, 0, 0);
        row = new TaskRow(t, true, true, false, std::move(env));
        lay->addWidget(row);
        lay->addStretch(1);
        host.resize(width, 900);
        host.show();
        QCoreApplication::processEvents();
    }
};

// Gives the widget's rect in the row's coordinates, the same ones TaskRow::Placed uses. The row
// must be an ancestor of the widget, as mapTo() requires.
QRect inRow(const QWidget *w, const QWidget *row) { return QRect(w->mapTo(row, QPoint(0, 0)), w->size()); }

// An overdue task with a project name long enough to force wrapping. It is due on 4 January, three
// days before kRowNow, so it must be used while the clock is held there. sentBack adds one
// revision, which gives the row its extra line below the facts.
TaskCard longTask(bool sentBack = true) {
    TaskCard t = task("t", "in_progress", true);
    t.step = StepRef{"Electrical wiring"};
    t.project.name = "Rao family villa, second floor renovation";
    t.dueDate = kRowNow.date().addDays(-3);
    t.assignee = who("u9", "Kabir Shah");
    t.revisionCount = sentBack ? 1 : 0;
    return t;
}

TEST(TaskRowLayout, FactsWrapAtPhoneWidthInsteadOfClipping) {
    const ClockOverride clock(kRowNow);
    loadFonts();
    const TaskCard t = longTask(false);
    for (int width : {360, 1100}) {
        SCOPED_TRACE(width);
        Hosted h(t, width);
        // Two names that are easy to mix up: factsLine() gives the wrapped facts, which may take
        // several lines, and factLines() the extra lines below them, such as a hold reason.
        const QList<TaskRow::Placed> items = h.row->factsLine();
        ASSERT_EQ(items.size(), 5);
        // lastTop starts far above the row, so the first item always counts as the start of a
        // line.
        int lines = 0, lastTop = -100, bottom = 0;
        for (const TaskRow::Placed &item : items) {
            SCOPED_TRACE(item.text.toStdString());
            const QRect &r = item.rect;
            // Every item lies wholly inside the row, left of the chevron, below the title.
            EXPECT_GE(r.left(), 14 + 40 + 14);
            // 68 on the left is the margin of 14, the lamp of 40 and a gap of 14; 41 at the top is
            // the margin of 14, one title line of 22 and a gap of 5.
            EXPECT_GE(r.top(), 14 + 22 + 5);
            // The chevron is 22 wide with a margin of 10 to its right, so at width 360 no fact may
            // reach past 328.
            EXPECT_LE(r.right(), h.row->width() - 10 - 22);
            EXPECT_GE(r.width(), item.minimumWidth);
            // Items are told apart by address and not by value, so two facts placed on the very
            // same rect are still reported.
            for (const TaskRow::Placed &other : items)
                if (&other != &item) {
                    EXPECT_FALSE(r.intersects(other.rect)) << other.text.toStdString();
                }
            // Items are centred on their line, so a new line starts well below.
            if (r.y() > lastTop + 8) ++lines, lastTop = r.y();
            bottom = qMax(bottom, r.bottom());
        }
        // How many lines a narrow row needs depends on the font's measures, so only a lower bound
        // is set; at 1100 everything has to fit on one.
        if (width == 360) {
            EXPECT_GE(lines, 2);
        } else
            EXPECT_EQ(lines, 1);
        // The row grew to hold its lines.
        EXPECT_EQ(h.row->height(), bottom + 1 + 14);
        EXPECT_EQ(h.row->height(), h.row->heightForWidth(width));
        EXPECT_TRUE(h.row->factLines().isEmpty());
    }
}

TEST(TaskRowLayout, TheColumnTakesTheWholeFreeWidthWhateverItsLines) {
    const ClockOverride clock(kRowNow);
    loadFonts();
    struct Case {
        const char *what;
        // Applied to a copy of the common card, so each case states only what brings its extra
        // line.
        std::function<void(TaskCard &)> change;
        QString line;
        bool twin; // the same row without the extra line exists
    };
    const Case cases[] = {
        {"hold reason",
         [](TaskCard &t) {
             t.status = "on_hold";
             t.holdReason = "Waiting for the tiles";
         },
         "Waiting for the tiles", true},
        {"declined", [](TaskCard &t) { t.isDeclined = true; }, "Meera cannot do this", true},
        {"sent back", [](TaskCard &t) { t.revisionCount = 1; }, "Sent back for changes", true},
        {"checker", [](TaskCard &t) { t.status = "submitted"; }, "Ravi checks it", false},
    };
    for (int width : {420, 1100}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << width << " " << c.what);
            TaskCard t = longTask(false);
            t.status = "todo";
            t.title = "Fit the guard mesh on the outfeed and check every bolt of the frame";
            t.assignee = who("u7", "Meera Iyer");
            t.createdBy = who("u2", "Ravi Kulkarni");
            // Copied before the change, so bare is the same task without whatever brings the extra
            // line.
            TaskCard bare = t;
            c.change(t);
            // The status word is one of the facts, and another word would shift those after it.
            // The twin therefore takes the on_hold status too, but no reason, and so has no extra
            // line. A submitted task gets its line from the status itself, which is why the
            // checker case has no twin.
            if (t.status == "on_hold") bare.status = "on_hold";
            Hosted with(t, width);
            ASSERT_EQ(with.row->factLines().size(), 1);
            const TaskRow::Placed extra = with.row->factLines()[0];
            EXPECT_EQ(extra.text, c.line);
            EXPECT_EQ(extra.rect.left(), 14 + 40 + 14) << "the extra line starts where the column does";
            const QList<TaskRow::Placed> facts = with.row->factsLine();
            EXPECT_EQ(facts.first().rect.left(), 14 + 40 + 14);
            int right = 0;
            for (const TaskRow::Placed &f : facts) right = qMax(right, f.rect.right());
            // Here the gap of 6 before the chevron counts as well: at width 1100 the facts must
            // end by 1062.
            EXPECT_LE(right, width - 10 - 22 - 6);
            if (width == 1100) {
                // Centres are compared and not tops, because facts of different heights share a
                // line by their middle.
                for (const TaskRow::Placed &f : facts)
                    EXPECT_EQ(f.rect.center().y(), facts.first().rect.center().y())
                        << "one line at a wide width: " << f.text.toStdString();
            }
            if (c.twin) {
                // Without the extra line the row lays out its title and facts exactly so.
                Hosted without(bare, width);
                ASSERT_TRUE(without.row->factLines().isEmpty());
                const QList<TaskRow::Placed> plain = without.row->factsLine();
                ASSERT_EQ(facts.size(), plain.size());
                // Equal rects show that the extra line, however short or long, doesn't change the
                // width in which the facts wrap.
                for (int i = 0; i < facts.size(); ++i)
                    EXPECT_EQ(facts[i].rect, plain[i].rect) << facts[i].text.toStdString();
                // The extra line costs its own height and one column gap of 5, nothing else.
                EXPECT_EQ(with.row->height(), without.row->height() + 5 + extra.rect.height());
            }
        }
    }
}

// The row as its parts' own widgets lay it out: the one widget must place and
// draw everything where they do.
struct WidgetFormRow {
    QWidget host;
    QWidget *row;
    QWidget *title;
    QWidget *facts;
    QList<QWidget *> items;
    QWidget *extra = nullptr;
    // Spells out the measures the tests above use as sums. At width 360 the column gets 360 - 14 -
    // 40 - 14 - 6 - 22 - 10 = 254. The task needs a due day, since dueText() is dereferenced
    // unchecked, and the clock must already be held, since no time is passed to it.
    WidgetFormRow(const TaskCard &t, int width) {
        auto *outer = new QVBoxLayout(&host);
        outer->setContentsMargins(0, 0, 0, 0);
        row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 14, 10, 14);
        line->setSpacing(0);
        const Lamp lamp = taskLamp(t);
        line->addWidget(new StatusLamp(lamp.key, 40), 0, Qt::AlignVCenter);
        line->addSpacing(14);
        auto *col = new QVBoxLayout;
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(5);
        title = new ZdText(t.title, ts({}, 22, 16, 500));
        col->addWidget(title);
        // The order must match TaskRow::factsLine(), because the test pairs the two lists by
        // index.
        items = {new StatusWord(lamp, 14), new KindChip("Project work", "folder_open"),
                 new ZdText(t.project.name, ts(role(&ZdColors::inkSoft), 20, 14)),
                 new Fact("calendar_today", *dueText(t), role(&ZdColors::danger)),
                 new Fact({}, fmt::firstName(t.assignee.fullName), {}, Avatar::of(t.assignee, 20))};
        facts = wrapLine(items, 10, 4);
        col->addWidget(facts);
        // extra stays null for a task that wasn't sent back, so it may be read only when there is
        // a revision. Left alignment keeps the line as wide as its content; without it the layout
        // would stretch it over the column.
        if (t.revisionCount > 0) {
            extra = new Fact("undo", "Sent back for changes", role(&ZdColors::warn));
            col->addWidget(extra, 0, Qt::AlignLeft);
        }
        line->addLayout(col, 1);
        line->addSpacing(6);
        line->addWidget(new ZdIcon("chevron_right", 22, role(&ZdColors::inkSoft)), 0, Qt::AlignVCenter);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        row->setSizePolicy(sp);
        outer->addWidget(row);
        outer->addStretch(1);
        host.resize(width, 900);
        host.show();
        QCoreApplication::processEvents();
    }
};

// Gives the largest gap in any one channel, alpha included: (10, 20, 30) against (12, 20, 29)
// gives 2. The loops follow the size of a, so the caller must first make sure that b is just as
// large.
int maxChannelDifference(const QImage &a, const QImage &b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

TEST(TaskRowLayout, PlacesAndDrawsItsPartsAsTheirWidgetsWould) {
    const ClockOverride clock(kRowNow);
    loadFonts();
    // The column takes the whole free width; an extra line is as wide as its
    // content, at the column's left.
    for (bool sentBack : {false, true})
        for (bool dark : {false, true}) {
            // Set before either row is built, so both take their colours from the same theme.
            applyZdTheme(dark);
            const TaskCard t = longTask(sentBack);
            for (int width : {260, 360, 390, 700, 1100}) {
                SCOPED_TRACE(testing::Message()
                             << width << (dark ? " dark" : " light") << (sentBack ? " sent back" : ""));
                Hosted one(t, width);
                WidgetFormRow parts(t, width);
                EXPECT_EQ(one.row->geometry(), parts.row->geometry());
                EXPECT_EQ(one.row->sizeHint(), parts.row->sizeHint());
                EXPECT_EQ(one.row->minimumSizeHint(), parts.row->minimumSizeHint());
                const QList<TaskRow::Placed> items = one.row->factsLine();
                // Stops the test here on a mismatch, as the loop below indexes both lists by the
                // same number.
                ASSERT_EQ(items.size(), parts.items.size());
                for (int i = 0; i < items.size(); ++i)
                    EXPECT_EQ(items[i].rect, inRow(parts.items[i], parts.row)) << items[i].text.toStdString();
                ASSERT_EQ(one.row->factLines().size(), sentBack ? 1 : 0);
                if (sentBack) {
                    EXPECT_EQ(one.row->factLines()[0].rect, inRow(parts.extra, parts.row));
                }
                // Drawn over the same ground, the two look the same but for rounding.
                const auto drawn = [](QWidget *w) {
                    // A new QImage has undefined pixels. Filling both images with the surface
                    // colour gives soft edges the same ground to blend into.
                    QImage image(w->size(), QImage::Format_ARGB32);
                    image.fill(zdc(w).surface);
                    w->render(&image);
                    return image;
                };
                one.row->setOnTap({}); // no hover look: the parts are not tappable
                const QImage a = drawn(one.row), b = drawn(parts.row);
                ASSERT_EQ(a.size(), b.size());
                // Text and icons placed by two different paths may round their edges differently;
                // 2 steps out of 255 allow for that but not for a wrong colour or a shifted glyph.
                EXPECT_LE(maxChannelDifference(a, b), 2);
            }
        }
    // The theme outlives this test, so the light one is put back for those that follow.
    applyZdTheme(false);
}

TEST(TaskRowContent, FactsByStatus) {
    const ClockOverride clock(kRowNow);
    struct Case {
        const char *what;
        TaskCard task;
        QStringList has, lacks;
    };
    TaskCard done = task("d", "done");
    // A due day of tomorrow makes the check meaningful: if a done task did show its due fact, the
    // text would be "Tomorrow".
    done.dueDate = kRowNow.date().addDays(1);
    TaskCard mine = task("m", "submitted", false, "me");
    TaskCard theirs = task("o", "submitted");
    // A status that is already closed, to show that the declined line doesn't depend on the task
    // being open.
    TaskCard declined = task("x", "done");
    declined.isDeclined = true;
    TaskCard held = task("h", "on_hold");
    held.holdReason = "Waiting for the tiles";
    TaskCard returned = task("r", "in_progress");
    returned.revisionCount = 1;
    const Case cases[] = {
        {"a done task shows no due fact", done, {"Done"}, {"Tomorrow"}},
        {"my submitted task", mine, {"Waiting for your check"}, {"Asha checks it"}},
        {"someone else's submitted task", theirs, {"Waiting", "Ravi checks it"}, {"Waiting for your check"}},
        {"declined, whatever the status", declined, {"Kabir cannot do this"}, {}},
        {"on hold with its reason", held, {"On hold", "Waiting for the tiles"}, {}},
        {"sent back while open", returned, {"Sent back for changes"}, {}},
    };
    for (const Case &c : cases) {
        RowEnv env;
        env.me = "me";
        TaskRow row(c.task, false, false, true, env);
        // contains() on a string list compares whole entries, so "Waiting" and "Waiting for your
        // check" are told apart and one case can demand the first and forbid the second.
        const QStringList texts = row.texts();
        for (const QString &s : c.has) EXPECT_TRUE(texts.contains(s)) << c.what << ": " << s.toStdString();
        for (const QString &s : c.lacks) EXPECT_FALSE(texts.contains(s)) << c.what << ": " << s.toStdString();
        // A screen reader hears the title as the name and the rest as the description.
        EXPECT_EQ(row.accessibleName(), c.task.title) << c.what;
        // The first text is the title, already given as the name; mid(1) leaves it out so that it
        // isn't spoken twice.
        EXPECT_EQ(row.accessibleDescription(), texts.mid(1).join(", ")) << c.what;
    }
    RowEnv env;
    env.me = "me";
    // With these flags the row names the giver, Ravi, instead of the assignee, Kabir, and leaves
    // out the project. The list stands in parentheses because the macro would otherwise split it
    // at its commas.
    EXPECT_EQ(TaskRow(returned, false, false, true, env).texts(),
              (QStringList{"Task r", "Working", "Ravi", "Sent back for changes"}))
        << "top to bottom, left to right";
}

// A server that answers badly: every text of the task 100,000 characters long.
// The row names its people by their first words and hands a screen reader each
// text as far as its lines show it, not the whole.
TEST(TaskRowContent, HundredKilobyteTextsAreSpokenAsFarAsShown) {
    const ClockOverride clock(kRowNow);
    // Five characters repeated 20,000 times make the 100,000.
    const QString words = QStringLiteral("word ").repeated(20000);
    TaskCard t = task("h", "on_hold");
    t.title = words;
    t.project.name = words;
    t.holdReason = words;
    // There is no space after "Kabir", so the first word of the name is "Kabirword".
    t.assignee = who("u3", "Kabir" + words);
    TaskRow row(t, true, true, false);
    EXPECT_EQ(row.accessibleName(), t.title);
    EXPECT_TRUE(row.texts().contains("Kabirword")) << "the assignee by the first word of the name";
    const QString spoken = row.accessibleDescription();
    EXPECT_TRUE(spoken.startsWith("On hold, Kabirword, " + words.left(100))) << spoken.left(120).toStdString();
    // A single text spoken whole would already be 100,000 characters, far over this bound of
    // 30,000.
    EXPECT_LT(spoken.size(), 3 * 10000) << "no text spoken whole";
    // The face has to be made with the same flags the row was built with, so that only the task
    // can make a difference.
    EXPECT_TRUE(row.looksLike(t, TaskRow::faceOf(t, true, true, false, {})));
    TaskCard other = t;
    other.holdReason = words + "!";
    EXPECT_FALSE(row.looksLike(other, TaskRow::faceOf(other, true, true, false, {})))
        << "a change at a long text's end is a change of the face";
}

TEST(TaskRowLook, FollowsAThemeChange) {
    const ClockOverride clock(kRowNow);
    loadFonts();
    applyZdTheme(false);
    Hosted shown(longTask(), 390);
    const QImage light = shown.row->grab().toImage();
    applyZdTheme(true);
    // Lets the row that is already on show take up the new theme before it is grabbed.
    QCoreApplication::processEvents();
    Hosted fresh(longTask(), 390);
    const QImage dark = shown.row->grab().toImage();
    // Without this, the comparison below would also pass if the theme changed nothing at all.
    EXPECT_NE(dark, light);
    EXPECT_EQ(dark, fresh.row->grab().toImage()) << "a row shown before the change looks like one built after it";
    applyZdTheme(false);
}

TEST(TaskRowContent, OpensItsPathAndShowsWhenOpenHere) {
    QStringList opened;
    RowEnv env;
    // The lambda holds opened by reference, so the list is declared ahead of the rows that may
    // call it.
    env.open = [&](const QString &p) { opened << p; };
    env.isOpenHere = [](const QString &p) { return p == "/task/a"; };
    TaskRow a(task("a", "todo"), false, false, false, env);
    TaskRow b(task("b", "todo"), false, false, false, env);
    // A click runs env.open with the path made from the task's id. The same path, asked of
    // isOpenHere, decides whether the row looks selected.
    a.click();
    EXPECT_EQ(opened, QStringList{"/task/a"});
    EXPECT_TRUE(a.selected());
    EXPECT_FALSE(b.selected());
}

TEST(WaitRowLayout, ALongTitleWrapsWhole) {
    loadFonts();
    QWidget host;
    auto *lay = new QVBoxLayout(&host);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *row = new WaitRow(
        QStringLiteral("task_alt"), QStringLiteral("4 tasks finished, waiting for your check"),
        QStringLiteral("Meera, Kabir"), [] {}, QStringLiteral("amber"));
    // The row's own wish for width is ignored, so the host's 358 decides and the title has to
    // wrap. The vertical policy is kept, since the height must still follow the text.
    row->setSizePolicy(QSizePolicy::Ignored, row->sizePolicy().verticalPolicy());
    lay->addWidget(new ListCard({row}));
    lay->addStretch(1);
    host.resize(358, 900);
    host.show();
    QCoreApplication::processEvents();
    const QList<ZdText *> texts = row->findChildren<ZdText *>();
    ASSERT_EQ(texts.size(), 2);
    ZdText *title = texts[0];
    // heightForWidth() is the room the wrapped title needs at the width it really got; anything
    // less would cut off its last line.
    EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "every line of the title is shown";
    // 22 is one line of the title, so more than that proves that the wrapping under test did take
    // place.
    EXPECT_GT(title->heightForWidth(title->width()), 22) << "the title wraps at this width";
    // y() counts from the parent, and the second text may start no higher than the first pixel
    // below the title.
    EXPECT_GE(texts[1]->y(), title->y() + title->height());
}

} // namespace
