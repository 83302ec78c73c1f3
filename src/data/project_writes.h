#pragma once
// The writes of a project and of the company's project set-up: the project's
// fields and reopening, its material and component lines, its client money,
// starting a project and the standard steps. Each names the keys it announces
// once the server has taken it; a failure raises the server's ApiError and
// announces nothing.
#include "core/api.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace project_writes {

// What a change to one project touches: every project and this one.
QStringList changes(const QString &projectId);

// PATCH "/projects/<id>/". Keys: changes().
QCoro::Task<void> edit(Doing doing, QString projectId, QJsonObject fields);
// POST "/projects/<id>/reopen/" with why. Keys: changes().
QCoro::Task<void> reopen(Doing doing, QString projectId, QString reason);

// POST "/projects/<id>/materials/". Keys: changes().
QCoro::Task<void> addLine(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey);
// PATCH "/materials/<line>/". Keys: changes() of the line's project.
QCoro::Task<void> changeLine(Doing doing, QString projectId, QString lineId, QJsonObject fields);
// DELETE "/materials/<line>/". Keys: changes() of the line's project.
QCoro::Task<void> removeLine(Doing doing, QString projectId, QString lineId);

// PATCH "/projects/<id>/finance/" (the client's PO). Keys: changes().
QCoro::Task<void> changeOrder(Doing doing, QString projectId, QJsonObject fields);
// Upload the PO's file to "/projects/<id>/finance/po-file/". Keys: changes().
QCoro::Task<void> addOrderFile(Doing doing, QString projectId, UploadFile file);
// POST "/projects/<id>/finance/payments/". Keys: changes().
QCoro::Task<void> addPayment(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey);
// PATCH "/projects/<id>/finance/payments/<payment>/". Keys: changes().
QCoro::Task<void> changePayment(Doing doing, QString projectId, QString paymentId, QJsonObject fields);

// A new project: POST "/orgs/<id>/projects/". Keys: every project and every
// quotation. The answer is the project.
QCoro::Task<QJsonValue> start(Doing doing, QString orgId, QJsonObject body, Api::Headers createKey);
// A project from a won quotation: POST "/quotations/<id>/start-project/".
// Keys: every project and quotation, and this quotation.
QCoro::Task<QJsonValue> startFromQuotation(Doing doing, QString quotationId, QJsonObject body, Api::Headers createKey);

// The standard steps, "/orgs/<id>/step-template/": add, change, remove. Keys:
// the company's set-up.
QCoro::Task<void> addStepTemplate(Doing doing, QString orgId, QJsonObject body, Api::Headers createKey);
QCoro::Task<void> changeStepTemplate(Doing doing, QString orgId, QString templateId, QJsonObject fields);
QCoro::Task<void> removeStepTemplate(Doing doing, QString orgId, QString templateId);

} // namespace project_writes
