// The session's reads and the user's own companies: /me/, /orgs/, joining and creating.
#include "org_actions.h"
#include "records.h"
#include "router.h"
#include "standin.h"
#include "write_path.h"

#include <QJsonArray>

namespace {

// The user is read afresh from the database, so a session whose user row is gone is answered as
// unauthorized.
HttpReply getMe(RequestContext &ctx) {
    const auto row = ctx.db.one("SELECT * FROM users WHERE id = ?", {ctx.me().id});
    if (!row) throw Refusal::unauthorized();
    return jsonReply(records::me(*row));
}

HttpReply patchMe(RequestContext &ctx) {
    const QString userId = ctx.me().id;
    FieldErrors errors;
    Database::ColumnValues changes;
    for (const char *key : {"first_name", "last_name", "phone", "job_title"}) {
        // A key missing from the body leaves its column alone, while an empty text is a real
        // change and clears the phone or job title.
        if (!ctx.body.contains(key)) continue;
        const QString value = textField(ctx.body, key, errors).trimmed();
        // The value is already trimmed, so a first name of spaces counts as empty and is refused.
        if (key == QLatin1String("first_name") && value.isEmpty()) errors.add(key, "This field is required.");
        if (value.size() > 150) errors.add(key, "Keep it under 150 characters.");
        changes.append({key, value});
    }
    // Thrown only after the loop, so one reply names all the bad fields and nothing is written
    // when one of them fails.
    errors.throwIfAny();
    ctx.db.update("users", userId, changes);
    // Other members see the new name in their lists.
    for (const QSqlRecord &m : ctx.db.all("SELECT org_id FROM memberships WHERE user_id = ?", {userId}))
        orgs::announceMembership(ctx, m.value("org_id").toString(), {userId});
    return jsonReply(records::me(ctx.db, userId));
}

HttpReply listOrgs(RequestContext &ctx) {
    QJsonArray out;
    // The role is selected as my_role to keep it apart from the columns of o.*. Companies come in
    // the order the user joined them, with the name deciding ties.
    const auto rows = ctx.db.all("SELECT o.*, m.role AS my_role FROM orgs o JOIN memberships m ON m.org_id = o.id"
                                 " WHERE m.user_id = ? ORDER BY m.created_at, o.name",
                                 {ctx.me().id});
    for (const QSqlRecord &r : rows) out.append(records::organisation(ctx.db, r, r.value("my_role").toString()));
    return jsonReply(out);
}

HttpReply myJoinRequests(RequestContext &ctx) {
    QJsonArray out;
    for (const QSqlRecord &r :
         ctx.db.all("SELECT * FROM join_requests WHERE user_id = ? ORDER BY created_at DESC", {ctx.me().id}))
        out.append(records::joinRequest(ctx.db, r));
    return jsonReply(out);
}

// Turns a code into a join request. A wrong code and an existing membership are both refused as
// errors on join_code.
HttpReply joinOrg(RequestContext &ctx) {
    FieldErrors errors;
    const QString code = textField(ctx.body, "join_code", errors, true);
    errors.throwIfAny();
    const auto org = orgs::byJoinCode(ctx.db, code);
    if (!org) throw Refusal::field("join_code", "No company has this code.");
    const orgs::JoinResult join = orgs::requestToJoin(ctx, *org, ctx.me().id);
    // Must come after requestToJoin has returned: by then its transaction is over, and clients
    // that react to the event can read the stored request.
    orgs::announceJoinRequest(ctx, join);
    const auto row = ctx.db.one("SELECT * FROM join_requests WHERE id = ?", {join.requestId});
    // The row is there to dereference, since requestToJoin has either just inserted it or found
    // it. A new request answers 201, an earlier pending one 200.
    return jsonReply(records::joinRequest(ctx.db, *row), join.created ? 201 : 200);
}

// The name is trimmed before its length is checked, so spaces around it do not count. The reply is
// read from the stored row, with the role given as "owner" for the creator.
HttpReply createOrg(RequestContext &ctx) {
    FieldErrors errors;
    const QString name = textField(ctx.body, "name", errors, true).trimmed();
    if (name.size() > 120) errors.add("name", "Keep it under 120 characters.");
    errors.throwIfAny();
    const QString id = ctx.server.createOrg(name, ctx.me().id);
    const auto row = ctx.db.one("SELECT * FROM orgs WHERE id = ?", {id});
    // The user's other devices load the session again.
    ctx.live().publishToUser(ctx.me().id, "membership.changed", {{"org_id", id}, {"user_id", ctx.me().id}});
    return jsonReply(records::organisation(ctx.db, *row, "owner"), 201);
}

} // namespace

// The handlers that change data are wrapped in writes::path and the reads are registered bare; a
// new PATCH or POST here should follow the same pattern.
void addOrgRoutes(StandinRouter &router) {
    router.add("GET", "/me/", getMe);
    router.add("PATCH", "/me/", writes::path(patchMe));
    router.add("GET", "/orgs/", listOrgs);
    router.add("POST", "/orgs/", writes::path(createOrg));
    router.add("GET", "/orgs/my-join-requests/", myJoinRequests);
    router.add("POST", "/orgs/join/", writes::path(joinOrg));
}
