/*
 * Turns a change to a task into one request, pairing its path with the keys to announce, and
 * leaves the sending and the announcing to the writes functions. These are coroutines with
 * by-value parameters, so their inputs stay alive while the answer is awaited. An exception from
 * the request passes through to the caller.
 */
#include "data/task_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

namespace task_writes {

// Reads the ids of the copy passed in, and runs before the request goes out, so the keys do not
// depend on the answer.
QStringList changes(const TaskDetail &task) {
    return {keys::tasks(), keys::task(task.id), keys::project(task.project.id)};
}

QCoro::Task<void> act(Doing doing, TaskDetail task, QString action, std::optional<QVariantMap> body) {
    // A missing body becomes Undefined, while a map that is present but empty becomes an empty
    // object.
    const QJsonValue data = body ? QJsonValue(QJsonObject::fromVariantMap(*body)) : QJsonValue(QJsonValue::Undefined);
    auto sent = writes::post(doing, serverPath("/tasks/", task.id, "/", action, "/"), data, changes(task));
    co_await std::move(sent);
}

QCoro::Task<void> edit(Doing doing, TaskDetail task, QJsonObject fields) {
    auto sent = writes::patch(doing, serverPath("/tasks/", task.id, "/"), std::move(fields), changes(task));
    co_await std::move(sent);
}

QCoro::Task<void> remove(Doing doing, QString taskId, QString projectId) {
    // The path needs the task's id alone; the project id is asked for because its key is announced
    // too.
    auto sent = writes::del(doing, serverPath("/tasks/", taskId, "/"), {keys::tasks(), keys::project(projectId)});
    co_await std::move(sent);
}

QCoro::Task<void> tick(Doing doing, TaskDetail task, QString itemId, bool done) {
    auto sent = writes::patch(doing, serverPath("/tasks/", task.id, "/checklist/", itemId, "/"),
                              QJsonObject{{QStringLiteral("is_done"), done}}, changes(task));
    co_await std::move(sent);
}

QCoro::Task<void> addFile(Doing doing, TaskDetail task, UploadFile file, bool proof, Api::Headers createKey) {
    // An upload's extra fields travel as text, so the flag is the word "true" or "false", not a
    // JSON bool as in tick().
    const QVariantMap fields{{QStringLiteral("is_proof"), proof ? QStringLiteral("true") : QStringLiteral("false")}};
    auto sent = writes::upload(doing, serverPath("/tasks/", task.id, "/attachments/"), std::move(file),
                               QStringLiteral("file"), fields, changes(task), std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<void> comment(Doing doing, TaskDetail task, QString text, Api::Headers createKey) {
    auto sent = writes::post(doing, serverPath("/tasks/", task.id, "/comments/"),
                             QJsonObject{{QStringLiteral("body"), text}}, changes(task), std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<QJsonValue> createGeneral(Doing doing, QString orgId, QJsonObject body, Api::Headers createKey) {
    // No TaskDetail exists yet to hand to changes(), so the keys are written out here.
    auto sent =
        writes::post(doing, serverPath("/orgs/", orgId, "/tasks/"), body, {keys::tasks()}, std::move(createKey));
    QJsonValue answer = co_await std::move(sent);
    co_return answer;
}

QCoro::Task<QJsonValue> createInProject(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey) {
    // projectId is used twice, in the path and in the key, and is therefore not moved.
    auto sent = writes::post(doing, serverPath("/projects/", projectId, "/tasks/"), body,
                             {keys::tasks(), keys::project(projectId)}, std::move(createKey));
    QJsonValue answer = co_await std::move(sent);
    co_return answer;
}

} // namespace task_writes
