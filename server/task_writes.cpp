// The task screen's own writes: changing a task's fields, deleting it, ticking its
// checklist, attaching files and writing notes. Each checks the viewer's rights on
// the task, changes it in one transaction and publishes the task's live event.
#include "files.h"
#include "task_notices.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QDate>

namespace {

// The texts accepted for a task's priority; editTask refuses anything else, and the match is
// exact, capitals included.
const QStringList priorities{"none", "high", "critical"};

// The row must still exist, because the result is used unchecked. That holds after an edit or a
// tick, but this can't serve a handler that removes the task.
QSqlRecord reread(RequestContext &ctx, const QString &taskId) {
    return *ctx.db.one("SELECT * FROM tasks WHERE id = ?", {taskId});
}

HttpReply detailOf(RequestContext &ctx, const QString &taskId) {
    // Read again because the row a handler found at its start still holds the values from before
    // its own update.
    const QSqlRecord t = reread(ctx, taskId);
    return jsonReply(work::taskDetail(ctx.db, t, ctx.me().id, work::today(ctx, t.value("org_id").toString())));
}

// Work on the task is under way for the viewer: the only time its checklist is
// ticked and proof is added. Refused as a hand-in would be: 409 for who works on a
// task that moved on (handed in, done, cancelled), 403 for anyone else.
void requireWorksOnIt(RequestContext &ctx, const QSqlRecord &task) {
    // The rights rules decide here, not a status check: one of start, submit or resume among the
    // viewer's actions is enough, so a change to those rules also changes who may tick and add
    // proof.
    const QStringList actions = work::actions(ctx.db, "task", task, ctx.me().id);
    if (!actions.contains("start") && !actions.contains("submit") && !actions.contains("resume"))
        throw rights::refusal("task", work::roles(ctx.db, "task", task, ctx.me().id), "submit");
}

HttpReply editTask(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    const QSqlRecord &t = found.row;
    work::requireAction(ctx.db, "task", t, ctx.me().id, "edit");

    // Only the keys that are present change.
    FieldErrors errors;
    // Values are added even when their check fails; throwIfAny below stops the request before they
    // could be written.
    Database::ColumnValues sets;
    if (ctx.body.contains("title")) {
        const QString title = textField(ctx.body, "title", errors, true).trimmed();
        if (title.size() > 200) errors.add("title", "Keep it to 200 characters.");
        sets.append({"title", title});
    }
    if (ctx.body.contains("description"))
        sets.append({"description", textField(ctx.body, "description", errors).trimmed()});
    if (ctx.body.contains("due_date")) {
        const QJsonValue v = ctx.body.value("due_date");
        if (v.isNull()) {
            // Clearing the day clears the time with it, as a time needs its day. Setting another
            // day leaves the time as it was.
            sets.append({"due_date", QVariant()});
            sets.append({"due_time", QVariant()});
        } else {
            // A value that is not text, such as the number 20250314, becomes an invalid QDate and
            // gets the same error as a misspelt day.
            const QDate day = v.isString() ? QDate::fromString(v.toString(), Qt::ISODate) : QDate();
            if (!day.isValid())
                errors.add("due_date", "Give a day as YYYY-MM-DD.");
            else
                sets.append({"due_date", day.toString(Qt::ISODate)});
        }
    }
    if (ctx.body.contains("priority")) {
        const QString priority = textField(ctx.body, "priority", errors);
        if (!priorities.contains(priority)) errors.add("priority", "Choose normal, high or critical.");
        sets.append({"priority", priority});
    }
    // All fields are checked by now, so one reply can carry several errors, and nothing has been
    // written yet.
    errors.throwIfAny();

    const QString taskId = t.value("id").toString();
    const QString now = isoTime(ctx.now());
    ctx.db.transaction([&] {
        // A body with none of the known keys also gets here: it moves updated_at and logs an event
        // without changing a field.
        ctx.db.update("tasks", taskId, Database::ColumnValues{{"updated_at", now}} + sets);
        // An edit leaves the status alone, so the event carries the same one on both sides.
        ctx.db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
                   " VALUES (?, ?, 'edited', ?, ?, ?, '', ?)",
                   {newId(), taskId, ctx.me().id, t.value("status"), t.value("status"), now});
    });
    // Sent after the transaction block, so whoever reads the task on hearing of it finds the new
    // values.
    task_notices::publish(ctx, t, "task.changed", t.value("status").toString());
    return detailOf(ctx, taskId);
}

HttpReply deleteTask(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    const QSqlRecord &t = found.row;
    work::requireAction(ctx.db, "task", t, ctx.me().id, "delete");
    ctx.db.transaction([&] {
        // Notices point at their target by type and id, so they are cleared by that pair, in one
        // transaction with the task: both go or neither does.
        ctx.db.run("DELETE FROM notifications WHERE target_type = 'task' AND target_id = ?", {t.value("id")});
        ctx.db.run("DELETE FROM tasks WHERE id = ?", {t.value("id")});
    });
    // The row is gone by now, but t still holds its values in memory, and the event is built from
    // those.
    task_notices::publish(ctx, t, "task.deleted", t.value("status").toString());
    HttpReply reply;
    reply.status = 204;
    return reply;
}

