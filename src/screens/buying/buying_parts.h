#pragma once
// Widget pieces of the buying screens: the kind chip, the parts of the request
// screen's body, the four stops of a request and the More menu of a request.
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "core/sync_hub.h"
#include "ui/kit/attempt.h"
#include "ui/prompts/sheets.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class Container;
class KindChip;

namespace buying {

// "General", "Company" or "Project" with its icon.
KindChip *kindChip(const QString &kind);

// The request screen's parts, top to bottom: the head (place, title, lamp, who
// asked), the state card with its stops, the items and their total, the facts,
// the project's money, the bills (adding one, opening one) and the history.
QWidget *headPart(const PurchaseDetail &request, const QString &me, bool mayApprove);
QWidget *statePart(const PurchaseDetail &request, bool mayApprove, const QString &ceo, const QString &me);
QWidget *itemsPart(const PurchaseDetail &request);
QWidget *factsPart(const PurchaseDetail &request);
QWidget *moneyPart(const PurchaseDetail &request, const Project &project, const FinanceDetail &finance);
QWidget *billsPart(const PurchaseDetail &request, QWidget *context, Container &container);
QWidget *historyPart(const QList<PurchaseEvent> &events, const QString &me);

// The More menu's sheet and what the picked entry does.
QCoro::Task<void> runMenu(QWidget *context, Doing ref, PurchaseDetail request, QList<Choice<QString>> choices,
                          Settle cancelled = {});

} // namespace buying

// The four stops of a request, drawn as dots with connectors, names and sub-lines.
class PurchaseStops : public QWidget {
    Q_OBJECT
public:
    PurchaseStops(const PurchaseDetail &request, const QString &ceo, bool mayApprove, QWidget *parent = nullptr);
    static int doneCount(const QString &status);
    // -1 when no stop is current (a received request).
    static int currentIndex(const QString &status);
    QStringList subLines() const { return subs_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString status_;
    QStringList subs_;
};
