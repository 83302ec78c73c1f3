#pragma once
// The expense sheet: the receipts of a claim and what the server lets the user do
// with it, then the chosen action.
#include "api/models/quotation.h"

#include <QCoroTask>
#include <QList>

class Container;
class QWidget;

namespace expenses {

// The choices of the sheet as (value, label), in their order.
QList<QPair<QString, QString>> sheetChoices(const Expense &e);

// Shows the sheet over `context` and runs what is chosen; ends once it has run or
// the sheet was dismissed. Nothing happens when `context` is gone by then.
QCoro::Task<void> openExpense(QWidget *context, Container &c, Expense e);

} // namespace expenses
