#pragma once
// Every request that changes a quotation. Each announces, once the server has
// taken it, the lists ("quotations") and, while the quotation is there, the
// quotation itself (quotationProvider).
#include "api/models/quotation.h"
#include "core/api.h"
#include "core/sync_hub.h"
#include "core/upload_file.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quotation_writes {

// The lists and the quotation.
QStringList changeKeys(const QString &id);

// POST /orgs/<org>/quotations/ with the form's CreateKey headers; gives the new
// quotation and announces the lists.
QCoro::Task<QuotationDetail> create(Doing doing, QString orgId, QJsonObject body, Api::Headers key);
// PATCH /quotations/<id>/ with the form's fields.
QCoro::Task<void> change(Doing doing, QString id, QJsonObject body);
// POST /quotations/<id>/<move>/: "send", "approve", "rework" (with the note and
// the new day), "reject" (with the reason) or "reopen".
QCoro::Task<void> move(Doing doing, QString id, QString word, QJsonObject body = {});
// A PDF uploaded to /quotations/<id>/files/ with its CreateKey headers.
QCoro::Task<void> addFile(Doing doing, QString id, UploadFile file, Api::Headers key);
// DELETE /quotations/<id>/; announces the lists only: nothing is left to fetch
// under the quotation's own key.
QCoro::Task<void> remove(Doing doing, QString id);

} // namespace quotation_writes
