#pragma once
// Every change a user makes to one purchase request: the moves along its way,
// the sheets that ask for a reason or the order and bill details, deleting it
// and adding a bill; here too the ask-to-buy form's send (AskToBuyScreen::send).
// The requests themselves are purchase_writes (data/purchase_writes.h).
#include "api/models/purchase.h"
#include "core/sync_hub.h"
#include "ui/kit/attempt.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>

class Container;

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
