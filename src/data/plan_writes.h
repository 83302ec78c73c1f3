#pragma once
// The writes of a project's plan: its steps (actions, adding, renaming,
// removing, files) and its meeting notes. Each names the keys it announces
// once the server has taken it; a failure raises the server's ApiError and
// announces nothing.
#include "api/models/plan.h"
#include "core/api.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace plan_writes {

// POST "/steps/<id>/<word>/" with the body (none: an empty object); `word` is
// the action's word in the path ("hand-in", "approve", ...). Keys: every
// project, the step's project, every task list (a step's state moves its tasks).
QCoro::Task<void> stepAct(Doing doing, PlanStep step, QString word, std::optional<QJsonObject> body = std::nullopt);
// POST "/projects/<id>/steps/". Keys: every project and this one.
QCoro::Task<void> addStep(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey);
// PATCH "/steps/<id>/" with the new name. Keys: every project and the step's.
QCoro::Task<void> renameStep(Doing doing, PlanStep step, QString name);
// DELETE "/steps/<id>/". Keys: every project and the step's.
QCoro::Task<void> removeStep(Doing doing, PlanStep step);
// Upload to "/steps/<id>/attachments/". Keys: the step's project.
QCoro::Task<void> addStepFile(Doing doing, PlanStep step, UploadFile file, Api::Headers createKey);

// POST "/projects/<id>/meetings/". Keys: the project.
QCoro::Task<void> addMeeting(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey);
// PATCH "/meetings/<id>/". Keys: the meeting's project.
QCoro::Task<void> changeMeeting(Doing doing, QString projectId, QString meetingId, QJsonObject body);

} // namespace plan_writes
