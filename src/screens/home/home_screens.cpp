/*
 * Registers the factory of the dashboard; it keeps a pointer to the container, which must outlive
 * the registry.
 */
#include "screens/home/home_screens.h"

#include "screens/home/home_screen.h"
#include "ui/router/router.h"

void registerHomeScreens(ScreenRegistry &registry, Container &container) {
    Container *c = &container;
    registry.add(QStringLiteral("HomeScreen"), [c](const RouteMatch &) -> QWidget * { return new HomeScreen(*c); });
}
