// The owner's changes to a project: its name and client, holding and continuing
// it, its people, and opening it again after it was closed. Each checks rights,
// state and fields inside the transaction that writes, records its plan event
// and publishes project.changed.
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QJsonArray>

namespace {

const QString checkerNote = "The checker cannot be the manager or a helper of the same project.";

// For a project whose state rules the change out; a bad value goes into FieldErrors instead. The
// caller throws what this returns.
Refusal conflict(const QString &message) { return Refusal{409, "conflict", message, {}}; }

// An empty id is no member and costs no query, so an emptied manager_id is refused by the same
// test as a stranger's id.
bool isMember(Database &db, const QString &orgId, const QString &userId) {
    return !userId.isEmpty() &&
           db.scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, userId}).toInt() > 0;
}

// These events concern the whole project, hence the NULL step_id and empty step_name. Call it
// inside the transaction of the change, so that neither is stored without the other.
void addPlanEvent(RequestContext &ctx, const QString &projectId, const QString &type, const QString &note) {
    ctx.db.run("INSERT INTO plan_events (id, project_id, step_id, step_name, type, actor_id, note, created_at)"
               " VALUES (?, ?, NULL, '', ?, ?, ?, ?)",
               {newId(), projectId, type, ctx.me().id, note, isoTime(ctx.now())});
}

// Call it after the transaction: a client that reads the project again on this message must find
// the new row. It goes to those following the project and to those following the company.
void announce(RequestContext &ctx, const QString &projectId, const QString &orgId) {
    const QVariantMap data{{"project_id", projectId}, {"org_id", orgId}};
    ctx.live().publish("project:" + projectId, "project.changed", data);
    ctx.live().publish("org:" + orgId, "project.changed", data);
}

// A project of the user's company that the user owns; the row as it is now.
QSqlRecord ownedProject(RequestContext &ctx, const QString &id) {
    const auto found = work::findInOrg(ctx, "projects", id);
    // The projects table also holds the company's general project, which has another kind; it is
    // answered as not found and cannot be changed here.
    if (found.row.value("kind").toString() != "project") throw Refusal::notFound();
    rights::require("org", "*", found.role, "change_projects");
    return found.row;
}

// The helper ids of a body: a list of texts, each once, in the order given.
QStringList helperIds(const QJsonObject &body, FieldErrors &errors) {
    // A missing key is not an array either, so changeProject calls this only when helper_ids was
    // sent.
    const QJsonValue v = body.value("helper_ids");
    if (!v.isArray()) {
        errors.add("helper_ids", "Must be a list.");
        return {};
    }
    QStringList out;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString()) {
            errors.add("helper_ids", "Must be a list of ids.");
            return {};
        }
        // Sent a, b, a gives a, b. Each entry becomes one project_helpers row, so a repeat would
        // write the same pair twice.
        if (!out.contains(item.toString())) out.append(item.toString());
    }
    return out;
}

