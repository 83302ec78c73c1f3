#pragma once
// The one way a screen changes something on the server. Each area's writes
// (purchase_writes.h, task_writes.h, ...) declare beside each request the keys
// it changes; a write sends its request and, once the server has taken it,
// announces those keys, so what reads the record reads it again. A failure
// raises the call's ApiError and announces nothing.
#include "core/api.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QStringList>

namespace writes {

// Without a body the server gets {}.
QCoro::Task<QJsonValue> post(Doing doing, QString path, QJsonValue body, QStringList changes,
                             Api::Headers headers = {});
QCoro::Task<QJsonValue> patch(Doing doing, QString path, QJsonObject body, QStringList changes);
QCoro::Task<QJsonValue> del(Doing doing, QString path, QStringList changes);
QCoro::Task<QJsonValue> upload(Doing doing, QString path, UploadFile file, QString field, QVariantMap fields,
                               QStringList changes, Api::Headers headers = {});

} // namespace writes
