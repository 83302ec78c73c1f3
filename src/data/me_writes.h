#pragma once
// The writes of the signed-in user's own things: notices read, the notices
// muted, and what they tell about themselves. Each names the keys it
// announces once the server has taken it; a failure raises the server's
// ApiError and announces nothing.
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>

namespace me_writes {

// POST "/me/notifications/read/" for these notices. Keys: the inbox.
QCoro::Task<void> markRead(Doing doing, QStringList noticeIds);
// POST "/me/notifications/read/" for every notice. Keys: the inbox.
QCoro::Task<void> markAllRead(Doing doing);
// PATCH "/me/notification-settings/" with the kinds muted. No keys: the
// settings screen settles its own reader, whatever the answer.
QCoro::Task<void> setMuted(Doing doing, QStringList muted);
// PATCH "/me/" with the user's own fields. Keys: the company's people (the
// user is one of them). The session is the caller's to reload.
QCoro::Task<void> aboutMe(Doing doing, QJsonObject fields);

} // namespace me_writes
