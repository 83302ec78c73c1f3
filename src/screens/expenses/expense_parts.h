#pragma once
// Widget pieces of the expense screens: the tick of a claim to pay, and the
// expense sheet (the receipts of a claim and what the server lets the user do
// with it, then the chosen action).
#include "api/models/quotation.h"
#include "ui/kit/tick.h"

#include <QCoroTask>
#include <QList>
#include <functional>

class Container;
class QWidget;

namespace expenses {

// The tick box of one claim, announced as "Pay <description>" with its ticked state.
class PayTick : public TickButton {
    Q_OBJECT
public:
    PayTick(const Expense &e, bool ticked, std::function<void()> onTap, QWidget *parent = nullptr);
};

// Shows the sheet over `context` and runs what is chosen; ends once it has run or
// the sheet was dismissed. Nothing happens when `context` is gone by then.
QCoro::Task<void> openExpense(QWidget *context, Container &c, Expense e);

} // namespace expenses
