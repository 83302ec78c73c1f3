// A company's members and join requests: list, admit, refuse, hand over, remove, new code.
#include "org_actions.h"
#include "records.h"
#include "rights.h"
#include "router.h"
#include "standin.h"
#include "task_notices.h"
#include "write_path.h"

#include <QJsonArray>

namespace {

// Lists the company's members for callers whose role may see them. The comparison in ORDER BY
// yields 1 for an owner and 0 for others, so DESC puts owners first and the names order the rest.
HttpReply listMembers(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    // requireMember gives the caller's role in this company, and the rights check is made with
    // that role. The "*" stands where other checks pass a record's status.
    rights::require("org", "*", role, "see_members");
    QJsonArray out;
    for (const QSqlRecord &m :
         ctx.db.all("SELECT m.* FROM memberships m JOIN users u ON u.id = m.user_id"
                    " WHERE m.org_id = ? ORDER BY m.role = 'owner' DESC, u.first_name, u.last_name",
                    {orgId}))
        out.append(records::membership(ctx.db, m));
    return jsonReply(out);
}

HttpReply listJoinRequests(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    rights::require("org", "*", role, "see_join_requests");
    const QString status = ctx.request.queryValue("status");
    // Without a status, requests in every state are listed, oldest first. The value is bound as it
    // came, so a status that no request has gives an empty list, not an error.
    const auto rows =
        status.isEmpty() ? ctx.db.all("SELECT * FROM join_requests WHERE org_id = ? ORDER BY created_at", {orgId})
                         : ctx.db.all("SELECT * FROM join_requests WHERE org_id = ? AND status = ? ORDER BY created_at",
                                      {orgId, status});
    QJsonArray out;
    for (const QSqlRecord &r : rows) out.append(records::joinRequest(ctx.db, r));
    return pagedReply(ctx.request, out);
}

// Serves both answers to a join request; approve selects the action that is checked, the status
// stored and the notice sent. Stored changes share one transaction, and the live events follow
// once it is through.
HttpReply decide(RequestContext &ctx, bool approve) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    // The id must belong to the company in the path, so a request made to another company is
    // reported as not found.
    const auto request =
        ctx.db.one("SELECT * FROM join_requests WHERE id = ? AND org_id = ?", {ctx.param("request"), orgId});
    if (!request) throw Refusal::notFound();
    const QString status = request->value("status").toString();
    const QString action = approve ? "approve" : "reject";
    // The request's present status is part of the check, so whether it can still be decided
    // depends on where it stands now, not on the role alone.
    rights::require("join_request", status, role, action);
    const QString userId = request->value("user_id").toString();
    const QString note = ctx.body.value("note").toString().trimmed();
    ctx.db.transaction([&] {
        ctx.db.run("UPDATE join_requests SET status = ?, note = ?, reviewed_by = ?, reviewed_at = ? WHERE id = ?",
                   {approve ? "approved" : "rejected", note, ctx.me().id, isoTime(ctx.now()), request->value("id")});
        // Someone who is a member already, perhaps through an earlier request, must not get a
        // second membership row; the approval itself is still recorded.
        if (approve &&
            ctx.db.scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, userId})
                    .toInt() == 0)
            ctx.server.addMember(orgId, userId, "member");
        const QString orgName = ctx.db.scalar("SELECT name FROM orgs WHERE id = ?", {orgId}).toString();
        // A refusal carries the reviewer's note as the text of the notice. An approval uses a
        // fixed sentence, and its note is kept on the request only.
        if (approve)
            orgs::storeJoinNotice(ctx, userId, orgId, "join_approved", "You joined " + orgName,
                                  "Your request to join was approved.", request->value("id").toString(), ctx.me().id);
        else
            orgs::storeJoinNotice(ctx, userId, orgId, "join_rejected",
                                  "Your request to join " + orgName + " was declined", note,
                                  request->value("id").toString(), ctx.me().id);
    });
    orgs::announceMembership(ctx, orgId, {userId});
    orgs::announceJoinNotice(ctx, userId, orgId, request->value("id").toString());
    // Read again because the row fetched at the start still has the old status and no reviewer.
    const auto row = ctx.db.one("SELECT * FROM join_requests WHERE id = ?", {request->value("id")});
    return jsonReply(records::joinRequest(ctx.db, *row));
}

