/*
 * Sends one request per call about a company's people and waits for it, dropping the answer, so a
 * caller that needs the new state has to read it again. The functions differ in the path and in
 * how widely they announce.
 */
#include "data/people_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

#include <QJsonObject>

namespace people_writes {

namespace {

// Shared by decide() and remove(): a key added here is announced by both.
QStringList peopleChanges() { return {keys::org(), keys::inbox()}; }

} // namespace

QCoro::Task<void> decide(Doing doing, QString orgId, QString requestId, bool approve) {
    // The flag picks just the end of the path: org 3, request 8 and true give
    // /orgs/3/join-requests/8/approve/. The body is an empty object either way.
    auto sent = writes::post(
        doing, serverPath("/orgs/", orgId, "/join-requests/", requestId, approve ? "/approve/" : "/reject/"),
        QJsonObject{}, peopleChanges());
    co_await std::move(sent);
}

QCoro::Task<void> handOver(Doing doing, QString orgId, QString membershipId) {
    // The membership id travels in the body here, while remove() puts it in the path.
    auto sent = writes::post(doing, serverPath("/orgs/", orgId, "/transfer/"),
                             QJsonObject{{QStringLiteral("membership_id"), membershipId}}, {keys::all()});
    co_await std::move(sent);
}

QCoro::Task<void> remove(Doing doing, QString orgId, QString membershipId) {
    auto sent = writes::del(doing, serverPath("/orgs/", orgId, "/members/", membershipId, "/"), peopleChanges());
    co_await std::move(sent);
}

QCoro::Task<void> newJoinCode(Doing doing, QString orgId) {
    auto sent = writes::post(doing, serverPath("/orgs/", orgId, "/join-code/rotate/"), QJsonObject{}, {});
    co_await std::move(sent);
}

} // namespace people_writes
