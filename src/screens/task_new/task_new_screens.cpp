/*
 * Ties the route name NewTaskScreen to a factory that builds the form from the match's optional
 * project, step and quotation values.
 */
#include "screens/task_new/task_new_screens.h"

#include "screens/task_new/new_task_screen.h"
#include "ui/router/router.h"

void registerNewTaskScreens(ScreenRegistry &registry, Container &container) {
    // The factory runs after this function returns, so the container must outlive it.
    Container *c = &container;
    registry.add(QStringLiteral("NewTaskScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new NewTaskScreen(*c, m.optional(QStringLiteral("project")), m.optional(QStringLiteral("step")),
                                 m.optional(QStringLiteral("quotation")));
    });
}
