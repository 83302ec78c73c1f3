#pragma once
// Who may do what. Each record kind has one table of (state, role) -> actions; the
// answers' allowed_actions come from it and every write checks the same table, so the
// server refuses exactly what the client does not offer.
#include "http_util.h"

#include <QString>
#include <QStringList>

class Database;
struct RequestContext;

namespace rights {

// A user's role in a company ("owner", "member"), empty when not a member.
QString companyRole(Database &db, const QString &orgId, const QString &userId);
// The company's owners, by user id.
QStringList companyOwners(Database &db, const QString &orgId);
// The signed-in user's role in the company.
QString roleIn(RequestContext &ctx, const QString &orgId);
// The user's role; throws 404 when the user is not a member (a company of others
// is not even confirmed to exist).
QString requireMember(RequestContext &ctx, const QString &orgId);

// Actions of a kind of record in a state for a role; state "*" applies to every state.
QStringList allowedActions(const QString &kind, const QString &state, const QString &role);
bool allows(const QString &kind, const QString &state, const QString &role, const QString &action);
bool allowsAny(const QString &kind, const QString &state, const QStringList &roles, const QString &action);
// Whether one of the roles gives the action in some state of the kind.
bool givesInSomeState(const QString &kind, const QStringList &roles, const QString &action);

// The refusal of an action the record does not allow now. When one of the caller's roles
// gives it in another state, the caller holds the right and the record moved on since they
// looked: 409 with `movedOn` (the kind's own sentence when empty); the client shows it and
// reads the record again. Otherwise the right is missing: 403 (with `message` when given).
Refusal refusal(const QString &kind, const QStringList &roles, const QString &action, const QString &movedOn = {},
                const QString &message = {});
// Throws refusal() when the table does not allow the action in the state (the 403 with the
// message, when given).
void require(const QString &kind, const QString &state, const QString &role, const QString &action,
             const QString &message = {});
// Throws refusal() unless one of the roles may do the action in the state.
void requireAny(const QString &kind, const QString &state, const QStringList &roles, const QString &action);

} // namespace rights
