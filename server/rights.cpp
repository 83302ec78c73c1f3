#include "rights.h"

#include "database.h"
#include "http_util.h"
#include "router.h"

#include <QHash>

namespace rights {

namespace {

struct Rule {
    QString state;
    QString role;
    QStringList actions;
};

// One table per record kind. Later areas add their kinds here.
const QHash<QString, QList<Rule>> &tables() {
    static const QHash<QString, QList<Rule>> t = {
        {"org",
         {
             {"*",
              "owner",
              {"see_members", "see_join_requests", "transfer", "remove_member", "rotate_join_code", "see_overview",
               "see_finance", "see_people_stats", "start_project", "change_projects", "edit_step_template",
               "add_quotation", "pay_expenses"}},
             {"*", "member", {"see_members"}},
         }},
        // Project roles are the viewer's jobs on the project (work_records.cpp):
        // "owner" (of the company), "manager", "helper", "checker".
        {"project",
         {
             {"*", "owner", {"see_money", "edit_money"}},
             {"*", "manager", {"see_money", "edit_money"}},
             {"*", "helper", {"see_money"}},
             {"active", "owner", {"rename", "hold", "change_people", "change_plan"}},
             {"on_hold", "owner", {"rename", "continue", "change_people", "change_plan"}},
             {"closed", "owner", {"reopen"}},
             // Who runs a project changes its plan (its can_run and can_change_plan).
             {"active", "manager", {"change_plan"}},
             {"on_hold", "manager", {"change_plan"}},
         }},
        // Plan steps, by their own state. Roles come from the step's project: "runner" (its
        // manager or the company's owner) works it and changes the plan, "checker" (its
        // checker or the owner) decides on a handed-in step. What the step's kind, its
        // blockers and its tasks hold back, and nothing while the project is closed, are
        // the conditions of role_rules.cpp.
        {"step",
         {
             {"not_started", "runner", {"rename", "leave_out", "remove"}},
             {"in_progress", "runner", {"hand_in", "finish", "rename"}},
             {"waiting_check", "runner", {"rename"}},
             {"finished", "runner", {"rename"}},
             {"left_out", "runner", {"rename", "bring_back"}},
             {"waiting_check", "checker", {"approve", "return"}},
         }},
        // Files added to a step: by whoever has a job on the project, until the step is done.
        {"step_file",
         {
             {"not_started", "on_project", {"add"}},
             {"in_progress", "on_project", {"add"}},
             {"waiting_check", "on_project", {"add"}},
         }},
        // Meeting notes, by the state of their project. Roles are the viewer's jobs on the
        // project (as above) and "author" (wrote the notes); a closed project's notes are kept.
        {"meeting",
         {
             {"active", "owner", {"add", "edit"}},
             {"on_hold", "owner", {"add", "edit"}},
             {"active", "manager", {"add", "edit"}},
             {"on_hold", "manager", {"add", "edit"}},
             {"active", "checker", {"add"}},
             {"on_hold", "checker", {"add"}},
             {"active", "helper", {"add"}},
             {"on_hold", "helper", {"add"}},
             {"active", "author", {"edit"}},
             {"on_hold", "author", {"edit"}},
         }},
        // A project's material and component lists: whoever has a job on the project.
        {"project_list",
         {
             {"*", "owner", {"edit"}},
             {"*", "manager", {"edit"}},
             {"*", "checker", {"edit"}},
             {"*", "helper", {"edit"}},
         }},
        // Chat messages: "author" wrote it; the company's owner may remove any.
        {"chat_message",
         {
             {"*", "author", {"edit", "remove"}},
             {"*", "owner", {"remove"}},
         }},
        {"join_request",
         {
             {"pending", "owner", {"approve", "reject"}},
         }},
        // Task roles are the viewer's relations to the task (work_records.cpp):
        // "assignee" (or a co-worker), "approver" (may check it), "manager" (gave it,
        // runs its project or owns the company).
        {"task",
         {
             {"todo", "assignee", {"start", "decline", "hold"}},
             {"in_progress", "assignee", {"submit", "hold"}},
             {"on_hold", "assignee", {"resume"}},
             {"submitted", "approver", {"approve", "return"}},
             {"todo", "manager", {"edit", "hold", "reassign", "cancel", "delete"}},
             {"in_progress", "manager", {"edit", "hold", "reassign", "cancel"}},
             {"on_hold", "manager", {"edit", "resume", "reassign", "cancel"}},
             {"submitted", "manager", {"cancel"}},
             {"done", "manager", {"reopen"}},
             {"cancelled", "manager", {"reopen"}},
         }},
        // Purchase roles: "owner" (of the company) and "requester" (asked for it);
        // the owner's own request takes both.
        {"purchase",
         {
             {"requested", "owner", {"approve", "return", "reject", "edit", "cancel"}},
             {"returned", "owner", {"cancel"}},
             {"approved", "owner", {"order", "receive", "cancel"}},
             {"ordered", "owner", {"receive"}},
             {"requested", "requester", {"edit", "cancel", "delete"}},
             {"returned", "requester", {"resend", "edit", "cancel", "delete"}},
             {"approved", "requester", {"order", "receive", "cancel"}},
             {"ordered", "requester", {"receive"}},
         }},
        // Files added to a purchase request: by who asked for it or the owner, while it is not
        // turned down or called off.
        {"purchase_file",
         {
             {"requested", "owner", {"add"}},
             {"returned", "owner", {"add"}},
             {"approved", "owner", {"add"}},
             {"ordered", "owner", {"add"}},
             {"received", "owner", {"add"}},
             {"requested", "requester", {"add"}},
             {"returned", "requester", {"add"}},
             {"approved", "requester", {"add"}},
             {"ordered", "requester", {"add"}},
             {"received", "requester", {"add"}},
         }},
        // Files of a quotation's revisions, until it is turned down.
        {"quotation_file",
         {
             {"preparing", "owner", {"add"}},
             {"rework", "owner", {"add"}},
             {"sent", "owner", {"add"}},
             {"approved", "owner", {"add"}},
         }},
        {"quotation",
         {
             {"preparing", "owner", {"edit", "delete", "send"}},
             {"rework", "owner", {"edit", "send"}},
             {"sent", "owner", {"approve", "rework", "reject"}},
             {"rejected", "owner", {"reopen"}},
             {"approved", "owner", {"start_project"}},
         }},
        // Reading a stored file, by what holds it (the state) and who the reader is to that:
        // every member reads the files of steps, purchases, quotations, tasks and chat; a
        // receipt its claimant and the owner; a file nothing holds only its uploader. The
        // client's order file of a project is read with the project's "see_money".
        {"file",
         {
             {"step", "member", {"read"}},
             {"purchase", "member", {"read"}},
             {"quotation", "member", {"read"}},
             {"task", "member", {"read"}},
             {"chat", "member", {"read"}},
             {"expense", "owner", {"read"}},
             {"expense", "claimant", {"read"}},
             {"none", "uploader", {"read"}},
         }},
        {"expense",
         {
             {"submitted", "owner", {"reject"}},
             {"submitted", "claimant", {"edit", "delete"}},
             {"rejected", "claimant", {"edit", "delete"}},
         }},
    };
    return t;
}

// What a refusal says when the record moved on since the caller looked; "kind/action"
// for an action that says more than its kind.
QString movedOnSentence(const QString &kind, const QString &action) {
    static const QHash<QString, QString> sentences = {
        {"project/change_plan", "This project is closed. Open it again to change its plan."},
        {"step", "This step has changed. Look at it again."},
        {"step_file", "This step has changed. Look at it again."},
        {"task", "This task has changed. Look at it again."},
        {"purchase", "This purchase request has changed. Look at it again."},
        {"purchase_file", "This purchase request has changed. Look at it again."},
        {"quotation", "This quotation has changed. Look at it again."},
        {"quotation_file", "This quotation has changed. Look at it again."},
        {"expense", "This expense has changed. Look at it again."},
        {"project", "This project has changed. Look at it again."},
        {"meeting", "This project is closed. Open it again to change its notes."},
        {"join_request", "This request was already decided."},
    };
    if (const auto it = sentences.constFind(kind + '/' + action); it != sentences.cend()) return *it;
    return sentences.value(kind, "This has changed since you looked. Look at it again.");
}

} // namespace

QString companyRole(Database &db, const QString &orgId, const QString &userId) {
    return db.scalar("SELECT role FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, userId}).toString();
}

QStringList companyOwners(Database &db, const QString &orgId) {
    QStringList ids;
    for (const QSqlRecord &r : db.all("SELECT user_id FROM memberships WHERE org_id = ? AND role = 'owner'", {orgId}))
        ids.append(r.value(0).toString());
    return ids;
}

QString roleIn(RequestContext &ctx, const QString &orgId) { return companyRole(ctx.db, orgId, ctx.me().id); }

QString requireMember(RequestContext &ctx, const QString &orgId) {
    const QString role = roleIn(ctx, orgId);
    if (role.isEmpty()) throw Refusal::notFound();
    ctx.checkedOrg = orgId;
    return role;
}

QStringList allowedActions(const QString &kind, const QString &state, const QString &role) {
    QStringList out;
    for (const Rule &r : tables().value(kind))
        if ((r.state == "*" || r.state == state) && r.role == role)
            for (const QString &a : r.actions)
                if (!out.contains(a)) out.append(a);
    return out;
}

bool allows(const QString &kind, const QString &state, const QString &role, const QString &action) {
    return allowedActions(kind, state, role).contains(action);
}

bool allowsAny(const QString &kind, const QString &state, const QStringList &roles, const QString &action) {
    for (const QString &role : roles)
        if (allows(kind, state, role, action)) return true;
    return false;
}

bool givesInSomeState(const QString &kind, const QStringList &roles, const QString &action) {
    for (const Rule &r : tables().value(kind))
        if (roles.contains(r.role) && r.actions.contains(action)) return true;
    return false;
}

Refusal refusal(const QString &kind, const QStringList &roles, const QString &action, const QString &movedOn,
                const QString &message) {
    if (givesInSomeState(kind, roles, action))
        return Refusal{409, "conflict", movedOn.isEmpty() ? movedOnSentence(kind, action) : movedOn, {}};
    return message.isEmpty() ? Refusal::forbidden() : Refusal::forbidden(message);
}

void require(const QString &kind, const QString &state, const QString &role, const QString &action,
             const QString &message) {
    if (!allows(kind, state, role, action)) throw refusal(kind, {role}, action, {}, message);
}

void requireAny(const QString &kind, const QString &state, const QStringList &roles, const QString &action) {
    if (!allowsAny(kind, state, roles, action)) throw refusal(kind, roles, action);
}

} // namespace rights
