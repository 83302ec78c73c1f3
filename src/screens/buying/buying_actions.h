#pragma once
// Every change a user makes to one purchase request: the moves along its way,
// the sheets that ask for a reason or the order and bill details, deleting it
// and adding a bill; here too the ask-to-buy form's send (AskToBuyScreen::send).
// Each write announces the keys it touched once it is in.
#include "api/models/purchase.h"
#include "core/sync_hub.h"
#include "ui/kit/attempt.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>

class Container;

namespace buying {

// The keys a change to the request announces: the lists, the request and its project.
QStringList changeKeys(const PurchaseDetail &request, bool withRequest = true);
QString purchasePath(const QString &id, const QString &suffix = {});

} // namespace buying

// POST /purchases/<id>/<action>/ with the body ({} when none), then the keys.
QCoro::Task<void> purchaseAct(Doing ref, PurchaseDetail request, QString action, QJsonObject body = {});

// The sheets of the foot bar; each completes when its sheet has closed. A
// reason's move settles a lost answer through `settle` (attempt.h).
QCoro::Task<void> orderPurchase(QWidget *context, Doing ref, PurchaseDetail request);
QCoro::Task<void> receivePurchase(QWidget *context, Doing ref, PurchaseDetail request);
QCoro::Task<void> rejectPurchase(QWidget *context, Doing ref, PurchaseDetail request, Settle settle = {});
QCoro::Task<void> sendPurchaseBack(QWidget *context, Doing ref, PurchaseDetail request, Settle settle = {});
QCoro::Task<void> cancelPurchase(QWidget *context, Doing ref, PurchaseDetail request, Settle settle = {});

// Asks first; after the delete went through the screen closes itself.
QCoro::Task<void> deletePurchase(QWidget *context, Doing ref, PurchaseDetail request);

// The file picker, then the upload marked as a bill.
QCoro::Task<void> addPurchaseBill(QWidget *context, Container &container, PurchaseDetail request);
