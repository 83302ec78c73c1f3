#pragma once
// Who may do what. Each record kind has one table of (state, role) -> actions; the
// answers' allowed_actions come from it and every write checks the same table, so the
// server refuses exactly what the client does not offer.
#include <QString>
#include <QStringList>

struct RequestContext;

namespace rights {

// The role of the user in the company ("owner", "member"), empty when not a member.
QString roleIn(RequestContext &ctx, const QString &orgId);
// The user's role; throws 404 when the user is not a member (a company of others
// is not even confirmed to exist).
QString requireMember(RequestContext &ctx, const QString &orgId);

// Actions of a kind of record in a state for a role; state "*" applies to every state.
QStringList allowedActions(const QString &kind, const QString &state, const QString &role);
bool allows(const QString &kind, const QString &state, const QString &role, const QString &action);
// Throws 403 (with the message, when given) when the table does not allow the action.
void require(const QString &kind, const QString &state, const QString &role, const QString &action,
             const QString &message = {});
// Throws 403 unless one of the roles may do the action.
void requireAny(const QString &kind, const QString &state, const QStringList &roles, const QString &action);

} // namespace rights
