/*
 * Ties three screen names to functions that build a new screen from the values of the matched
 * route.
 */
#include "screens/buying/buying_screens.h"

#include "screens/buying/ask_to_buy_screen.h"
#include "screens/buying/purchase_screen.h"
#include "screens/buying/purchases_screen.h"
#include "ui/kit/field.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/router/router.h"

void registerBuyingScreens(ScreenRegistry &screens, Container &container) {
    // The functions run later, when a route is opened, so they hold a pointer to the container,
    // which must outlive the registry's use of them.
    Container *c = &container;
    screens.add(QStringLiteral("PurchasesScreen"),
                [c](const RouteMatch &) -> QWidget * { return new PurchasesScreen(*c); });
    screens.add(QStringLiteral("PurchaseScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new PurchaseScreen(*c, m.value(QStringLiteral("id")));
    });
    screens.add(QStringLiteral("AskToBuyScreen"), [c](const RouteMatch &m) -> QWidget * {
        // A route without lines gives the form an empty list.
        return new AskToBuyScreen(*c, m.optional(QStringLiteral("project")),
                                  m.values.value(QStringLiteral("lines")).toStringList(),
                                  m.optional(QStringLiteral("edit")));
    });
}
