#pragma once
// What the stand-in tells people about a task: the live events of its topics, and
// notifications: one stored per person, then announced to them. The actor is never told of their own change,
// and a person who muted the kind of notification is not told at all.
#include <QSqlRecord>
#include <QString>
#include <QStringList>

struct RequestContext;

namespace task_notices {

// The people around a task: assignee, co-workers, the giver and whoever checks it.
QStringList around(RequestContext &ctx, const QSqlRecord &task);
// The assignee and the co-workers.
QStringList workers(RequestContext &ctx, const QSqlRecord &task);

// Who was told, for the announcement once the change is committed.
struct Told {
    QString orgId, taskId;
    QStringList people;
};

// Stores a notification of `type` ("task_submitted", "task_comment" ...) about the
// task for each person (duplicates and the actor left out). Call it inside the
// change's transaction, and announce() after it.
Told store(RequestContext &ctx, const QSqlRecord &task, const QStringList &people, const QString &type,
           const QString &title, const QString &body);
// The notification an action of the task's life stores, if any.
Told storeAfterAction(RequestContext &ctx, const QSqlRecord &before, const QString &action, const QString &newStatus,
                      const QString &newAssignee);
// Publishes a live event of the task ({task_id, project_id, org_id, status}) on
// its task:, project: and org: topics.
void publish(RequestContext &ctx, const QSqlRecord &task, const QString &type, const QString &status);

// Tells each person's live connection that a notification waits.
void announce(RequestContext &ctx, const Told &told);

} // namespace task_notices
