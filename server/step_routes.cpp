// Writes on a project's plan: working a step through hand-in, check and stepFinish,
// leaving steps out and bringing them back, adding, renaming and removing steps,
// and files on a step. Each reads the step again inside its transaction, checks the
// viewer's actions there (403 when the viewer may never do it, 409 when the step
// moved on), records its plan event, stores its notifications before announcing
// them and publishes project.changed.
#include "files.h"
#include "live_hub.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <functional>
#include <QDate>

namespace {

// Refusal for a step that cannot be changed as things stand. stepFinish throws it with the texts
// of the blockers, before its first write.
Refusal stepConflict(const QString &message) { return Refusal{409, "conflict", message, {}}; }

// Both rows are copies taken when they were read. In changeStep that is before the change, so a
// later UPDATE does not show in them: events and notices built from them carry the old name, and
// openNextStep uses the position as read.
struct StepAt {
    QSqlRecord step;
    QSqlRecord project;
};

// The step with its project, for a member of the project's company; 404 otherwise.
StepAt findStep(RequestContext &ctx, const QString &stepId) {
    const auto s = ctx.db.one("SELECT * FROM plan_steps WHERE id = ?", {stepId});
    if (!s) throw Refusal::notFound();
    // The company is known only through the project, so the project has to be loaded before
    // membership can be checked.
    const auto p = ctx.db.one("SELECT * FROM projects WHERE id = ?", {s->value("project_id")});
    if (!p) throw Refusal::notFound();
    rights::requireMember(ctx, p->value("org_id").toString());
    return {*s, *p};
}

// The step's name is copied into the event, so the event still reads well once the step is renamed
// or its row deleted. A non-empty stepName replaces the name from the row; renameStep needs that
// because its row still holds the old one. With withActor false the actor is stored as NULL, which
// marks a change the server made itself.
void addStepEvent(RequestContext &ctx, const QSqlRecord &step, const QString &type, const QString &note = {},
                  bool withActor = true, const QString &stepName = {}) {
    ctx.db.run("INSERT INTO plan_events (id, project_id, step_id, step_name, type, actor_id, note, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), step.value("project_id"), step.value("id"),
                stepName.isEmpty() ? step.value("name").toString() : stepName, type,
                withActor ? QVariant(ctx.me().id) : QVariant(), note, isoTime(ctx.now())});
}

// Stores one notification about a step; gives the user to announce it to, or
// nothing when it goes to nobody (or to the actor).
QString storeStepNotice(RequestContext &ctx, const StepAt &at, const QString &userId, const QString &type,
                        const QString &title) {
    // The empty return travels through changeStep to announceStep, which then skips the live
    // message. A notification.new therefore goes out only when a notification row was stored.
    if (userId.isEmpty() || userId == ctx.me().id) return {};
    ctx.db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id,"
               " is_read, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'step', ?, 0, ?)",
               {newId(), userId, at.project.value("org_id"), type, title,
                at.project.value("name").toString() + ": " + at.step.value("name").toString(), ctx.me().id,
                at.step.value("id"), isoTime(ctx.now())});
    return userId;
}

void announceStep(RequestContext &ctx, const StepAt &at, const QString &toldUser = {}) {
    const QString projectId = at.project.value("id").toString();
    const QString orgId = at.project.value("org_id").toString();
    const QVariantMap data{{"project_id", projectId}, {"org_id", orgId}};
    ctx.live().publish("project:" + projectId, "project.changed", data);
    ctx.live().publish("org:" + orgId, "project.changed", data);
    if (!toldUser.isEmpty())
        ctx.live().publishToUser(toldUser, "notification.new",
                                 {{"org_id", orgId}, {"target_type", "step"}, {"target_id", at.step.value("id")}});
}