// Makes another member the owner and the caller a plain member. All refusals come before the
// transaction, so a bad membership_id changes nothing.
HttpReply transfer(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    rights::require("org", "*", role, "transfer");
    FieldErrors errors;
    const QString membershipId = textField(ctx.body, "membership_id", errors, true);
    errors.throwIfAny();
    const auto target = ctx.db.one("SELECT * FROM memberships WHERE id = ? AND org_id = ?", {membershipId, orgId});
    if (!target) throw Refusal::field("membership_id", "This person is not in the company.");
    const QString targetUser = target->value("user_id").toString();
    // Without this, the two updates below would make the caller owner and then member again,
    // leaving the company with no owner.
    if (targetUser == ctx.me().id) throw Refusal::field("membership_id", "You are the owner already.");
    // Both roles change together; a failure between the updates would otherwise leave two owners.
    ctx.db.transaction([&] {
        ctx.db.run("UPDATE memberships SET role = 'owner' WHERE id = ?", {membershipId});
        ctx.db.run("UPDATE memberships SET role = 'member' WHERE org_id = ? AND user_id = ?", {orgId, ctx.me().id});
    });
    orgs::announceMembership(ctx, orgId, {targetUser, ctx.me().id});
    const auto row = ctx.db.one("SELECT * FROM memberships WHERE id = ?", {membershipId});
    return jsonReply(records::membership(ctx.db, *row));
}

// What a removed member held, passed on: the projects they managed go to their first
// helper (as the project lists its helpers), else to the owner; they leave every helper
// list and checker slot; their open tasks go to the new manager of the task's project.
struct HandedOn {
    // Each project id appears once, however many reasons there were to touch it. The task rows are
    // as read before the update, so they still name the person who leaves as assignee.
    QStringList projects;
    QList<QSqlRecord> tasks;
};

// Runs inside the caller's transaction. The order counts: projects get their new manager first,
// because the tasks further down take their new assignee from projects.manager_id. The projects to
// announce are collected before the helper and checker entries that identify them are cleared.
HandedOn handOnWork(RequestContext &ctx, const QString &orgId, const QString &leaving) {
    HandedOn out;
    // The first owner is the fallback for projects and tasks alike; value(0) gives an empty string
    // if the list is empty.
    const QString owner = rights::companyOwners(ctx.db, orgId).value(0);
    const QString now = isoTime(ctx.now());
    auto touch = [&](const QString &projectId) {
        if (!out.projects.contains(projectId)) out.projects.append(projectId);
    };
    for (const QSqlRecord &p :
         ctx.db.all("SELECT * FROM projects WHERE org_id = ? AND manager_id = ?", {orgId, leaving})) {
        const QString projectId = p.value("id").toString();
        // The first helper by name, passing over the person who leaves in case they are on the
        // list too. With no other helper the result is an empty string and the owner takes the
        // project.
        const QString helper =
            ctx.db
                .scalar("SELECT h.user_id FROM project_helpers h JOIN users u ON u.id = h.user_id"
                        " WHERE h.project_id = ? AND h.user_id <> ? ORDER BY u.first_name, u.last_name LIMIT 1",
                        {projectId, leaving})
                .toString();
        const QString manager = helper.isEmpty() ? owner : helper;
        // A helper who becomes manager leaves the helper list, so that nobody holds both jobs on
        // the project.
        ctx.db.run("DELETE FROM project_helpers WHERE project_id = ? AND user_id = ?", {projectId, manager});
        // The checker may not also run the project: the slot empties when the owner who checks takes it on.
        ctx.db.run(
            "UPDATE projects SET manager_id = ?, checker_id = CASE WHEN checker_id = ? THEN NULL ELSE checker_id END,"
            " updated_at = ? WHERE id = ?",
            {manager, manager, now, projectId});
        touch(projectId);
    }
    // Must come before the two statements below, which erase the links this query looks for. The
    // join gives one row per helper, hence DISTINCT.
    for (const QSqlRecord &p :
         ctx.db.all("SELECT DISTINCT p.id FROM projects p LEFT JOIN project_helpers h ON h.project_id = p.id"
                    " WHERE p.org_id = ? AND (p.checker_id = ? OR h.user_id = ?)",
                    {orgId, leaving, leaving}))
        touch(p.value("id").toString());
    ctx.db.run(
        "DELETE FROM project_helpers WHERE user_id = ? AND project_id IN (SELECT id FROM projects WHERE org_id = ?)",
        {leaving, orgId});
    ctx.db.run("UPDATE projects SET checker_id = NULL, updated_at = ? WHERE org_id = ? AND checker_id = ?",
               {now, orgId, leaving});

    // Tasks that are done or cancelled keep their assignee, so the record of who did them stays as
    // it was.
    for (const QSqlRecord &t :
         ctx.db.all("SELECT t.*, p.manager_id AS new_assignee, p.kind AS project_kind FROM tasks t"
                    " JOIN projects p ON p.id = t.project_id"
                    " WHERE t.org_id = ? AND t.assignee_id = ? AND t.status NOT IN ('done', 'cancelled')",
                    {orgId, leaving})) {
        const QString taskId = t.value("id").toString();
        // Tasks of a "general" project go straight to the owner. The others go to the project's
        // manager, with the owner again as fallback if there is none or it is still the person who
        // leaves.
        QString assignee = t.value("project_kind").toString() == "general" ? owner : t.value("new_assignee").toString();
        if (assignee.isEmpty() || assignee == leaving) assignee = owner;
        // A refusal belonged to the former assignee, so the mark is cleared for the new one.
        ctx.db.run("UPDATE tasks SET assignee_id = ?, is_declined = 0, updated_at = ? WHERE id = ?",
                   {assignee, now, taskId});
        // The new assignee may have been a co-worker on the task and must not be listed twice.
        ctx.db.run("DELETE FROM task_co_workers WHERE task_id = ? AND user_id = ?", {taskId, assignee});
        const QString name = ctx.db.scalar("SELECT first_name || ' ' || last_name FROM users WHERE id = ?", {assignee})
                                 .toString()
                                 .trimmed();
        // The history entry holds the new assignee's name as its note. Both status columns get the
        // same value, since handing a task on does not move it.
        ctx.db.run("INSERT INTO task_events (id, task_id, type, actor_id, from_status, to_status, note, created_at)"
                   " VALUES (?, ?, 'reassigned', ?, ?, ?, ?, ?)",
                   {newId(), taskId, ctx.me().id, t.value("status"), t.value("status"), name, now});
        out.tasks.append(t);
        touch(t.value("project_id").toString());
    }
    return out;
}

