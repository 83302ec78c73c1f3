/*
 * Makes and looks up join codes, files requests to join a company and tells the people concerned.
 * Storing and announcing are separate steps: requestToJoin writes the request and a notification
 * for each owner in one transaction, and its JoinResult then goes to announceJoinRequest, which
 * sends the live events. The created flag links the two, so a repeated request stores and
 * announces nothing new. Membership changes go out through announceMembership, which writes
 * nothing to the database.
 */
#include "org_actions.h"

#include "database.h"
#include "http_util.h"
#include "live_hub.h"
#include "rights.h"

#include <QRandomGenerator>

namespace orgs {

// Draws eight characters from an alphabet of 32, about 1.1 trillion combinations, and draws again
// while a company already has the code. The code is only checked here, not stored; that is left to
// the caller.
QString makeJoinCode(Database &db) {
    // No 0/O or 1/I: the code is read out and typed by people.
    static const QString alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        QString code;
        // bounded() excludes its upper limit, so the index runs from 0 to 31 and stays inside the
        // alphabet.
        for (int i = 0; i < 8; ++i) code += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
        if (db.scalar("SELECT COUNT(*) FROM orgs WHERE join_code = ?", {code}).toInt() == 0) return code;
    }
}

std::optional<QSqlRecord> byJoinCode(Database &db, const QString &code) {
    // Codes are made in capitals, so " abcd2345 " is looked up as "ABCD2345". Blank input and an
    // unknown code both come back as nullopt.
    const QString clean = code.trimmed().toUpper();
    if (clean.isEmpty()) return std::nullopt;
    return db.one("SELECT * FROM orgs WHERE join_code = ?", {clean});
}

JoinResult requestToJoin(RequestContext &ctx, const QSqlRecord &org, const QString &userId) {
    const QString orgId = org.value("id").toString();
    if (ctx.db.scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, userId}).toInt() > 0)
        throw Refusal::field("join_code", "You are already in this company.", "already_member");
    // Only a pending request is reused. One with any other status does not stop the user from
    // asking again.
    const auto pending = ctx.db.one(
        "SELECT id FROM join_requests WHERE org_id = ? AND user_id = ? AND status = 'pending'", {orgId, userId});
    if (pending) return JoinResult{pending->value("id").toString(), orgId, userId, false};
    const QString id = newId();
    // One transaction keeps an owner's notice from being stored without the request it points to.
    // Nothing is published in here, because a live event cannot be rolled back.
    ctx.db.transaction([&] {
        ctx.db.run("INSERT INTO join_requests (id, org_id, user_id, status, note, created_at) VALUES (?, ?, ?, "
                   "'pending', '', ?)",
                   {id, orgId, userId, isoTime(ctx.now())});
        const auto asker = ctx.db.one("SELECT first_name, last_name FROM users WHERE id = ?", {userId});
        const QString name =
            asker ? (asker->value(0).toString() + " " + asker->value(1).toString()).trimmed() : QString();
        for (const QString &owner : rights::companyOwners(ctx.db, orgId))
            storeJoinNotice(ctx, owner, orgId, "join_requested", name + " asks to join", org.value("name").toString(),
                            id, userId);
    });
    return JoinResult{id, orgId, userId, true};
}

void announceJoinRequest(RequestContext &ctx, const JoinResult &join) {
    // The owners' notices were stored when the request was first made, so a repeat stays silent.
    if (!join.created) return;
    const QVariantMap data{{"org_id", join.orgId}, {"user_id", join.userId}, {"join_request_id", join.requestId}};
    // The owners' people screens and badges follow the company's topic ...
    ctx.live().publish("org:" + join.orgId, "membership.changed", data);
    // ... and their inbox hears of it wherever they are.
    for (const QString &owner : rights::companyOwners(ctx.db, join.orgId))
        announceJoinNotice(ctx, owner, join.orgId, join.requestId);
}

void storeJoinNotice(RequestContext &ctx, const QString &userId, const QString &orgId, const QString &type,
                     const QString &title, const QString &body, const QString &requestId, const QString &actorId) {
    // userId is the person who receives the notice and actorId the one who caused it. It starts
    // unread.
    ctx.db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id,"
               " is_read, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'join_request', ?, 0, ?)",
               {newId(), userId, orgId, type, title, body, actorId, requestId, isoTime(ctx.now())});
}

void announceJoinNotice(RequestContext &ctx, const QString &userId, const QString &orgId, const QString &requestId) {
    ctx.live().publishToUser(userId, "notification.new",
                             {{"org_id", orgId}, {"target_type", "join_request"}, {"target_id", requestId}});
}

void announceMembership(RequestContext &ctx, const QString &orgId, const QStringList &userIds, bool resubscribe) {
    for (const QString &user : userIds) {
        QVariantMap data{{"org_id", orgId}, {"user_id", user}};
        // The key is left out when not wanted, never sent as false.
        if (resubscribe) data.insert("resubscribe", true);
        // One event goes out per user, so the topic hears two events when two users are named,
        // each with its own user_id.
        ctx.live().publishToTopicAndUsers("org:" + orgId, {user}, "membership.changed", data);
    }
}

} // namespace orgs
