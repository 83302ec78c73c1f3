/*
 * Each coroutine posts one JSON body through the Api of its Doing and ends when the request does;
 * the answer's content is dropped, and nothing is caught here, so a failure reaches whoever awaits
 * the task.
 */
#include "data/auth_writes.h"

#include "data/server_path.h"

#include <QJsonObject>

namespace auth_writes {

// Arguments come by value: the coroutine keeps its own copies, which stay valid while it is
// suspended.
QCoro::Task<void> sendCode(Doing doing, QString email, QString purpose) {
    auto sent = doing.api().post(serverPath("/auth/otp/send/"), QJsonObject{{"email", email}, {"purpose", purpose}});
    co_await std::move(sent);
}

QCoro::Task<void> verifyCode(Doing doing, QString email, QString purpose, QString code) {
    auto sent = doing.api().post(serverPath("/auth/otp/verify/"),
                                 QJsonObject{{"email", email}, {"purpose", purpose}, {"code", code}});
    co_await std::move(sent);
}

QCoro::Task<void> resetPassword(Doing doing, QString email, QString code, QString newPassword) {
    auto sent = doing.api().post(serverPath("/auth/password/reset/"),
                                 QJsonObject{{"email", email}, {"code", code}, {"new_password", newPassword}});
    co_await std::move(sent);
}

QCoro::Task<void> askToJoin(Doing doing, QString joinCode) {
    auto sent = doing.api().post(serverPath("/orgs/join/"), QJsonObject{{"join_code", joinCode}});
    co_await std::move(sent);
}

QCoro::Task<void> startCompany(Doing doing, QString name, Api::Headers key) {
    // No key is made here, so a repeated press must pass the same one again.
    auto sent = doing.api().post(serverPath("/orgs/"), QJsonObject{{"name", name}}, key);
    co_await std::move(sent);
}

} // namespace auth_writes