// Only the keys sent are changed. Faults gather in errors and new values in sets, and nothing is
// written before throwIfAny, so one reply can name several bad fields and a refused request
// changes nothing.
HttpReply changeProject(RequestContext &ctx) {
    const QString id = ctx.param("project");
    QSqlRecord project;
    ctx.db.transaction([&] {
        // Read inside the transaction, so the state and rights judged below belong to the row that
        // is then written.
        const QSqlRecord p = ownedProject(ctx, id);
        const QString orgId = p.value("org_id").toString();
        const QString status = p.value("status").toString();
        if (status == "closed") throw conflict("This project is closed. Open it again to change it.");

        const QJsonObject &body = ctx.body;
        FieldErrors errors;
        Database::ColumnValues sets;
        if (body.contains("name") || body.contains("client"))
            work::requireAction(ctx.db, "project", p, ctx.me().id, "rename");
        if (body.contains("name")) {
            const QString name = textField(body, "name", errors).trimmed();
            // Empty after trimming is an error only when textField has not already reported one,
            // which keeps it to one message for the field.
            if (!errors.fields().contains("name") && name.isEmpty())
                errors.add("name", "Give the project a name.");
            else if (!name.isEmpty())
                sets.append({"name", name});
        }
        // Unlike the name, the client may be emptied.
        if (body.contains("client")) {
            const QString client = textField(body, "client", errors).trimmed();
            if (!errors.fields().contains("client")) sets.append({"client", client});
        }
        if (body.contains("status")) {
            const QString wanted = textField(body, "status", errors);
            // Any other status, "closed" included, leaves action null and is refused below;
            // closing does not go through this route.
            const char *action = wanted == "on_hold" ? "hold" : wanted == "active" ? "continue" : nullptr;
            if (!errors.fields().contains("status")) {
                if (!action)
                    errors.add("status", "A project can only be put on hold or continued.");
                else if (!work::actions(ctx.db, "project", p, ctx.me().id).contains(action))
                    errors.add("status", wanted == "on_hold" ? "The project is on hold already."
                                                             : "The project is running already.");
                else
                    sets.append({"status", wanted});
            }
        }

        // The rules tie the three roles together, so one key sent makes all of them be checked
        // again, with stored values standing in for those not sent. Sending only a manager_id that
        // names a stored helper is thus refused, under helper_ids.
        const bool people = body.contains("manager_id") || body.contains("checker_id") || body.contains("helper_ids");
        QStringList helpers;
        if (people) {
            work::requireAction(ctx.db, "project", p, ctx.me().id, "change_people");
            const QString manager =
                body.contains("manager_id") ? textField(body, "manager_id", errors) : p.value("manager_id").toString();
            const QString checker =
                body.contains("checker_id") ? textField(body, "checker_id", errors) : p.value("checker_id").toString();
            if (body.contains("helper_ids"))
                helpers = helperIds(body, errors);
            else
                for (const QSqlRecord &h : ctx.db.all("SELECT user_id FROM project_helpers WHERE project_id = ?", {id}))
                    helpers.append(h.value("user_id").toString());
            if (!errors.fields().contains("manager_id") && !isMember(ctx.db, orgId, manager))
                errors.add("manager_id", "Choose a member of the company.");
            // A project may go without a checker, so an empty one passes and is stored as NULL
            // further down.
            if (!errors.fields().contains("checker_id") && !checker.isEmpty()) {
                if (!isMember(ctx.db, orgId, checker))
                    errors.add("checker_id", "Choose a member of the company.");
                else if (checker == manager || helpers.contains(checker))
                    errors.add("checker_id", checkerNote);
            }
            if (!errors.fields().contains("helper_ids")) {
                if (helpers.isEmpty())
                    errors.add("helper_ids", "Choose at least one helper.");
                else if (helpers.contains(manager))
                    errors.add("helper_ids", "The manager cannot also be a helper.");
                else
                    for (const QString &h : helpers)
                        if (!isMember(ctx.db, orgId, h)) {
                            errors.add("helper_ids", "Choose members of the company.");
                            break;
                        }
            }
            sets.append({"manager_id", manager});
            sets.append({"checker_id", checker.isEmpty() ? QVariant() : QVariant(checker)});
        }
        // The last way out before writing; the values put into sets may still be faulty until
        // here.
        errors.throwIfAny();

        // updated_at comes first, so the update has a column to set even when sets is empty.
        ctx.db.update("projects", id, Database::ColumnValues{{"updated_at", isoTime(ctx.now())}} + sets);
        if (people) {
            // Replaced as a whole. helpers holds the full list by now, either sent or read from
            // this table above, so a change of manager alone puts the same helpers back.
            ctx.db.run("DELETE FROM project_helpers WHERE project_id = ?", {id});
            for (const QString &h : helpers)
                ctx.db.run("INSERT INTO project_helpers (project_id, user_id) VALUES (?, ?)", {id, h});
            addPlanEvent(ctx, id, "people", {});
        }
        // Read again for the reply, so that it shows the stored values. The row is sure to be
        // there, as it was found in this same transaction.
        project = *ctx.db.one("SELECT * FROM projects WHERE id = ?", {id});
    });
    announce(ctx, id, project.value("org_id").toString());
    return jsonReply(work::project(ctx.db, project, ctx.me().id));
}

HttpReply reopenProject(RequestContext &ctx) {
    const QString id = ctx.param("project");
    QSqlRecord project;
    ctx.db.transaction([&] {
        const QSqlRecord p = ownedProject(ctx, id);
        // Tested before the action, so an open project gets this plain message instead of the
        // refusal of requireAction.
        if (p.value("status").toString() != "closed") throw conflict("This project is not closed.");
        work::requireAction(ctx.db, "project", p, ctx.me().id, "reopen");
        FieldErrors errors;
        const QString reason = textField(ctx.body, "reason", errors, true).trimmed();
        errors.throwIfAny();
        const QString now = isoTime(ctx.now());
        // closed_at is cleared with the status, so an active project does not carry a closing
        // time.
        ctx.db.run("UPDATE projects SET status = 'active', closed_at = NULL, updated_at = ? WHERE id = ?", {now, id});
        // The last step is what closed it; it is at work again.
        ctx.db.run("UPDATE plan_steps SET state = 'in_progress', finished_at = NULL"
                   " WHERE project_id = ? AND kind = 'close' AND state = 'finished'",
                   {id});
        // The reason is kept only as this event's note; the project row has no trace of it.
        addPlanEvent(ctx, id, "reopened", reason);
        project = *ctx.db.one("SELECT * FROM projects WHERE id = ?", {id});
    });
    announce(ctx, id, project.value("org_id").toString());
    return jsonReply(work::project(ctx.db, project, ctx.me().id));
}

} // namespace

void addProjectChangeRoutes(StandinRouter &router) {
    router.add("PATCH", "/projects/{project}/", writes::path(changeProject));
    router.add("POST", "/projects/{project}/reopen/", writes::path(reopenProject));
}
