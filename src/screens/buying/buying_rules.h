#pragma once
// What the buying screens work out from requests alone: the ask-to-buy form's
// arithmetic, the list's groups and filters, and the request screen's lamp,
// state texts and history lines.
#include "api/models/purchase.h"
#include "ui/rows/status.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace ask_to_buy {

// The amount of an item in paise: the text without "," and "₹"; 0 when it is no amount.
qint64 valueOf(const QString &amount);
// "2 kg" gives (2, kg), "2,5kg" (2.5, kg), "1,000 nos" (1000, nos), "a box" (1, a box).
QPair<QString, QString> quantityAndUnit(const QString &howMany);
// Paise as the server's decimal text with two decimals: 150000 gives "1500.00".
QString paiseText(qint64 paise);
// Today when it is a Friday, else the coming Friday.
QDate comingFriday(const QDate &today);

} // namespace ask_to_buy

using PurchaseListGroup = QPair<QString, QList<PurchaseCard>>;

// The requests by status in the fixed group order; empty groups left out.
QList<PurchaseListGroup> purchaseGroups(const QList<PurchaseCard> &list, const QString &ceoName, bool isOwner);
// The wide table's filters: kind ("" for all) then where ("wait", "back", "order",
// "way", "received", "rejected" or "all").
bool purchaseKindPasses(const PurchaseCard &p, const QString &kind);
bool purchaseWherePasses(const PurchaseCard &p, const QString &where);

namespace buying {

// Whether the request waits for this user's approval now.
bool mayApproveNow(const PurchaseDetail &request);
// Whether the request, read again after an answer was lost, shows the move
// `action` done: it stands where that move leads.
bool purchaseShowsDone(const QString &action, const PurchaseDetail &request);
// "Company", or the request's project's name.
QString placeOf(const PurchaseDetail &request);
// The text in curly quotes.
QString quoted(const QString &text);

} // namespace buying

// The screen's lamp: the list's lamp with texts of its own for the first stops.
Lamp purchaseScreenLamp(const PurchaseDetail &request, bool mayApprove);
// The state card's headline and line.
QPair<QString, QString> purchaseStateTexts(const PurchaseDetail &request, bool mayApprove, const QString &ceo,
                                           const QString &me);
// "<who> <what>" of one history line.
QString purchaseEventText(const PurchaseEvent &event, const QString &me);
