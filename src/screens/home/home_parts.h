#pragma once
// The sections of the home dashboard, each built from the values it shows with
// its row environment handed in; they keep no state and are built again with
// every new value.
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "api/models/task.h"
#include "screens/home/home_rules.h"
#include "ui/rows/task_widgets.h"

#include <QWidget>
#include <exception>
#include <functional>

// Opens the task list screen on top of the current one with a server list and its heading.
void openTaskList(QWidget *context, const QString &title, const QString &path);

namespace home {

// Follows a row's target from `context`.
void follow(QWidget *context, const Target &target, const RowEnv &env);

// `now` ranks the tasks (late, today, later).
QWidget *myTasks(const MyWork &work, const QDateTime &now, bool isOwner, bool wide, const RowEnv &env,
                 QWidget *context);
QWidget *nextJob(const TaskCard &task, const QDateTime &now, const RowEnv &env);
QWidget *tiles3(const TileCounts &counts);
// A titled card of waiting rows; null when there are none. The count dot only when `withCount`.
QWidget *waitSection(const QString &title, const QList<WaitItem> &items, bool withCount, const RowEnv &env,
                     QWidget *context);
QWidget *projects(const QList<Project> &list, const RowEnv &env, QWidget *context);
QWidget *teamToday(const OrgOverview &overview, QWidget *context);
// A section whose data did not load says so where it would stand: its title
// (none when empty) over the error and "Try again".
QWidget *failedSection(const QString &title, const std::exception_ptr &error, std::function<void()> retry);

} // namespace home
