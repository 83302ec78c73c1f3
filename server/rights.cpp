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
             {"*", "owner",
              {"see_members", "see_join_requests", "transfer", "remove_member", "rotate_join_code", "see_overview",
               "see_finance", "see_people_stats"}},
             {"*", "member", {"see_members"}},
         }},
        // Project roles are the viewer's jobs on the project (work_records.cpp):
        // "owner" (of the company), "manager", "helper", "checker".
        {"project",
         {
             {"*", "owner", {"see_money", "edit_money"}},
             {"*", "manager", {"see_money", "edit_money"}},
             {"*", "helper", {"see_money"}},
             {"active", "owner", {"rename", "hold", "change_people"}},
             {"on_hold", "owner", {"rename", "continue", "change_people"}},
             {"closed", "owner", {"reopen"}},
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
        {"quotation",
         {
             {"preparing", "owner", {"edit", "delete", "send"}},
             {"rework", "owner", {"edit", "send"}},
             {"sent", "owner", {"approve", "rework", "reject"}},
             {"rejected", "owner", {"reopen"}},
             {"approved", "owner", {"start_project"}},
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

} // namespace

QString roleIn(RequestContext &ctx, const QString &orgId) {
    return ctx.db.scalar("SELECT role FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, ctx.me().id}).toString();
}

QString requireMember(RequestContext &ctx, const QString &orgId) {
    const QString role = roleIn(ctx, orgId);
    if (role.isEmpty())
        throw Refusal::notFound();
    return role;
}

QStringList allowedActions(const QString &kind, const QString &state, const QString &role) {
    QStringList out;
    for (const Rule &r : tables().value(kind))
        if ((r.state == "*" || r.state == state) && r.role == role)
            for (const QString &a : r.actions)
                if (!out.contains(a))
                    out.append(a);
    return out;
}

bool allows(const QString &kind, const QString &state, const QString &role, const QString &action) {
    return allowedActions(kind, state, role).contains(action);
}

void require(const QString &kind, const QString &state, const QString &role, const QString &action) {
    if (!allows(kind, state, role, action))
        throw Refusal::forbidden();
}

} // namespace rights