HttpReply removeMember(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    rights::require("org", "*", role, "remove_member");
    const auto target =
        ctx.db.one("SELECT * FROM memberships WHERE id = ? AND org_id = ?", {ctx.param("membership"), orgId});
    if (!target) throw Refusal::notFound();
    const QString targetUser = target->value("user_id").toString();
    // The caller's own membership is refused here, whatever the rights table says, so an owner
    // cannot leave the company ownerless this way.
    if (targetUser == ctx.me().id)
        throw Refusal::badRequest("You cannot remove yourself. Hand the company over first.");
    HandedOn handed;
    // Handing on and removal succeed or fail together: nobody is removed while still holding work,
    // and no work moves while they remain a member.
    ctx.db.transaction([&] {
        handed = handOnWork(ctx, orgId, targetUser);
        ctx.db.run("DELETE FROM memberships WHERE id = ?", {target->value("id")});
    });
    // The removed person stops hearing the company at once, and their client loads its
    // session again (and finds the company gone).
    ctx.live().recheckUser(targetUser);
    orgs::announceMembership(ctx, orgId, {targetUser});
    for (const QString &projectId : handed.projects) {
        const QVariantMap data{{"project_id", projectId}, {"org_id", orgId}};
        ctx.live().publish("project:" + projectId, "project.changed", data);
        ctx.live().publish("org:" + orgId, "project.changed", data);
    }
    // The status has not changed, so the one in the old row is still right for the notice.
    for (const QSqlRecord &t : handed.tasks)
        task_notices::publish(ctx, t, "task.changed", t.value("status").toString());
    return jsonReply(QJsonObject{}, 200);
}

// Replaces the company's join code and answers with the company as read after the update. Owners
// are told one by one through their own sockets, whatever they subscribed to; the event holds ids,
// not the code.
HttpReply rotateJoinCode(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    rights::require("org", "*", role, "rotate_join_code");
    ctx.db.run("UPDATE orgs SET join_code = ? WHERE id = ?", {orgs::makeJoinCode(ctx.db), orgId});
    for (const QString &owner : rights::companyOwners(ctx.db, orgId))
        ctx.live().publishToUser(owner, "membership.changed", {{"org_id", orgId}, {"user_id", owner}});
    const auto row = ctx.db.one("SELECT * FROM orgs WHERE id = ?", {orgId});
    return jsonReply(records::organisation(ctx.db, *row, role));
}

} // namespace

void addMemberRoutes(StandinRouter &router) {
    router.add("GET", "/orgs/{org}/members/", listMembers);
    router.add("DELETE", "/orgs/{org}/members/{membership}/", writes::path(removeMember));
    router.add("GET", "/orgs/{org}/join-requests/", listJoinRequests);
    // One handler serves both answers, so each route fixes the flag in a small lambda.
    router.add("POST", "/orgs/{org}/join-requests/{request}/approve/",
               writes::path([](RequestContext &c) { return decide(c, true); }));
    router.add("POST", "/orgs/{org}/join-requests/{request}/reject/",
               writes::path([](RequestContext &c) { return decide(c, false); }));
    router.add("POST", "/orgs/{org}/transfer/", writes::path(transfer));
    router.add("POST", "/orgs/{org}/join-code/rotate/", writes::path(rotateJoinCode));
}
