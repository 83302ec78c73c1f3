/*
 * Adds a factory to the registry that builds a new PeopleScreen per call from the container, which
 * must outlive it.
 */
#include "screens/people/people_screens.h"

#include "screens/people/people_screen.h"
#include "ui/router/router.h"

void registerPeopleScreens(ScreenRegistry &screens, Container &container) {
    Container *c = &container;
    screens.add(QStringLiteral("PeopleScreen"), [c](const RouteMatch &) -> QWidget * { return new PeopleScreen(*c); });
}
