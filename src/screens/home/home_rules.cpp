/*
 * Decides what the home dashboard shows, as plain values without widgets. rank is the base:
 * rankedOpen sorts by it, and the page splits its groups by the same numbers. waitingForYou and
 * tasksYouGave turn buckets and totals into rows, each with a target for its tap, and share the
 * helpers for finished and declined tasks. The present moment is passed in, and one value should
 * serve both the sorting and later calls of rank, or a task could change group in between.
 */
#include "screens/home/home_rules.h"

#include "core/format.h"
#include "data/task_list_paths.h"
#include "ui/router/router_table.h"

#include <QSet>
#include <algorithm>

namespace home {

// The afternoon runs from 12:00 to 16:59; 17:00 is already evening.
QString greeting(const QTime &time) {
    const int hour = time.hour();
    if (hour < 12) return QStringLiteral("Good morning");
    if (hour > 16) return QStringLiteral("Good evening");
    return QStringLiteral("Good afternoon");
}

// Anything but "all", an empty or unknown stored value included, falls back to "mine".
QString whoseOf(const QString &stored) {
    return stored == QLatin1String("all") ? QStringLiteral("all") : QStringLiteral("mine");
}

bool openish(const TaskCard &task) { return task.status == TaskCard::todo || task.status == TaskCard::inProgress; }

namespace {

// The exact time wins over the date. A date alone becomes local midnight at its start, so it sorts
// before a timed task of the same day.
std::optional<QDateTime> dueMoment(const TaskCard &t) {
    if (t.dueAt) return t.dueAt->toLocalTime();
    if (t.dueDate) return QDateTime(*t.dueDate, QTime(0, 0));
    return std::nullopt;
}

QString firstWord(const QString &name) {
    return name.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

QString checkTitle(int c) {
    return c == 1 ? QStringLiteral("1 task finished, waiting for your check")
                  : QStringLiteral("%1 tasks finished, waiting for your check").arg(c);
}

// One listed task opens directly. If the count is 1 but the bucket lists no task, there is no id
// to open, so the list is used.
Target checkTarget(const TaskBucket &b) {
    if (b.count == 1 && !b.tasks.isEmpty()) return {Target::Kind::open, routes::pathWith("/task/", b.tasks.first().id)};
    return {Target::Kind::list, task_lists::mineIn(QStringLiteral("to_approve")),
            QStringLiteral("Waiting for your check")};
}

// The rows get a count of 0; a caller that shows a total must set it itself.
void addDeclined(QList<WaitItem> &out, const TaskBucket &declined) {
    for (const TaskCard &t : declined.tasks)
        out << WaitItem{"block", firstWord(t.assignee.fullName) + " cannot do this",     t.title,
                        "amber", {Target::Kind::open, routes::pathWith("/task/", t.id)}, 0};
}

} // namespace

// Lower is more urgent. The order of the checks matters: a late task in progress is 0, and a task
// in progress stays 1 even if due next week. Other tasks are 2 when due by today and 3 when due
// later or without a due day.
int rank(const TaskCard &task, const QDateTime &now) {
    if (task.isOverdue) return 0;
    if (task.status == TaskCard::inProgress) return 1;
    const auto due = dueMoment(task);
    if (!due || fmt::daysFromToday(*due, now) > 0) return 3;
    return 2;
}

QList<TaskCard> rankedOpen(const MyWork &work, const QDateTime &now) {
    QList<TaskCard> list = work.inProgress.tasks + work.todo.tasks;
    // Stands in for a missing due moment, so those tasks come last within their rank. The sort is
    // stable: on a full tie tasks in progress stay before those to do.
    const QDateTime never(QDate(2100, 1, 1), QTime(0, 0));
    std::stable_sort(list.begin(), list.end(), [&](const TaskCard &a, const TaskCard &b) {
        const int ra = rank(a, now), rb = rank(b, now);
        if (ra != rb) return ra < rb;
        return dueMoment(a).value_or(never) < dueMoment(b).value_or(never);
    });
    return list;
}

// Counts cover the whole bucket while its list may be shorter: 8 to do and 2 in progress with 7
// ranked tasks means some are not shown.
bool allOpenShown(const MyWork &work, const QList<TaskCard> &ranked) {
    return work.todo.count + work.inProgress.count <= ranked.size();
}

TileCounts tileCounts(const MyWork &work) {
    int listedOpen = 0;
    for (const TaskCard &t : work.todo.tasks) listedOpen += openish(t) ? 1 : 0;
    // Listed tasks that are no longer open are taken off the bucket's count: a count of 12 with 5
    // listed, 4 of them open, gives 12 - 5 + 4 = 11.
    return {work.summary.overdue, work.summary.dueToday, work.todo.count - int(work.todo.tasks.size()) + listedOpen};
}

// An input that is absent leaves its row out instead of showing a zero. The order of the blocks is
// the order of the rows.
QList<WaitItem> waitingForYou(const MyWork &work, const WaitInputs &in) {
    QList<WaitItem> out;
    if (in.projects) {
        int s = 0;
        QStringList parts;
        QString first;
        for (const Project &p : *in.projects) {
            // A project without a checker counts for everyone; one with a checker counts for that
            // person alone.
            if (p.stepsWaiting <= 0 || (p.checker && p.checker->id != in.me)) continue;
            s += p.stepsWaiting;
            parts << p.name + " · " + p.waitingSteps.join(", ");
            // The single row covers several projects but can open one, so it leads to the first
            // that counted.
            if (first.isEmpty()) first = p.id;
        }
        if (s > 0)
            out << WaitItem{"approval",
                            s == 1 ? QStringLiteral("1 step to check") : QStringLiteral("%1 steps to check").arg(s),
                            parts.join(" · "),
                            "amber",
                            {Target::Kind::push, routes::pathWith("/project/", first, "?tab=plan")},
                            s};
    }
    if (const int c = work.toApprove.count; c > 0) {
        QStringList names;
        // Names come from the first three tasks, and a repeated name is listed once, so fewer than
        // three may appear.
        for (const TaskCard &t : work.toApprove.tasks.mid(0, 3)) {
            const QString n = fmt::firstName(t.assignee.fullName);
            if (!names.contains(n)) names << n;
        }
        out << WaitItem{"task_alt", checkTitle(c), names.join(", "), "amber", checkTarget(work.toApprove), c};
    }
    if (in.purchases && !in.purchases->isEmpty()) {
        const int n = int(in.purchases->size());
        QStringList costs;
        for (const PurchaseCard &p : *in.purchases) costs << p.estimatedCost;
        // One request opens itself; several lead to the buying page.
        const Target t = n == 1 ? Target{Target::Kind::open, routes::pathWith("/purchase/", in.purchases->first().id)}
                                : Target{Target::Kind::go, QStringLiteral("/buying")};
        out << WaitItem{"shopping_cart",
                        n == 1 ? QStringLiteral("1 purchase request waits for you")
                               : QStringLiteral("%1 purchase requests wait for you").arg(n),
                        fmt::money(fmt::sumAmounts(costs)) + " in all",
                        "amber",
                        t,
                        n};
    }
    if (in.expenses && in.expenses->waitingCount > 0) {
        const int b = in.expenses->waitingCount;
        QStringList names;
        for (const PersonTotal &p : in.expenses->people)
            if (p.waitingCount > 0) names << fmt::firstName(p.user.fullName);
        out << WaitItem{"account_balance_wallet",
                        b == 1 ? QStringLiteral("1 expense to pay back")
                               : QStringLiteral("%1 expenses to pay back").arg(b),
                        names.join(", ") + " · " + fmt::money(in.expenses->waiting),
                        "amber",
                        {Target::Kind::push, QStringLiteral("/expenses/pay")},
                        b};
    }
    const qsizetype before = out.size();
    addDeclined(out, work.declined);
    // The first declined row carries the bucket's whole count and the others stay at 0, so a sum
    // over the rows is right even when not all are listed: 2 rows for 5 declined tasks add 5 and
    // 0. The size check is needed because without a declined row this index would be past the end.
    if (out.size() > before) out[before].count = work.declined.count;
    if (in.badges && in.badges->joinRequests > 0) {
        const int j = in.badges->joinRequests;
        out << WaitItem{"person_add",
                        j == 1 ? QStringLiteral("1 person asks to join")
                               : QStringLiteral("%1 people ask to join").arg(j),
                        {},
                        "working",
                        {Target::Kind::push, QStringLiteral("/people")},
                        j};
    }
    return out;
}

// The finished row names just the first task and its assignee. Declined rows keep their count of 0
// here.
QList<WaitItem> tasksYouGave(const MyWork &work) {
    QList<WaitItem> out;
    if (const int c = work.toApprove.count; c > 0) {
        QString sub;
        if (!work.toApprove.tasks.isEmpty()) {
            const TaskCard &t = work.toApprove.tasks.first();
            sub = fmt::firstName(t.assignee.fullName) + ": " + t.title;
        }
        out << WaitItem{"approval", checkTitle(c), sub, "amber", checkTarget(work.toApprove), c};
    }
    addDeclined(out, work.declined);
    if (const int n = work.assignedByMe.count; n > 0)
        out << WaitItem{"outbox",
                        fmt::count(n, "open task") + " you gave",
                        {},
                        "working",
                        {Target::Kind::list, task_lists::mineIn(QStringLiteral("assigned_by_me")),
                         QStringLiteral("Tasks you gave")},
                        n};
    return out;
}

// The list's own path travels as a query value of the /tasks location, next to the heading.
QString taskListLocation(const QString &title, const QString &path) {
    return routes::pathWith(QStringLiteral("/tasks?title="), title) + routes::pathWith(QStringLiteral("&path="), path);
}

} // namespace home