// After a step is done: the next counted step that has not started opens.
void openNextStep(RequestContext &ctx, const QSqlRecord &done) {
    // The state is tested after the row is picked, on purpose. With step 2 done, step 3 left out
    // and step 4 not started, step 4 opens. If step 4 is already in progress, nothing opens;
    // putting not_started into the query would skip past it and open step 5.
    const auto next =
        ctx.db.one("SELECT * FROM plan_steps WHERE project_id = ? AND position > ? AND state <> 'left_out'"
                   " ORDER BY position LIMIT 1",
                   {done.value("project_id"), done.value("position")});
    if (!next || next->value("state").toString() != "not_started") return;
    ctx.db.run("UPDATE plan_steps SET state = 'in_progress', opened_at = ? WHERE id = ?",
               {isoTime(ctx.now()), next->value("id")});
    // Nobody asked for this opening directly, so the event names no actor.
    addStepEvent(ctx, *next, "opened", {}, false);
}

void touchStepProject(RequestContext &ctx, const QVariant &projectId) {
    ctx.db.run("UPDATE projects SET updated_at = ? WHERE id = ?", {isoTime(ctx.now()), projectId});
}

// Reads the row afresh, because the copy in StepAt predates the change. The result is dereferenced
// without a test, so the step must still exist; removeStep answers 204 instead.
HttpReply stepReply(RequestContext &ctx, const QString &stepId, int status = 200) {
    return jsonReply(
        work::planStep(ctx.db, *ctx.db.one("SELECT * FROM plan_steps WHERE id = ?", {stepId}), ctx.me().id), status);
}

// One write to a step: found, checked against the action and changed in one
// transaction, the project touched, then announced. `change` returns whom it
// notified (empty for nobody).
void changeStep(RequestContext &ctx, const QString &id, const QString &action,
                const std::function<QString(const StepAt &)> &change) {
    // Declared outside the lambda because the announcement needs both after the transaction has
    // ended.
    StepAt at;
    QString told;
    ctx.db.transaction([&] {
        at = findStep(ctx, id);
        // The callbacks update by id alone, with no condition on the current state. This check,
        // made on the row just read in the same transaction, is what keeps an action off a step
        // that is not ready for it, so it must come before change().
        work::requireAction(ctx.db, "step", at.step, ctx.me().id, action);
        told = change(at);
        touchStepProject(ctx, at.project.value("id"));
    });
    announceStep(ctx, at, told);
}

// A body without a note stores an empty one, replacing whatever note the step had. Field errors
// are thrown before the transaction, so a malformed note is refused before the step is even looked
// up.
HttpReply stepHandIn(RequestContext &ctx) {
    const QString id = ctx.param("step");
    FieldErrors errors;
    const QString note = ctx.body.contains("note") ? textField(ctx.body, "note", errors).trimmed() : QString();
    errors.throwIfAny();
    changeStep(ctx, id, "hand_in", [&](const StepAt &at) {
        // Clearing checked_at and checked_by leaves a waiting step without a check result until
        // stepApprove writes one. handed_in_by is read again by stepSendBack to decide whom to
        // notify.
        ctx.db.run("UPDATE plan_steps SET state = 'waiting_check', handed_in_at = ?, handed_in_by = ?, note = ?,"
                   " checked_at = NULL, checked_by = NULL WHERE id = ?",
                   {isoTime(ctx.now()), ctx.me().id, note, id});
        addStepEvent(ctx, at.step, "handed_in", note);
        // Without a checker on the project, the first company owner is told. If there is no owner
        // either, value(0) gives an empty id and no notice is stored.
        QString checker = at.project.value("checker_id").toString();
        if (checker.isEmpty()) checker = rights::companyOwners(ctx.db, at.project.value("org_id").toString()).value(0);
        return storeStepNotice(ctx, at, checker, "step_handed_in", "A step waits for your check");
    });
    return stepReply(ctx, id);
}

HttpReply stepApprove(RequestContext &ctx) {
    const QString id = ctx.param("step");
    changeStep(ctx, id, "approve", [&](const StepAt &at) {
        // One timestamp serves both checked_at and finished_at, so the approval and the finish
        // carry the same moment.
        const QString now = isoTime(ctx.now());
        ctx.db.run(
            "UPDATE plan_steps SET state = 'finished', checked_at = ?, checked_by = ?, finished_at = ? WHERE id = ?",
            {now, ctx.me().id, now, id});
        addStepEvent(ctx, at.step, "approved");
        // Runs after the update, inside the same transaction, so the approval and the opening of
        // the next step belong together. Approving notifies nobody, hence the empty return below.
        openNextStep(ctx, at.step);
        return QString();
    });
    return stepReply(ctx, id);
}