HttpReply tickItem(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    const QSqlRecord &t = found.row;
    const QString taskId = t.value("id").toString();
    // Looked up under this task, so the id of an item on another task gives 404 and can't be
    // ticked through this one.
    const auto item =
        ctx.db.one("SELECT * FROM task_checklist WHERE id = ? AND task_id = ?", {ctx.param("item"), taskId});
    if (!item) throw Refusal::notFound();
    requireWorksOnIt(ctx, t);
    const QJsonValue done = ctx.body.value("is_done");
    // A missing key, null, 0 or the text "true" is no bool and is refused, not read as false.
    if (!done.isBool()) throw Refusal::field("is_done", "Give true or false.");
    const QString now = isoTime(ctx.now());
    ctx.db.transaction([&] {
        // Unticking clears who and when together with the mark. Ticking an item that is already
        // done puts the latest viewer and time in their place.
        ctx.db.run("UPDATE task_checklist SET is_done = ?, done_by = ?, done_at = ? WHERE id = ?",
                   {done.toBool() ? 1 : 0, done.toBool() ? QVariant(ctx.me().id) : QVariant(),
                    done.toBool() ? QVariant(now) : QVariant(), item->value("id")});
        ctx.db.run("UPDATE tasks SET updated_at = ? WHERE id = ?", {now, taskId});
    });
    task_notices::publish(ctx, t, "task.changed", t.value("status").toString());
    return detailOf(ctx, taskId);
}

HttpReply attach(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    const QSqlRecord &t = found.row;
    const QList<MultipartPart> parts = ctx.parts();
    // A form without is_proof adds a plain attachment. If the field comes twice the last one
    // counts, and a file sent under that name is passed over.
    QString proofText = "false";
    for (const MultipartPart &p : parts)
        if (p.name == "is_proof" && !p.isFile()) proofText = QString::fromUtf8(p.data).trimmed();
    if (proofText != "true" && proofText != "false") throw Refusal::field("is_proof", "Give true or false.");
    const bool proof = proofText == "true";
    // Only proof needs work under way; for a plain file, belonging to the company, as findInOrg
    // checked, is enough.
    if (proof) requireWorksOnIt(ctx, t);
    const MultipartPart file = files::filePart(parts);
    const QString taskId = t.value("id").toString();
    const QString now = isoTime(ctx.now());
    QJsonObject stored;
    const QString attachmentId = newId();
    ctx.db.transaction([&] {
        // Stored first, since the row below needs the file's id. The variable lives outside the
        // block because the reply shows it too.
        stored = files::store(ctx, file, t.value("org_id").toString());
        ctx.db.run("INSERT INTO task_attachments (id, task_id, file_id, is_proof, created_at) VALUES (?, ?, ?, ?, ?)",
                   {attachmentId, taskId, stored.value("id").toString(), proof ? 1 : 0, now});
        ctx.db.run("UPDATE tasks SET updated_at = ? WHERE id = ?", {now, taskId});
    });
    task_notices::publish(ctx, t, "task.changed", t.value("status").toString());
    return jsonReply(QJsonObject{{"id", attachmentId}, {"file", stored}, {"is_proof", proof}, {"created_at", now}},
                     201);
}

HttpReply addComment(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    const QSqlRecord &t = found.row;
    FieldErrors errors;
    // Trimmed before it is measured, so blanks at either end don't count towards the 4000.
    const QString body = textField(ctx.body, "body", errors, true).trimmed();
    if (body.size() > 4000) errors.add("body", "Keep a note to 4000 characters.");
    errors.throwIfAny();
    const QString id = newId();
    const QString now = isoTime(ctx.now());
    task_notices::Told told;
    ctx.db.transaction([&] {
        ctx.db.run("INSERT INTO task_comments (id, task_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)",
                   {id, t.value("id"), ctx.me().id, body, now});
        // Stored with the note, so neither is kept without the other. What was stored leaves the
        // block in told and is announced only after the transaction.
        told = task_notices::store(ctx, t, task_notices::around(ctx, t), "task_comment", "A note on your task", body);
    });
    task_notices::publish(ctx, t, "comment.added", t.value("status").toString());
    task_notices::announce(ctx, told);
    return jsonReply(work::comment(ctx.db, *ctx.db.one("SELECT * FROM task_comments WHERE id = ?", {id})), 201);
}

} // namespace

// The names in braces are the keys the handlers pass to ctx.param, so a name must change in both
// places.
void addTaskWriteRoutes(StandinRouter &router) {
    router.add("PATCH", "/tasks/{task}/", writes::path(editTask));
    router.add("DELETE", "/tasks/{task}/", writes::path(deleteTask));
    router.add("PATCH", "/tasks/{task}/checklist/{item}/", writes::path(tickItem));
    router.add("POST", "/tasks/{task}/attachments/", writes::path(attach));
    router.add("POST", "/tasks/{task}/comments/", writes::path(addComment));
}
