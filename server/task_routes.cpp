// Tasks: one task with its notes and history, the task lists, the home dashboard's
// groups, and the actions that move a task along.
#include "task_notices.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QJsonArray>
#include <optional>

namespace {

// The statuses that count as open, with brackets so the text can follow IN. Done and cancelled
// tasks are left out.
const char *openStatuses = "('todo', 'in_progress', 'submitted', 'on_hold')";

// A piece of SQL with the values of its "?", kept together so they cannot drift apart.
struct Clause {
    // Fragments name the tasks table as t, so the query they are put into has to use that alias.
    QString sql;
    QVariantList values;
};

// Joins text and values in the same order, so the n-th "?" still meets the n-th value. The left
// side is a copy and the caller's clause stays as it was.
Clause operator+(Clause a, const Clause &b) {
    a.sql += b.sql;
    a.values += b.values;
    return a;
}

// Only for text without a "?"; one in here would have no value and shift all the values after it.
Clause plain(const QString &sql) { return {sql, {}}; }

// The user's part in a task.
Clause mine(const QString &me) {
    // The brackets hold the OR together, since callers put AND on either side. The same id fills
    // both places: assignee and co-worker.
    return {"(t.assignee_id = ? OR EXISTS (SELECT 1 FROM task_co_workers c WHERE c.task_id = t.id AND c.user_id = ?))",
            {me, me}};
}

Clause approver(const QString &me) {
    // The assignee does not approve their own work, even as its giver, checker or manager. IS NOT
    // also holds for a task without an assignee, where <> would give NULL and drop the row.
    return {"(t.assignee_id IS NOT ? AND (t.created_by = ? OR EXISTS (SELECT 1 FROM projects p"
            " WHERE p.id = t.project_id AND (p.checker_id = ? OR p.manager_id = ?))))",
            {me, me, me, me}};
}

// The home dashboard's groups, as fixed conditions; none for an unknown group.
std::optional<Clause> bucketClause(const QString &bucket, const QString &me) {
    if (bucket == "todo") return plain("t.status = 'todo' AND t.is_declined = 0 AND ") + mine(me);
    if (bucket == "in_progress") return plain("t.status = 'in_progress' AND ") + mine(me);
    if (bucket == "on_hold") return plain("t.status = 'on_hold' AND ") + mine(me);
    // The same status as in the next group, seen from the other side: here the caller did the
    // work, there the caller has to check it.
    if (bucket == "waiting_approval") return plain("t.status = 'submitted' AND ") + mine(me);
    if (bucket == "to_approve") return plain("t.status = 'submitted' AND t.needs_approval = 1 AND ") + approver(me);
    if (bucket == "assigned_by_me")
        return Clause{"t.created_by = ? AND t.assignee_id IS NOT ? AND t.status IN " + QString(openStatuses), {me, me}};
    // The tasks the caller gave that someone declined; never the caller's own declines.
    if (bucket == "declined")
        return Clause{"t.status = 'todo' AND t.is_declined = 1 AND t.created_by = ? AND t.assignee_id IS NOT ?",
                      {me, me}};
    // myTasks turns this into an error for the caller. myWork does not test for it, so each name
    // in its list needs a branch above.
    return std::nullopt;
}

QJsonArray cards(RequestContext &ctx, const QList<QSqlRecord> &rows) {
    QJsonArray out;
    QHash<QString, QString> todayOf; // per company: the list may span several
    for (const QSqlRecord &t : rows) {
        const QString orgId = t.value("org_id").toString();
        auto today = todayOf.constFind(orgId);
        // Each company's day is worked out once: thirty tasks of two companies need two calls.
        if (today == todayOf.constEnd()) today = todayOf.insert(orgId, work::today(ctx, orgId));
        out.append(work::taskCard(ctx.db, t, ctx.me().id, *today));
    }
    return out;
}

// IS NULL gives 0 or 1, so tasks with a day come first, the earliest on top, and those without one
// last. Equal days go by creation time. The text starts with a blank because it is added straight
// after a condition.
const char *taskOrder = " ORDER BY t.due_date IS NULL, t.due_date, t.created_at";

// Filters shared by the project and company lists: state=open, status, step, quotation.
void addFilters(const HttpRequest &request, QString &sql, QVariantList &values) {
    // Any other value of state is ignored. Filters add up, so state=open with status=done finds
    // nothing.
    if (request.queryValue("state") == "open") sql += " AND t.status IN " + QString(openStatuses);
    // Only the column names of this fixed list go into the SQL text; what the request sends is
    // bound as a value. Both grow in the same step, which keeps their order equal.
    for (const auto &[key, column] :
         {std::pair{"status", "t.status"}, std::pair{"step", "t.step_id"}, std::pair{"quotation", "t.quotation_id"},
          std::pair{"assignee", "t.assignee_id"}}) {
        const QString v = request.queryValue(key);
        if (!v.isEmpty()) {
            sql += QString(" AND %1 = ?").arg(QLatin1String(column));
            values.append(v);
        }
    }
}

HttpReply projectTasks(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    QString sql = "SELECT t.* FROM tasks t WHERE t.project_id = ?";
    // The project's id comes first because its "?" stands before those addFilters adds.
    QVariantList values{found.row.value("id")};
    addFilters(ctx.request, sql, values);
    return pagedReply(ctx.request, cards(ctx, ctx.db.all(sql + taskOrder, values)));
}

HttpReply orgTasks(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    QString sql = "SELECT t.* FROM tasks t WHERE t.org_id = ?";
    QVariantList values{orgId};
    addFilters(ctx.request, sql, values);
    return pagedReply(ctx.request, cards(ctx, ctx.db.all(sql + taskOrder, values)));
}

// The user's tasks in the companies they belong to (one company with org=).
Clause myScope(RequestContext &ctx) {
    // Begins with AND, so it has to follow another condition. Memberships are read with each
    // query, so the tasks of a company the caller has left no longer show.
    Clause scope{" AND t.org_id IN (SELECT org_id FROM memberships WHERE user_id = ?)", {ctx.me().id}};
    const QString org = ctx.request.queryValue("org");
    // Narrows the scope and never widens it: for a company the caller is not in, the list is
    // empty.
    if (!org.isEmpty()) scope = scope + Clause{" AND t.org_id = ?", {org}};
    return scope;
}

HttpReply myTasks(RequestContext &ctx) {
    const QString bucket = ctx.request.queryValue("bucket");
    const QString me = ctx.me().id;
    // Without a group the list holds all open tasks the caller works on, as assignee or co-worker.
    const std::optional<Clause> cond = bucket.isEmpty()
                                           ? plain("t.status IN " + QString(openStatuses) + " AND ") + mine(me)
                                           : bucketClause(bucket, me);
    // Has to come before *cond below, which is only valid when there is a clause.
    if (!cond) throw Refusal::field("bucket", "Unknown group.");
    const Clause where = *cond + myScope(ctx);
    return pagedReply(ctx.request,
                      cards(ctx, ctx.db.all("SELECT t.* FROM tasks t WHERE " + where.sql + taskOrder, where.values)));
}

HttpReply myWork(RequestContext &ctx) {
    const QString org = ctx.request.queryValue("org");
    // Unlike myTasks, a company the caller does not belong to is refused here and not shown as
    // empty.
    if (!org.isEmpty()) rights::requireMember(ctx, org);
    const QString me = ctx.me().id;
    QJsonObject out;
    for (const char *bucket :
         {"todo", "in_progress", "on_hold", "waiting_approval", "to_approve", "assigned_by_me", "declined"}) {
        const Clause where = *bucketClause(bucket, me) + myScope(ctx);
        // All rows of the group are read for the count, but cards are built for the first 20 only:
        // 57 tasks give a count of 57 and 20 cards.
        const auto rows = ctx.db.all("SELECT t.* FROM tasks t WHERE " + where.sql + taskOrder, where.values);
        // The dashboard shows the first few of each group; the count is the whole group.
        out.insert(bucket, QJsonObject{{"count", int(rows.size())}, {"tasks", cards(ctx, rows.mid(0, 20))}});
    }
    // Without a company the summary counts by the day it is in UTC.
    const QString today = org.isEmpty() ? ctx.now().date().toString(Qt::ISODate) : work::today(ctx, org);
    // dueCond must hold exactly one "?", which takes today's date between the values of mine() and
    // those of myScope(). Days are stored as YYYY-MM-DD, so comparing them as text sorts them by
    // date. A task without a day is in neither count, and work already handed in is not counted as
    // late.
    auto summary = [&](const QString &dueCond) {
        const Clause where = plain("t.status IN ('todo', 'in_progress', 'on_hold') AND ") + mine(me) +
                             Clause{" AND " + dueCond, {today}} + myScope(ctx);
        return ctx.db.scalar("SELECT COUNT(*) FROM tasks t WHERE " + where.sql, where.values).toInt();
    };
    out.insert("summary",
               QJsonObject{{"overdue", summary("t.due_date < ?")}, {"due_today", summary("t.due_date = ?")}});
    return jsonReply(out);
}

HttpReply getTask(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    // The path names no company, so the day is worked out for the company in the task's own row.
    return jsonReply(
        work::taskDetail(ctx.db, found.row, ctx.me().id, work::today(ctx, found.row.value("org_id").toString())));
}

HttpReply taskComments(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    QJsonArray out;
    for (const QSqlRecord &c :
         ctx.db.all("SELECT * FROM task_comments WHERE task_id = ? ORDER BY created_at", {found.row.value("id")}))
        out.append(work::comment(ctx.db, c));
    return pagedReply(ctx.request, out);
}

HttpReply taskEvents(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    QJsonArray out;
    for (const QSqlRecord &e :
         ctx.db.all("SELECT * FROM task_events WHERE task_id = ? ORDER BY created_at", {found.row.value("id")}))
        out.append(work::taskEvent(ctx.db, e));
    // The history goes out whole, oldest first, and not through pagedReply as the comments do.
    return jsonReply(out);
}

// ---- actions ----

struct Change {
    QString status; // the new status
    QString event; // the history line's type
    // The columns this action sets besides status and updated_at, which act() adds itself.
    Database::ColumnValues sets;
};

// Works out what an action changes and writes nothing. It relies on act() having checked that the
// action is allowed now, and takes any name it does not know for "reassign", the last case.
Change changeFor(RequestContext &ctx, const QSqlRecord &t, const QString &action, const QString &reason) {
    const QString now = isoTime(ctx.now());
    const QString status = t.value("status").toString();
    // Written to a column, this empties it; reopening uses it to clear the marks of the earlier
    // ending.
    const QVariant null;
    if (action == "start") return {"in_progress", "started", {{"started_at", now}}};
    if (action == "submit") {
        // Work that needs no check is done the moment it is handed in.
        if (t.value("needs_approval").toInt()) return {"submitted", "submitted", {{"submitted_at", now}}};
        return {"done", "completed", {{"submitted_at", now}, {"completed_at", now}}};
    }
    if (action == "approve") return {"done", "approved", {{"approved_by", ctx.me().id}, {"completed_at", now}}};
    // The count goes up with each return and each reopening, so a task sent back twice and then
    // reopened stands at 3 if it began at 0.
    if (action == "return")
        return {"in_progress",
                "returned",
                {{"return_reason", reason}, {"revision_count", t.value("revision_count").toInt() + 1}}};
    if (action == "hold") return {"on_hold", "held", {{"hold_reason", reason}, {"held_at", now}}};
    if (action == "resume")
        return {t.value("started_at").isNull() ? "todo" : "in_progress", "resumed", {{"hold_reason", QString()}}};
    if (action == "decline")
        return {status, "declined", {{"is_declined", 1}, {"decline_reason", reason}, {"declined_at", now}}};
    // The reason is not kept in the task's row; act() writes it to the history line as the note.
    if (action == "cancel") return {"cancelled", "cancelled", {{"cancelled_at", now}}};
    // What is still to do is read where a send-back's reason is: the latest one shows.
    if (action == "reopen")
        return {t.value("started_at").isNull() ? "todo" : "in_progress",
                "reopened",
                {{"completed_at", null},
                 {"cancelled_at", null},
                 {"approved_by", null},
                 {"return_reason", reason},
                 {"revision_count", t.value("revision_count").toInt() + 1}}};
    // reassign: a new person, who has not declined it (yet)
    return {status, "reassigned", {{"assignee_id", ctx.body.value("assignee_id").toString()}, {"is_declined", 0}}};
}

// The one path for all ten actions: find the task, check the action, check the fields, then store
// the change with its history line and notifications, and tell people last.
HttpReply act(RequestContext &ctx, const QString &action) {
    const auto found = work::findInOrg(ctx, "tasks", ctx.param("task"));
    // This record keeps the values from before the update. The history line and the notifications
    // below depend on that.
    const QSqlRecord &t = found.row;
    const QString taskId = t.value("id").toString();
    const QString orgId = t.value("org_id").toString();
    const QString projectId = t.value("project_id").toString();
    // Checked before the body is read, so a caller who may not do this gets that answer and not a
    // list of field errors.
    work::requireAction(ctx.db, "task", t, ctx.me().id, action);

    FieldErrors errors;
    // For the other actions a reason may be given but need not be; with approve, for example, it
    // still ends up in the history.
    const bool needsReason = QStringList{"hold", "decline", "cancel", "reopen", "return"}.contains(action);
    const QString reason = textField(ctx.body, "reason", errors, needsReason).trimmed();
    QString note = reason;
    if (action == "reassign") {
        const QString assignee = textField(ctx.body, "assignee_id", errors, true);
        // Without a usable id there is nothing to look up, and the error already collected is
        // enough.
        if (errors.isEmpty()) {
            if (ctx.db.scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, assignee})
                    .toInt() == 0)
                errors.add("assignee_id", "This person is not in the company.");
            else
                note = ctx.db.scalar("SELECT first_name || ' ' || last_name FROM users WHERE id = ?", {assignee})
                           .toString()
                           .trimmed();
        }
    }
    // The last point at which a request is refused for its fields; nothing has been written so
    // far.
    errors.throwIfAny();

    const Change change = changeFor(ctx, t, action, reason);
    const QString now = isoTime(ctx.now());
    task_notices::Told told;
    ctx.db.transaction([&] {
        // changeFor never names status or updated_at among its own columns, so no column is set
        // twice here.
        ctx.db.update("tasks", taskId,
                      Database::ColumnValues{{"status", change.status}, {"updated_at", now}} + change.sets);
        // The new assignee is responsible for it, no longer one of its co-workers.
        if (action == "reassign")
            ctx.db.run("DELETE FROM task_co_workers WHERE task_id = ? AND user_id = ?",
                       {taskId, ctx.body.value("assignee_id").toString()});
        // The old status comes from the record read at the start. For decline and reassign both
        // statuses are equal, and the type tells what happened.
        ctx.db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {newId(), taskId, change.event, ctx.me().id, t.value("status"), change.status, note, now});
        // Stored in the same transaction, so a notification cannot remain for a change that was
        // rolled back. The new assignee matters only for "reassign".
        told = task_notices::storeAfterAction(ctx, t, action, change.status, ctx.body.value("assignee_id").toString());
    });
    // Both calls come after the transaction, so clients that reload on the event read the changed
    // task.
    task_notices::publish(ctx, t, "task.changed", change.status);
    task_notices::announce(ctx, told);
    // `t` still holds the old values, so the reply needs the row read again.
    const auto row = ctx.db.one("SELECT * FROM tasks WHERE id = ?", {taskId});
    return jsonReply(work::taskDetail(ctx.db, *row, ctx.me().id, work::today(ctx, orgId)));
}

} // namespace

