#pragma once
// Every request that changes a purchase request. Each announces, once the
// server has taken it, the keys declared beside it: the lists ("purchases"),
// the request itself (purchaseProvider, purchaseEventsProvider) and the
// project it belongs to (whose materials and money count it).
#include "api/models/purchase.h"
#include "core/api.h"
#include "core/sync_hub.h"
#include "core/upload_file.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace purchase_writes {

// The lists, the request (unless it is gone) and its project.
QStringList changeKeys(const PurchaseDetail &request, bool withRequest = true);
// The lists, the request and every project it was in before or is in after a change.
QStringList changeKeys(const QString &id, const QStringList &projectIds);

// POST /orgs/<org>/purchases/ with the form's CreateKey headers; announces the
// lists and the chosen project.
QCoro::Task<void> create(Doing doing, QString orgId, QJsonObject body, std::optional<QString> projectId,
                         Api::Headers key);
// PATCH /purchases/<id>/; announces changeKeys(id, projectIds).
QCoro::Task<void> change(Doing doing, QString id, QJsonObject body, QStringList projectIds);

// The moves along its way: POST /purchases/<id>/<move>/; each announces changeKeys(request).
QCoro::Task<void> approve(Doing doing, PurchaseDetail request);
QCoro::Task<void> resend(Doing doing, PurchaseDetail request);
// The order's vendor, number and day as the sheet gives them.
QCoro::Task<void> order(Doing doing, PurchaseDetail request, QJsonObject body);
// The amount on the bill, when the sheet has one.
QCoro::Task<void> receive(Doing doing, PurchaseDetail request, QJsonObject body);
QCoro::Task<void> reject(Doing doing, PurchaseDetail request, QString reason);
QCoro::Task<void> sendBack(Doing doing, PurchaseDetail request, QString reason);
QCoro::Task<void> cancel(Doing doing, PurchaseDetail request, QString reason);

// DELETE /purchases/<id>/; announces changeKeys(request, false): nothing is
// left to fetch under the request's own key.
QCoro::Task<void> remove(Doing doing, PurchaseDetail request);
// A bill uploaded to /purchases/<id>/attachments/; announces the lists and the request.
QCoro::Task<void> addBill(Doing doing, PurchaseDetail request, UploadFile file);

} // namespace purchase_writes
