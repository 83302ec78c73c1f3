/*
 * Tells the registry how to build both task screens from a matched route. The factories hold the
 * container by reference, so it must outlive them.
 */
#include "screens/task/task_screens.h"

#include "screens/task/task_list_screen.h"
#include "screens/task/task_screen.h"
#include "ui/router/router.h"

void registerTaskScreens(ScreenRegistry &registry, Container &container) {
    registry.add(QStringLiteral("TaskScreen"), [&container](const RouteMatch &m) {
        return new TaskScreen(container, m.value(QStringLiteral("id")));
    });
    registry.add(QStringLiteral("TaskListScreen"), [&container](const RouteMatch &m) {
        return new TaskListScreen(container, m.optional(QStringLiteral("title")), m.optional(QStringLiteral("path")));
    });
}
