/*
 * Maps each change of a project's plan to one request and to the keys of what it touches. The keys
 * are built from the arguments before the server answers, so the project in the PlanStep or the
 * projectId passed in decides which readers hear of it. The answers are dropped; fresh data comes
 * from whoever watches the keys.
 */
#include "data/plan_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

namespace plan_writes {

namespace {

// For changes to the set of steps or their names. stepAct() lists its keys itself because it adds
// the task lists, which these changes do not announce.
QStringList stepChanges(const QString &projectId) { return {keys::projects(), keys::project(projectId)}; }

} // namespace

QCoro::Task<void> stepAct(Doing doing, PlanStep step, QString word, std::optional<QJsonObject> body) {
    // With no body given an empty object is sent: step 7 with the word "approve" posts {} to
    // /steps/7/approve/. The word goes into the path unchecked, so the caller must pass one the
    // server knows.
    auto sent = writes::post(doing, serverPath("/steps/", step.id, "/", word, "/"), body ? *body : QJsonObject{},
                             {keys::projects(), keys::project(step.project), keys::tasks()});
    co_await std::move(sent);
}

QCoro::Task<void> addStep(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey) {
    auto sent = writes::post(doing, serverPath("/projects/", projectId, "/steps/"), body, stepChanges(projectId),
                             std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<void> renameStep(Doing doing, PlanStep step, QString name) {
    auto sent = writes::patch(doing, serverPath("/steps/", step.id, "/"), QJsonObject{{QStringLiteral("name"), name}},
                              stepChanges(step.project));
    co_await std::move(sent);
}

QCoro::Task<void> removeStep(Doing doing, PlanStep step) {
    auto sent = writes::del(doing, serverPath("/steps/", step.id, "/"), stepChanges(step.project));
    co_await std::move(sent);
}

QCoro::Task<void> addStepFile(Doing doing, PlanStep step, UploadFile file, Api::Headers createKey) {
    // Narrower than stepChanges(): the list of projects is not announced for a new file. The empty
    // braces mean no form fields beside it.
    auto sent = writes::upload(doing, serverPath("/steps/", step.id, "/attachments/"), std::move(file),
                               QStringLiteral("file"), {}, {keys::project(step.project)}, std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<void> addMeeting(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey) {
    auto sent = writes::post(doing, serverPath("/projects/", projectId, "/meetings/"), body, {keys::project(projectId)},
                             std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<void> changeMeeting(Doing doing, QString projectId, QString meetingId, QJsonObject body) {
    // The path holds the meeting's id alone; projectId serves the announcement, so it must be the
    // project the meeting belongs to.
    auto sent =
        writes::patch(doing, serverPath("/meetings/", meetingId, "/"), std::move(body), {keys::project(projectId)});
    co_await std::move(sent);
}

} // namespace plan_writes
