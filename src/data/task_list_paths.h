#pragma once
// The server's task lists by what they hold, as paths for taskListProvider
// and for the task list's location: "/me/tasks/", "/orgs/<id>/tasks/" or
// "/projects/<id>/tasks/", each with its query.
#include <QString>

namespace task_lists {

// Everything given to me or by me.
QString mine();
// Mine that are still open.
QString mineOpen();
// One of my buckets ("to_approve", "assigned_by_me", ...).
QString mineIn(const QString &bucket);
// The company's open tasks.
QString orgOpen(const QString &orgId);
// A project's open tasks.
QString projectOpen(const QString &projectId);
// A project's tasks by the project's filter: "done", else the open ones.
QString projectIn(const QString &projectId, const QString &filter);
// The tasks of one step of a project.
QString ofStep(const QString &projectId, const QString &stepId);

} // namespace task_lists

// Whether a path handed in (a task list location's "path") is one of these
// lists: "/me/tasks/", "/orgs/<id>/tasks/" or "/projects/<id>/tasks/", each
// with an optional query. Only those are read.
bool isTaskListPath(const QString &path);
