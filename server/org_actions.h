#pragma once
// Company logic shared by the sign-up, company and member routes.
#include "router.h"

#include <QSqlRecord>
#include <optional>

namespace orgs {

std::optional<QSqlRecord> byJoinCode(Database &db, const QString &code);

struct JoinResult {
    QString requestId;
    QString orgId;
    QString userId;
    bool created = false; // false: an earlier pending request was found
};
// A pending request of the user to join the company; refuses a user who is already a member.
JoinResult requestToJoin(RequestContext &ctx, const QSqlRecord &org, const QString &userId);
// Stores a notification about a join request for one person (target
// "join_request"); announce it with announceJoinNotice once committed.
void storeJoinNotice(RequestContext &ctx, const QString &userId, const QString &orgId, const QString &type,
                     const QString &title, const QString &body, const QString &requestId, const QString &actorId);
void announceJoinNotice(RequestContext &ctx, const QString &userId, const QString &orgId, const QString &requestId);
// Tells the company's owners that someone asks to join (their notices are
// stored by requestToJoin).
void announceJoinRequest(RequestContext &ctx, const JoinResult &join);
// "membership.changed" to the company's topic and to each named user.
void announceMembership(RequestContext &ctx, const QString &orgId, const QStringList &userIds,
                        bool resubscribe = false);
QString makeJoinCode(Database &db);

} // namespace orgs
