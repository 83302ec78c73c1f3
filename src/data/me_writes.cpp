/*
 * Builds one small JSON body per call, sends it and waits for the end, dropping the answer. The
 * two ways of marking notices read share a path and differ only in the body.
 */
#include "data/me_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

#include <QJsonArray>

namespace me_writes {

QCoro::Task<void> markRead(Doing doing, QStringList noticeIds) {
    // An empty list is still sent, as "ids": []; it does not turn into the "all" flag of
    // markAllRead().
    auto sent =
        writes::post(doing, serverPath("/me/notifications/read/"),
                     QJsonObject{{QStringLiteral("ids"), QJsonArray::fromStringList(noticeIds)}}, {keys::inbox()});
    co_await std::move(sent);
}

QCoro::Task<void> markAllRead(Doing doing) {
    auto sent = writes::post(doing, serverPath("/me/notifications/read/"), QJsonObject{{QStringLiteral("all"), true}},
                             {keys::inbox()});
    co_await std::move(sent);
}

QCoro::Task<void> setMuted(Doing doing, QStringList muted) {
    // The list is sent whole, as given; with nothing muted the field is an empty array, not
    // missing.
    auto sent = writes::patch(doing, serverPath("/me/notification-settings/"),
                              QJsonObject{{QStringLiteral("muted"), QJsonArray::fromStringList(muted)}}, {});
    co_await std::move(sent);
}

QCoro::Task<void> aboutMe(Doing doing, QJsonObject fields) {
    auto sent = writes::patch(doing, serverPath("/me/"), std::move(fields), {keys::org()});
    co_await std::move(sent);
}

} // namespace me_writes
