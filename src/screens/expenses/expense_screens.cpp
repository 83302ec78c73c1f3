/*
 * Registers a factory for each expense screen under its name, so that a screen is built when its
 * route is opened.
 */
#include "screens/expenses/expense_screens.h"

#include "screens/expenses/add_expense_screen.h"
#include "screens/expenses/expenses_pay_screen.h"
#include "screens/expenses/expenses_screen.h"
#include "ui/router/router.h"

void registerExpenseScreens(ScreenRegistry &screens, Container &container) {
    // The factories copy this pointer and run after the function has returned, so the container
    // must outlive them.
    Container *c = &container;
    screens.add(QStringLiteral("ExpensesScreen"),
                [c](const RouteMatch &) -> QWidget * { return new ExpensesScreen(*c); });
    screens.add(QStringLiteral("AddExpenseScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new AddExpenseScreen(*c, m.optional(QStringLiteral("project")));
    });
    screens.add(QStringLiteral("ExpensesPayScreen"),
                [c](const RouteMatch &) -> QWidget * { return new ExpensesPayScreen(*c); });
}
