#pragma once
// What the home dashboard works out from the user's work: the greeting, the
// ranking of open tasks, the counter tiles, the rows of "Waiting for you" and
// the quotation status line. Pure functions, checked as tables by the tests.
#include "ui/rows/quotation_line.h"
#include "api/models/chat.h"
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "api/models/quotation.h"
#include "api/models/task.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace home {

// "Good morning" before 12, "Good afternoon" until 16:59, "Good evening" from 17.
QString greeting(const QTime &time);

// Work being done or still to start.
bool openish(const TaskCard &task);
// 0 late, 1 in progress, 2 due today or before, 3 later or without a day.
int rank(const TaskCard &task, const QDateTime &now);
// The open tasks (in progress, then to do) ranked, ties by due moment, then in the server's order.
QList<TaskCard> rankedOpen(const MyWork &work, const QDateTime &now);
// The server sent every open task.
bool allOpenShown(const MyWork &work, const QList<TaskCard> &ranked);

struct TileCounts {
    int late = 0, today = 0, notStarted = 0;
    bool operator==(const TileCounts &) const = default;
};
TileCounts tileCounts(const MyWork &work);

// Where a row leads: a route to push, a route to go to, or a server task list.
struct Target {
    enum class Kind { push, go, open, list };
    Kind kind = Kind::push;
    QString path;
    QString title; // for lists
    bool operator==(const Target &) const = default;
};

struct WaitItem {
    QString icon, title, subtitle, tone;
    Target target;
    int count = 0; // what it adds to the section's count dot
};

// The readers' values the owner's "Waiting for you" uses; absent ones add nothing.
struct WaitInputs {
    QString me;
    std::optional<QList<Project>> projects;
    std::optional<QList<PurchaseCard>> purchases;
    std::optional<ExpenseSummary> expenses;
    std::optional<Badges> badges;
};
QList<WaitItem> waitingForYou(const MyWork &work, const WaitInputs &in);
// A non-owner's "Tasks you gave".
QList<WaitItem> tasksYouGave(const MyWork &work);

// The dashboard's filter as stored: anything but "all" reads as "mine".
QString whoseOf(const QString &stored);

// The location of the task list screen showing a server list.
QString taskListLocation(const QString &title, const QString &path);

} // namespace home
