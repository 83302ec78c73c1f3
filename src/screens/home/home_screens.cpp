#include "screens/home/home_screens.h"

#include "screens/home/home_screen.h"
#include "screens/task_new/new_task_screen.h"
#include "ui/router/router.h"

void registerHomeScreens(ScreenRegistry &registry, Container &container) {
    Container *c = &container;
    registry.add(QStringLiteral("HomeScreen"), [c](const RouteMatch &) -> QWidget * { return new HomeScreen(*c); });
    registry.add(QStringLiteral("NewTaskScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new NewTaskScreen(*c, m.optional(QStringLiteral("project")), m.optional(QStringLiteral("step")),
                                 m.optional(QStringLiteral("quotation")));
    });
}
