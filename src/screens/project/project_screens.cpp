/*
 * Tells the router how to build the project, lists and money screens, each from the id in its
 * route, with the project's opening tab as an optional extra.
 */
#include "screens/project/project_screens.h"

#include "screens/project/lists_screen.h"
#include "screens/project/money_screen.h"
#include "screens/project/project_screen.h"
#include "ui/router/router.h"

void registerProjectScreens(ScreenRegistry &screens, Container &container) {
    // The factories run after this function has returned, so the container must live as long as
    // they can be called.
    Container *c = &container;
    screens.add(QStringLiteral("ProjectScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new ProjectScreen(*c, m.value(QStringLiteral("id")), m.optional(QStringLiteral("tab")));
    });
    screens.add(QStringLiteral("ProjectListsScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new ProjectListsScreen(*c, m.value(QStringLiteral("id")));
    });
    screens.add(QStringLiteral("ProjectMoneyScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new ProjectMoneyScreen(*c, m.value(QStringLiteral("id")));
    });
}
