/*
 * Turns a change to a task into stored notifications and live events. store() filters the people,
 * writes one row for each who is left and returns them as a Told, which the caller hands to
 * announce() after its transaction, so that nobody hears of a row that could still be rolled back.
 * storeAfterAction() picks the people and the wording for an action and goes through store().
 * publish() stands apart: it sends the task's event to its three topics and stores nothing.
 */
#include "task_notices.h"

#include "database.h"
#include "live_hub.h"
#include "router.h"
#include "work_records.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace task_notices {

namespace {

// Notes on a task are their own category; everything else about tasks is "tasks".
QString categoryOf(const QString &type) { return type == "task_comment" ? "task_notes" : "tasks"; }

// The setting is a JSON list of categories: ["task_notes"] silences comments but not new tasks.
// Without a settings row, or with text that is not a JSON list, the array is empty and nothing is
// muted.
bool hasMuted(RequestContext &ctx, const QString &userId, const QString &category) {
    const QString muted =
        ctx.db.scalar("SELECT muted FROM notification_settings WHERE user_id = ?", {userId}).toString();
    const QJsonArray keys = QJsonDocument::fromJson(muted.toUtf8()).array();
    for (const QJsonValue &k : keys)
        if (k.toString() == category) return true;
    return false;
}

QString firstNameOf(RequestContext &ctx, const QString &userId) {
    return ctx.db.scalar("SELECT first_name FROM users WHERE id = ?", {userId}).toString();
}

} // namespace

// The assignee comes first, and a task without one gives only its co-workers.
QStringList workers(RequestContext &ctx, const QSqlRecord &task) {
    QStringList out;
    const QString assignee = task.value("assignee_id").toString();
    if (!assignee.isEmpty()) out << assignee;
    for (const QSqlRecord &r : ctx.db.all("SELECT user_id FROM task_co_workers WHERE task_id = ?", {task.value("id")}))
        out << r.value("user_id").toString();
    return out;
}

// The list may name a person twice, for example a giver who is also the assignee. store() drops
// repeats; any other use has to do so itself.
QStringList around(RequestContext &ctx, const QSqlRecord &task) {
    QStringList out = workers(ctx, task);
    out << task.value("created_by").toString();
    out << work::taskApprovers(ctx.db, task);
    return out;
}

Told store(RequestContext &ctx, const QSqlRecord &task, const QStringList &people, const QString &type,
           const QString &title, const QString &body) {
    Told told{task.value("org_id").toString(), task.value("id").toString(), {}};
    const QString actor = ctx.me().id;
    const QString category = categoryOf(type);
    for (const QString &person : people) {
        // told.people doubles as the list of those already seen: "a", "b", "a" with "b" acting
        // leaves just "a". The mute test comes last because it is the one that needs a query.
        if (person.isEmpty() || person == actor || told.people.contains(person) || hasMuted(ctx, person, category))
            continue;
        told.people << person;
    }
    const QString now = isoTime(ctx.now());
    ctx.db.transaction([&] {
        for (const QString &person : told.people)
            ctx.db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type,"
                       " target_id, is_read, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'task', ?, 0, ?)",
                       {newId(), person, told.orgId, type, title, body, actor, told.taskId, now});
    });
    return told;
}

// The status is passed separately because the record may be older than the change: act() hands in
// the row from before its update together with the new status.
void publish(RequestContext &ctx, const QSqlRecord &task, const QString &type, const QString &status) {
    const QString taskId = task.value("id").toString();
    const QString projectId = task.value("project_id").toString();
    const QString orgId = task.value("org_id").toString();
    const QVariantMap data{{"task_id", taskId}, {"project_id", projectId}, {"org_id", orgId}, {"status", status}};
    ctx.live().publish("task:" + taskId, type, data);
    ctx.live().publish("project:" + projectId, type, data);
    ctx.live().publish("org:" + orgId, type, data);
}

// Goes by the list store() returned, so people it left out get no event, and an empty Told sends
// nothing.
void announce(RequestContext &ctx, const Told &told) {
    for (const QString &person : told.people)
        ctx.live().publishToUser(person, "notification.new",
                                 {{"org_id", told.orgId}, {"target_type", "task"}, {"target_id", told.taskId}});
}

// `before` is the row as it was before the change. It still names the old assignee, which is why
// the new one is a parameter of its own.
Told storeAfterAction(RequestContext &ctx, const QSqlRecord &before, const QString &action, const QString &newStatus,
                      const QString &newAssignee) {
    const QString title = before.value("title").toString();
    const QString assignee = before.value("assignee_id").toString();
    // Work that needs no check goes straight to "done"; it fails this test and the ones below, so
    // nobody is notified.
    if (action == "submit" && newStatus == "submitted")
        return store(ctx, before, work::taskApprovers(ctx.db, before), "task_submitted", "Work handed in", title);
    if (action == "approve") return store(ctx, before, {assignee}, "task_approved", "Task approved", title);
    if (action == "return") return store(ctx, before, {assignee}, "task_returned", "Task sent back", title);
    if (action == "decline")
        return store(ctx, before, {before.value("created_by").toString()}, "task_declined",
                     firstNameOf(ctx, ctx.me().id) + " cannot do a task", title);
    if (action == "cancel") return store(ctx, before, workers(ctx, before), "task_cancelled", "Task cancelled", title);
    if (action == "reassign") return store(ctx, before, {newAssignee}, "task_assigned", "A new task for you", title);
    // Start, hold, resume and reopen end here. The empty Told has no people, so announce() does
    // nothing with it.
    return {};
}

} // namespace task_notices
