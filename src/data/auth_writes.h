#pragma once
// The gate's requests, made before the user works in a company: the codes sent
// by mail, checking one, setting a new password, joining and starting a
// company. They announce no change keys: each is followed by the session's own
// sign-in or reload, which reads everything again.
#include "core/api.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QString>

namespace auth_writes {

// `purpose`: "register" or "reset".
QCoro::Task<void> sendCode(Doing doing, QString email, QString purpose);
QCoro::Task<void> verifyCode(Doing doing, QString email, QString purpose, QString code);
QCoro::Task<void> resetPassword(Doing doing, QString email, QString code, QString newPassword);
QCoro::Task<void> askToJoin(Doing doing, QString joinCode);
// With the form's CreateKey headers: a press after a lost answer starts no second company.
QCoro::Task<void> startCompany(Doing doing, QString name, Api::Headers key);

} // namespace auth_writes
