#pragma once
// Every request that changes an expense claim: a new claim (with or without a
// receipt), a receipt added, a correction, a rejection, a removal and the
// owner's payment. Each announces "expenses" once the server has taken it: the
// claim lists, the summary and the projects' money all watch it.
#include "core/api.h"
#include "core/sync_hub.h"
#include "core/upload_file.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace expense_writes {

QStringList changeKeys();

// POST /orgs/<org>/expenses/ with the form's CreateKey headers: JSON without a
// receipt, multipart (the receipt under "receipt") with one.
QCoro::Task<void> create(Doing doing, QString orgId, QJsonObject fields, std::optional<UploadFile> receipt,
                         Api::Headers key);
QCoro::Task<void> addReceipt(Doing doing, QString id, UploadFile file);
// PATCH /expenses/<id>/ with the correction form's values.
QCoro::Task<void> correct(Doing doing, QString id, QVariantMap values);
QCoro::Task<void> reject(Doing doing, QString id, QString reason);
QCoro::Task<void> remove(Doing doing, QString id);
// The payment of the ids, in the list's order.
QCoro::Task<void> pay(Doing doing, QString orgId, QStringList ids, QString paidHow);

} // namespace expense_writes