HttpReply stepSendBack(RequestContext &ctx) {
    const QString id = ctx.param("step");
    FieldErrors errors;
    const QString reason = textField(ctx.body, "reason", errors).trimmed();
    // The first test avoids a second message when textField has already complained about the
    // field. A reason of spaces only is empty after trimming and is refused too.
    if (!errors.fields().contains("reason") && reason.isEmpty()) errors.add("reason", "Say what needs to change.");
    errors.throwIfAny();
    changeStep(ctx, id, "return", [&](const StepAt &at) {
        ctx.db.run("UPDATE plan_steps SET state = 'in_progress', return_reason = ? WHERE id = ?", {reason, id});
        addStepEvent(ctx, at.step, "sent_back", reason);
        // Goes to whoever handed the step in, taken from the row as it was read. If that is the
        // person sending it back, storeStepNotice stores nothing.
        return storeStepNotice(ctx, at, at.step.value("handed_in_by").toString(), "step_returned",
                               "A step was sent back");
    });
    return stepReply(ctx, id);
}

// The step's kind chooses the course: a client step needs an approval day and a note, a close step
// closes the whole project, and other kinds just finish. The fields are checked inside the
// transaction because the kind and the company's today depend on the rows, so an unknown step or a
// forbidden action is refused before any field error.
HttpReply stepFinish(RequestContext &ctx) {
    const QString id = ctx.param("step");
    changeStep(ctx, id, "finish", [&](const StepAt &at) {
        const QString kind = at.step.value("kind").toString();
        // Stays NULL unless this is a client step. The note likewise keeps its stored value for
        // other kinds, so the shared UPDATE below writes it back unchanged.
        QVariant approvedOn;
        QString note = at.step.value("note").toString();
        if (kind == "client") {
            FieldErrors errors;
            const QString dayText = textField(ctx.body, "client_approved_on", errors, true);
            const QDate day = QDate::fromString(dayText, Qt::ISODate);
            // The day is compared with the company's own today, not the server's date. If that is
            // 2024-05-10, then 2024-05-10 passes and 2024-05-11 is refused; 2024-02-30 does not
            // parse and gets the format message.
            if (!errors.fields().contains("client_approved_on")) {
                if (!day.isValid())
                    errors.add("client_approved_on", "Give a day as YYYY-MM-DD.");
                else if (day > fields::companyToday(ctx.db, at.project.value("org_id").toString()))
                    errors.add("client_approved_on", "The day cannot be after today.");
            }
            note = textField(ctx.body, "note", errors).trimmed();
            if (!errors.fields().contains("note") && note.isEmpty()) errors.add("note", "Say who signed.");
            errors.throwIfAny();
            approvedOn = day.toString(Qt::ISODate);
        }
        // Comes after the field checks, so a client step with bad fields reports those first.
        // Several blockers are joined with spaces into one 409 message.
        const QStringList blockers = work::stepBlockers(ctx.db, at.step);
        if (!blockers.isEmpty()) throw stepConflict(blockers.join(' '));
        const QString now = isoTime(ctx.now());
        ctx.db.run("UPDATE plan_steps SET state = 'finished', finished_at = ?, client_approved_on = ?, note = ?"
                   " WHERE id = ?",
                   {now, approvedOn, note, id});
        // Closing is recorded as an event of the project, with a NULL step and an empty name.
        // addStepEvent cannot write that, since it takes the id from the step and falls back to
        // its name. No next step is opened, because addPlanStep keeps the close step last.
        if (kind == "close") {
            ctx.db.run("UPDATE projects SET status = 'closed', closed_at = ? WHERE id = ?",
                       {now, at.project.value("id")});
            ctx.db.run("INSERT INTO plan_events (id, project_id, step_id, step_name, type, actor_id, note, created_at)"
                       " VALUES (?, ?, NULL, '', 'closed', ?, '', ?)",
                       {newId(), at.project.value("id"), ctx.me().id, now});
        } else {
            // Only a client step's note is new in this request, so only that one is copied into
            // the event.
            addStepEvent(ctx, at.step, "finished", kind == "client" ? note : QString());
            openNextStep(ctx, at.step);
        }
        return QString();
    });
    return stepReply(ctx, id);
}

