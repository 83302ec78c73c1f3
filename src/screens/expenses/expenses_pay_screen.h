#pragma once
// The owner's pay-back: every waiting claim starts ticked, the owner unticks what
// was not paid, says how the money went and marks the rest as paid. The phone
// screen here; the wide expense list carries the same as a pane.
#include "api/models/quotation.h"
#include "data/readers.h"
#include "screens/expenses/expense_rules.h"
#include "ui/scaffold/screen.h"

#include <QPointer>

class ActionButton;
class Container;
class Doing;
class Loaded;

namespace expenses {

// "The waiting list" reader: the company's claims that wait for the owner.
ReaderHandle<QList<Expense>> waitingProvider(Container &c);

} // namespace expenses

class ExpensesPayScreen : public Screen {
    Q_OBJECT
public:
    explicit ExpensesPayScreen(Container &container, QWidget *parent = nullptr);
    ~ExpensesPayScreen() override;

    const expenses::PayTicks &ticks() const { return ticks_.value(); }
    void toggle(const QString &id);
    QString paidHow() const { return how_.value(); }
    void setPaidHow(const QString &how);
    // The waiting claims as loaded (empty while none is).
    QList<Expense> waiting() const;
    Loaded *loaded() const { return loaded_; }
    ActionButton *payButton() const { return pay_; }
    QString footNote() const;

    QCoro::Task<void> pay();

private:
    QWidget *body();
    void seedTicks();
    void renderFoot();

    Container &c_;
    ReaderHandle<QList<Expense>> waiting_;
    // The owner's ticks and way of paying: the body is drawn from them.
    Observable<expenses::PayTicks> ticks_;
    Observable<QString> how_{QStringLiteral("UPI")};
    Loaded *loaded_ = nullptr;
    QPointer<ActionButton> pay_;
    QPointer<QWidget> foot_;
};
