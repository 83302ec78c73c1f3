#pragma once
// The writes of the company's people: join requests, handing the company
// over, removing a member and a new join code. Each names the keys it
// announces once the server has taken it; a failure raises the server's
// ApiError and announces nothing.
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QString>

namespace people_writes {

// POST "/orgs/<id>/join-requests/<request>/approve/" or ".../reject/". Keys:
// the company's people and the inbox (the request's notice).
QCoro::Task<void> decide(Doing doing, QString orgId, QString requestId, bool approve);
// POST "/orgs/<id>/transfer/" to the member. Keys: everything (the sender is
// an employee now, so what every reader may see changed).
QCoro::Task<void> handOver(Doing doing, QString orgId, QString membershipId);
// DELETE "/orgs/<id>/members/<membership>/". Keys: the company's people and
// the inbox.
QCoro::Task<void> remove(Doing doing, QString orgId, QString membershipId);
// POST "/orgs/<id>/join-code/rotate/". No keys: the code is part of the
// session, which the caller reloads.
QCoro::Task<void> newJoinCode(Doing doing, QString orgId);

} // namespace people_writes