// leave-out and bring-back: a state change with nothing to fill in.
HttpReply stepMoveState(RequestContext &ctx, const QString &action, const QString &to, const QString &event) {
    const QString id = ctx.param("step");
    // The action decides whether the move is allowed; the target state and the event name are
    // simply written.
    changeStep(ctx, id, action, [&](const StepAt &at) {
        ctx.db.run("UPDATE plan_steps SET state = ? WHERE id = ?", {to, id});
        addStepEvent(ctx, at.step, event);
        return QString();
    });
    return stepReply(ctx, id);
}

HttpReply stepLeaveOut(RequestContext &ctx) { return stepMoveState(ctx, "leave_out", "left_out", "left_out"); }
// left_out has overwritten the earlier state, so a step that was in progress before it was left
// out comes back as not_started.
HttpReply stepBringBack(RequestContext &ctx) { return stepMoveState(ctx, "bring_back", "not_started", "brought_back"); }

HttpReply renameStep(RequestContext &ctx) {
    const QString id = ctx.param("step");
    FieldErrors errors;
    const QString name = textField(ctx.body, "name", errors).trimmed();
    // The length is measured after trimming, in QString's UTF-16 units: 120 pass, 121 are refused.
    // addPlanStep applies the same limits, so change both together.
    if (!errors.fields().contains("name")) {
        if (name.isEmpty())
            errors.add("name", "Give the step a name.");
        else if (name.size() > 120)
            errors.add("name", "Keep it to 120 characters.");
    }
    errors.throwIfAny();
    changeStep(ctx, id, "rename", [&](const StepAt &at) {
        ctx.db.run("UPDATE plan_steps SET name = ? WHERE id = ?", {name, id});
        // The event gets the new name as its step name and the old one, still held by at.step, as
        // its note, so one event shows both sides of the rename.
        addStepEvent(ctx, at.step, "renamed", at.step.value("name").toString(), true, name);
        return QString();
    });
    return stepReply(ctx, id);
}

// The remaining steps are not renumbered: removing position 2 of 1, 2, 3 leaves 1 and 3.
// openNextStep copes with the gap because it looks for the next greater position, not for position
// plus one.
HttpReply removeStep(RequestContext &ctx) {
    const QString id = ctx.param("step");
    changeStep(ctx, id, "remove", [&](const StepAt &at) {
        addStepEvent(ctx, at.step, "removed");
        // Attachments and notifications refer to the step by a kind and an id, so their rows are
        // deleted here by hand. Only the link to a file goes; the stored file itself is not
        // touched.
        ctx.db.run("DELETE FROM record_files WHERE owner_kind = 'step' AND owner_id = ?", {id});
        ctx.db.run("DELETE FROM notifications WHERE target_type = 'step' AND target_id = ?", {id});
        ctx.db.run("DELETE FROM plan_steps WHERE id = ?", {id});
        return QString();
    });
    HttpReply reply;
    reply.status = 204;
    return reply;
}