void addTaskRoutes(StandinRouter &router) {
    router.add("GET", "/tasks/{task}/", getTask);
    router.add("GET", "/tasks/{task}/comments/", taskComments);
    router.add("GET", "/tasks/{task}/events/", taskEvents);
    router.add("GET", "/projects/{project}/tasks/", projectTasks);
    router.add("GET", "/orgs/{org}/tasks/", orgTasks);
    router.add("GET", "/me/tasks/", myTasks);
    router.add("GET", "/me/work/", myWork);
    // Each name becomes a path and is handed to act() unchanged. changeFor needs a branch for each
    // of them except "reassign", since a name without one would be handled as that. The lambda
    // keeps its own copy of the name, because it runs long after this loop.
    for (const char *action :
         {"start", "submit", "approve", "return", "hold", "resume", "decline", "cancel", "reopen", "reassign"})
        router.add("POST", QString("/tasks/{task}/%1/").arg(QLatin1String(action)),
                   writes::path([a = QString(action)](RequestContext &ctx) { return act(ctx, a); }));
}

// Who may watch a project's or a task's live topic: the members of its company.
void addWorkTopicRules(StandinServer &server) {
    // An unknown project and a user outside its company both count 0, so the answer is no in
    // either case.
    server.addTopicRule("project", [](Database &db, const QString &userId, const QString &id) {
        return db.scalar("SELECT COUNT(*) FROM projects p JOIN memberships m ON m.org_id = p.org_id"
                         " WHERE p.id = ? AND m.user_id = ?",
                         {id, userId})
                   .toInt() > 0;
    });
    // The task's own org_id is used, so the rule does not go through the project.
    server.addTopicRule("task", [](Database &db, const QString &userId, const QString &id) {
        return db.scalar("SELECT COUNT(*) FROM tasks t JOIN memberships m ON m.org_id = t.org_id"
                         " WHERE t.id = ? AND m.user_id = ?",
                         {id, userId})
                   .toInt() > 0;
    });
}
