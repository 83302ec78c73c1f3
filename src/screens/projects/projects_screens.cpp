#include "screens/projects/projects_screens.h"

#include "screens/projects/projects_screen.h"
#include "ui/router/router.h"

void registerProjectsScreens(ScreenRegistry &screens, Container &container) {
    Container *c = &container;
    screens.add(QStringLiteral("ProjectsScreen"), [c](const RouteMatch &) -> QWidget * { return new ProjectsScreen(*c); });
}
