/*
 * Registers a builder for each of the two quotation screens under the name the routes use.
 */
#include "screens/quotations/quotation_screens.h"

#include "screens/quotations/quotation_screen.h"
#include "screens/quotations/quotations_screen.h"
#include "ui/router/router.h"

void registerQuotationScreens(ScreenRegistry &registry, Container &container) {
    // The builders keep this pointer, so the container must outlive the registry's use of them.
    Container *c = &container;
    registry.add(QStringLiteral("QuotationsScreen"),
                 [c](const RouteMatch &) -> QWidget * { return new QuotationsScreen(*c); });
    registry.add(QStringLiteral("QuotationScreen"), [c](const RouteMatch &m) -> QWidget * {
        // The quotation's id comes from the matched route.
        return new QuotationScreen(*c, m.value(QStringLiteral("id")));
    });
}