// Works without changeStep because there is no step to find yet. Field errors are collected first
// but thrown only after the project and the viewer's right are checked, so someone without access
// gets that refusal and not hints about fields.
HttpReply addPlanStep(RequestContext &ctx) {
    const QString projectId = ctx.param("project");
    FieldErrors errors;
    const QString name = textField(ctx.body, "name", errors).trimmed();
    if (!errors.fields().contains("name")) {
        if (name.isEmpty())
            errors.add("name", "Give the step a name.");
        else if (name.size() > 120)
            errors.add("name", "Keep it to 120 characters.");
    }
    const QString track = textField(ctx.body, "track", errors, true);
    if (!errors.fields().contains("track") && !QStringList{"hardware", "software", "common"}.contains(track))
        errors.add("track", "Choose hardware, software or together.");
    // A missing value counts as false and is stored as 0. An explicit null is neither undefined
    // nor a bool, so it is refused.
    const QJsonValue check = ctx.body.value("needs_check");
    if (!check.isUndefined() && !check.isBool()) errors.add("needs_check", "Give true or false.");
    const QString stepId = newId();
    StepAt at;
    ctx.db.transaction([&] {
        const auto found = work::findInOrg(ctx, "projects", projectId);
        // The projects table holds other kinds of row as well; for those the answer is the same
        // 404 as for an unknown id.
        if (found.row.value("kind").toString() != "project") throw Refusal::notFound();
        work::requireAction(ctx.db, "project", found.row, ctx.me().id, "change_plan");
        errors.throwIfAny();
        // A new step goes before the close step, which stays last.
        const auto close = ctx.db.one("SELECT * FROM plan_steps WHERE project_id = ? AND kind = 'close'"
                                      " ORDER BY position LIMIT 1",
                                      {projectId});
        // The place used when the plan has no close step: after the last one, or 1 in an empty
        // plan.
        int position =
            ctx.db.scalar("SELECT COALESCE(MAX(position), 0) + 1 FROM plan_steps WHERE project_id = ?", {projectId})
                .toInt();
        if (close) {
            position = close->value("position").toInt();
            // With the close step at 5, it moves to 6 and the new step takes 5. The shift must
            // come before the INSERT; run afterwards, it would move the new row too and leave both
            // at 6.
            ctx.db.run("UPDATE plan_steps SET position = position + 1 WHERE project_id = ? AND position >= ?",
                       {projectId, position});
        }
        ctx.db.run(
            "INSERT INTO plan_steps (id, project_id, position, name, track, kind, state, needs_check, created_at)"
            " VALUES (?, ?, ?, ?, ?, 'work', 'not_started', ?, ?)",
            {stepId, projectId, position, name, track, check.toBool() ? 1 : 0, isoTime(ctx.now())});
        // Read back so that the event and the announcement have the step's id and name from a real
        // row.
        at = {*ctx.db.one("SELECT * FROM plan_steps WHERE id = ?", {stepId}), found.row};
        addStepEvent(ctx, at.step, "added");
        touchStepProject(ctx, projectId);
    });
    announceStep(ctx, at);
    return stepReply(ctx, stepId, 201);
}

// Checks "add" on "step_file" instead of an action on "step", which is why it does not go through
// changeStep.
HttpReply attachToStep(RequestContext &ctx) {
    const QString id = ctx.param("step");
    const MultipartPart file = files::filePart(ctx.parts());
    StepAt at;
    ctx.db.transaction([&] {
        at = findStep(ctx, id);
        work::requireAction(ctx.db, "step_file", at.step, ctx.me().id, "add");
        // Stored only after the right to add is checked, so a refused upload leaves no file
        // behind. The company comes from the project row, not from the request.
        const QJsonObject stored = files::store(ctx, file, at.project.value("org_id").toString());
        ctx.db.run("INSERT INTO record_files (id, owner_kind, owner_id, file_id, is_bill, revision, created_at)"
                   " VALUES (?, 'step', ?, ?, 0, 0, ?)",
                   {newId(), id, stored.value("id").toString(), isoTime(ctx.now())});
        touchStepProject(ctx, at.project.value("id"));
    });
    announceStep(ctx, at);
    return stepReply(ctx, id, 201);
}

} // namespace

// The names in braces are the keys the handlers pass to ctx.param, so rename them in both places.
// The word in the path can differ from the action checked: leave-out checks leave_out.
void addStepRoutes(StandinRouter &router) {
    router.add("POST", "/steps/{step}/hand-in/", writes::path(stepHandIn));
    router.add("POST", "/steps/{step}/approve/", writes::path(stepApprove));
    router.add("POST", "/steps/{step}/return/", writes::path(stepSendBack));
    router.add("POST", "/steps/{step}/finish/", writes::path(stepFinish));
    router.add("POST", "/steps/{step}/leave-out/", writes::path(stepLeaveOut));
    router.add("POST", "/steps/{step}/bring-back/", writes::path(stepBringBack));
    router.add("PATCH", "/steps/{step}/", writes::path(renameStep));
    router.add("DELETE", "/steps/{step}/", writes::path(removeStep));
    router.add("POST", "/steps/{step}/attachments/", writes::path(attachToStep));
    router.add("POST", "/projects/{project}/steps/", writes::path(addPlanStep));
}
