#pragma once
// The writes of one task: its actions, its fields, its checklist, files and
// notes, and a new task. Each names the keys it announces once the server has
// taken it; a failure raises the server's ApiError and announces nothing.
#include "api/models/task.h"
#include "core/api.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace task_writes {

// What a change to one task touches: every task list, the task, its project.
QStringList changes(const TaskDetail &task);

// POST "/tasks/<id>/<action>/" with the body (none: no body). Keys: changes().
QCoro::Task<void> act(Doing doing, TaskDetail task, QString action, std::optional<QVariantMap> body = std::nullopt);
// PATCH "/tasks/<id>/" with the fields to change. Keys: changes().
QCoro::Task<void> edit(Doing doing, TaskDetail task, QJsonObject fields);
// DELETE "/tasks/<id>/". Keys: every task list and the project (nobody
// watches the task any more).
QCoro::Task<void> remove(Doing doing, QString taskId, QString projectId);
// PATCH "/tasks/<id>/checklist/<item>/". Keys: changes().
QCoro::Task<void> tick(Doing doing, TaskDetail task, QString itemId, bool done);
// Upload to "/tasks/<id>/attachments/", marked as proof or not. Keys: changes().
QCoro::Task<void> addFile(Doing doing, TaskDetail task, UploadFile file, bool proof, Api::Headers createKey);
// POST "/tasks/<id>/comments/". Keys: changes().
QCoro::Task<void> comment(Doing doing, TaskDetail task, QString text, Api::Headers createKey);

// A new task of the company's general work: POST "/orgs/<id>/tasks/". Keys:
// every task list.
QCoro::Task<QJsonValue> createGeneral(Doing doing, QString orgId, QJsonObject body, Api::Headers createKey);
// A new task of a project: POST "/projects/<id>/tasks/". Keys: every task
// list and the project.
QCoro::Task<QJsonValue> createInProject(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey);

} // namespace task_writes
