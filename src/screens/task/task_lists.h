#pragma once
// What the task list reads and how its lists become one: the server lists of
// a view and the combined value of several lists (the first error without data decides; then every list's cards in
// order, each task once; else still loading).
#include "api/models/task.h"
#include "data/task_list_paths.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

// The lists of the screen: the given path, else the view's ("mine" or "all").
QStringList taskListPaths(const std::optional<QString> &path, const QString &view, const QString &orgId);

struct TaskListState {
    bool hasData = false;
    QList<TaskCard> cards;
    std::exception_ptr error;
};

struct CombinedTasks {
    std::exception_ptr error; // set: show it
    std::optional<QList<TaskCard>> cards; // set: show them
    bool loading() const { return !error && !cards; }
};

CombinedTasks combineTaskLists(const QList<TaskListState> &lists);
