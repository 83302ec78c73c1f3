#pragma once
// Every write of the expense screens: a new claim (with or without a receipt),
// a receipt added, a correction, a rejection, a removal and the owner's
// payment. Each announces "expenses" once it is in.
#include "api/models/quotation.h"
#include "core/api.h"
#include "core/upload_file.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace expenses {

// POST a new claim: JSON without a receipt, multipart with one.
QCoro::Task<void> postExpense(Doing ref, QString orgId, QJsonObject fields, std::optional<UploadFile> receipt,
                              Api::Headers headers);
QCoro::Task<void> uploadReceipt(Doing ref, QString id, UploadFile file);
QCoro::Task<void> correctClaim(Doing ref, QString id, QVariantMap values);
QCoro::Task<void> rejectClaim(Doing ref, QString id, QString reason);
QCoro::Task<void> removeClaim(Doing ref, QString id);
// POST the payment of the ids (in the list's order) and announce it.
QCoro::Task<void> payBack(Doing ref, QString orgId, QStringList ids, QString paidHow);

} // namespace expenses
