// Giving a new task: into a step of a project, or as general work into the company's
// general project. Fields, rights and state are checked before anything is written.
#include "task_notices.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTime>

namespace {

// "none" is also what a body without a priority gets; the error message calls it normal.
const QStringList newTaskPriorities{"none", "high", "critical"};

// Looks for a single membership row. readBody calls it for the assignee and for each co-worker, so
// every person named costs one query.
bool isMemberOf(RequestContext &ctx, const QString &orgId, const QString &userId) {
    return ctx.db.one("SELECT 1 FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, userId}).has_value();
}

// Filled by readBody and fit for createTask only after errors.throwIfAny() has passed. dueDate and
// dueTime stay null when not given, and are then stored as NULL.
struct NewTask {
    QString title, description, assignee, priority;
    QStringList coWorkers, checklist;
    QVariant dueDate, dueTime;
};

// Reads and checks the fields every new task has; collects what is wrong.
NewTask readBody(RequestContext &ctx, const QString &orgId, FieldErrors &errors) {
    NewTask t;
    const QJsonObject &b = ctx.body;
    t.title = textField(b, "title", errors, true).trimmed();
    // Counted after trimming, so blanks around the title do not use up the limit; 200 characters
    // pass and 201 do not.
    if (t.title.size() > 200) errors.add("title", "Keep it to 200 characters.");
    t.description = textField(b, "description", errors).trimmed();
    t.assignee = textField(b, "assignee_id", errors, true);
    if (!t.assignee.isEmpty() && !isMemberOf(ctx, orgId, t.assignee))
        errors.add("assignee_id", "Choose someone in the company.");
    const QJsonValue co = b.value("co_worker_ids");
    // Absent and null both mean no co-workers: toArray() then gives an empty array and the loop
    // below does not run.
    if (!co.isUndefined() && !co.isNull() && !co.isArray()) {
        errors.add("co_worker_ids", "Give a list of people.");
    } else {
        for (const QJsonValue &v : co.toArray()) {
            const QString id = v.toString();
            // The type is tested as well, because toString() turns a number into an empty string.
            // The first bad entry ends the loop, so the list gets one message and not one per
            // entry.
            if (!v.isString() || !isMemberOf(ctx, orgId, id)) {
                errors.add("co_worker_ids", "Choose people in the company.");
                break;
            }
            // The assignee may not be a co-worker as well: with assignee "a", the list ["b", "a"]
            // stops at its second entry. So each person gets at most one task_co_workers row, and
            // none for the assignee.
            if (id == t.assignee || t.coWorkers.contains(id)) {
                errors.add("co_worker_ids", "Pick each person once.");
                break;
            }
            t.coWorkers << id;
        }
    }
    t.priority = b.contains("priority") ? textField(b, "priority", errors) : QString("none");
    if (!newTaskPriorities.contains(t.priority)) errors.add("priority", "Choose normal, high or critical.");
    const QJsonValue due = b.value("due_date");
    if (!due.isUndefined() && !due.isNull()) {
        // Anything but a string becomes an invalid date and meets the same error as a day that
        // does not exist, such as 30 February.
        const QDate day = due.isString() ? QDate::fromString(due.toString(), Qt::ISODate) : QDate();
        if (!day.isValid())
            errors.add("due_date", "Give a day as YYYY-MM-DD.");
        else
            t.dueDate = day.toString(Qt::ISODate);
    }
    // Read after due_date, because a time is only accepted with a day. A refused day leaves
    // t.dueDate null too, so the time is then reported along with it.
    const QJsonValue time = b.value("due_time");
    if (!time.isUndefined() && !time.isNull()) {
        // Both digits of the hour are needed: "09:30" passes, "9:30" and "24:00" do not. Being
        // static, the pattern is built once and not per request.
        static const QRegularExpression hhmm("^([01][0-9]|2[0-3]):[0-5][0-9]$");
        if (!time.isString() || !hhmm.match(time.toString()).hasMatch())
            errors.add("due_time", "Give a time as HH:MM.");
        else if (t.dueDate.isNull())
            errors.add("due_time", "A time needs a day.");
        else
            t.dueTime = time.toString();
    }
    const QJsonValue list = b.value("checklist");
    if (!list.isUndefined() && !list.isNull()) {
        // For a value that is no list, toArray() is empty, so the loop adds nothing to this error.
        if (!list.isArray()) errors.add("checklist", "Give a list of items.");
        for (const QJsonValue &v : list.toArray()) {
            const QString text = v.toString().trimmed();
            if (!v.isString() || text.isEmpty()) {
                errors.add("checklist", "Every item needs a text.");
                break;
            }
            t.checklist << text;
        }
    }
    return t;
}

// Both handlers end here, and both must have thrown their field errors first, since nothing is
// checked again. A general task comes with a null stepId, a project task with a null quotationId.
HttpReply createTask(RequestContext &ctx, const QSqlRecord &project, const QVariant &stepId,
                     const QVariant &quotationId, const NewTask &t) {
    const QString orgId = project.value("org_id").toString();
    const QString id = newId();
    const QString now = isoTime(ctx.now());
    // Declared outside the transaction so that the people stored inside it can be announced after
    // it.
    task_notices::Told told;
    ctx.db.transaction([&] {
        // Tasks are numbered per company, not per project: after 41 comes 42, and a company's
        // first task gets 1. The number is read in the transaction that uses it.
        const int number =
            ctx.db.scalar("SELECT COALESCE(MAX(number), 0) + 1 FROM tasks WHERE org_id = ?", {orgId}).toInt();
        ctx.db.run(
            "INSERT INTO tasks (id, org_id, project_id, step_id, quotation_id, number, title, description, status,"
            " priority, assignee_id, created_by, needs_approval, due_date, due_time, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'todo', ?, ?, ?, 1, ?, ?, ?, ?)",
            {id, orgId, project.value("id"), stepId, quotationId, number, t.title, t.description, t.priority,
             t.assignee, ctx.me().id, t.dueDate, t.dueTime, now, now});
        for (const QString &person : t.coWorkers)
            ctx.db.run("INSERT INTO task_co_workers (task_id, user_id) VALUES (?, ?)", {id, person});
        // Positions start at 0 and keep the order of the list in the request.
        for (int i = 0; i < t.checklist.size(); ++i)
            ctx.db.run("INSERT INTO task_checklist (id, task_id, position, text) VALUES (?, ?, ?, ?)",
                       {newId(), id, i, t.checklist.at(i)});
        // The history starts with this line; there was no earlier status, so from_status is NULL.
        ctx.db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
                   " VALUES (?, ?, 'created', ?, NULL, 'todo', '', ?)",
                   {newId(), id, ctx.me().id, now});
        // store() takes the company and the task id from a record, so the new row is read back
        // first.
        const QSqlRecord row = *ctx.db.one("SELECT * FROM tasks WHERE id = ?", {id});
        // store() leaves out the caller, so people who give themselves a task get no notice of it.
        told = task_notices::store(ctx, row, QStringList{t.assignee} + t.coWorkers, "task_assigned",
                                   "A new task for you", t.title);
    });
    const QSqlRecord row = *ctx.db.one("SELECT * FROM tasks WHERE id = ?", {id});
    // The new task's own topic has no listener yet; the project and company lists do.
    const QVariantMap data{{"task_id", id}, {"project_id", project.value("id")}, {"org_id", orgId}, {"status", "todo"}};
    // Sent only after the transaction, so that a client which reloads on this event finds the
    // task.
    ctx.live().publish("project:" + project.value("id").toString(), "task.changed", data);
    ctx.live().publish("org:" + orgId, "task.changed", data);
    task_notices::announce(ctx, told);
    return jsonReply(work::taskDetail(ctx.db, row, ctx.me().id, work::today(ctx, orgId)), 201);
}

// Membership is the one right asked for here; the task goes into the company's general project
// without a step.
HttpReply generalTask(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    FieldErrors errors;
    const NewTask t = readBody(ctx, orgId, errors);
    QVariant quotation;
    const QJsonValue q = ctx.body.value("quotation_id");
    if (!q.isUndefined() && !q.isNull()) {
        // The quotation has to belong to this company; one of another company gets the same
        // message as an unknown id.
        if (!q.isString() || !ctx.db.one("SELECT 1 FROM quotations WHERE id = ? AND org_id = ?", {q.toString(), orgId}))
            errors.add("quotation_id", "Choose a quotation of this company.");
        else
            quotation = q.toString();
    }
    errors.throwIfAny();
    QSqlRecord project;
    // Runs after the errors are thrown, so a refused body never gets this far. It has a
    // transaction of its own, so whatever it writes stays even if createTask fails afterwards.
    ctx.db.transaction([&] { project = work::generalProject(ctx.db, orgId, isoTime(ctx.now())); });
    return createTask(ctx, project, QVariant(), quotation, t);
}

HttpReply projectTask(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    // A reference into `found`, which therefore has to live until createTask returns.
    const QSqlRecord &project = found.row;
    const QString orgId = project.value("org_id").toString();
    FieldErrors errors;
    const NewTask t = readBody(ctx, orgId, errors);
    // Collected like a field error, so a closed project is reported together with the wrong
    // fields.
    if (project.value("status").toString() != "active") errors.add("project", "This project is closed.");
    const QString stepId = textField(ctx.body, "step_id", errors, true);
    // The project is part of the lookup, so a step of another project is refused even though its
    // id exists.
    if (!stepId.isEmpty() &&
        !ctx.db.one("SELECT 1 FROM plan_steps WHERE id = ? AND project_id = ?", {stepId, project.value("id")}))
        errors.add("step_id", "Choose a step of this project.");
    errors.throwIfAny();
    return createTask(ctx, project, stepId, QVariant(), t);
}

} // namespace

void addTaskCreateRoutes(StandinRouter &router) {
    router.add("POST", "/orgs/{org}/tasks/", writes::path(generalTask));
    router.add("POST", "/projects/{project}/tasks/", writes::path(projectTask));
}
