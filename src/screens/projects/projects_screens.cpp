/*
 * Ties three screen names to factories that build a new widget at each call. The factories hold
 * the container by pointer, so it must outlive them.
 */
#include "screens/projects/projects_screens.h"

#include "screens/projects/projects_screen.h"
#include "screens/projects/standard_steps_screen.h"
#include "screens/projects/start_project_screen.h"
#include "ui/router/router.h"

void registerProjectsScreens(ScreenRegistry &screens, Container &container) {
    Container *c = &container;
    screens.add(QStringLiteral("ProjectsScreen"),
                [c](const RouteMatch &) -> QWidget * { return new ProjectsScreen(*c); });
    screens.add(QStringLiteral("StartProjectScreen"), [c](const RouteMatch &m) -> QWidget * {
        const std::optional<QString> quotation = m.optional(QStringLiteral("quotation"));
        // An empty quotation parameter counts as none; otherwise the form would ask for a
        // quotation whose id is "".
        return new StartProjectScreen(*c, quotation && !quotation->isEmpty() ? quotation : std::nullopt);
    });
    screens.add(QStringLiteral("StandardStepsScreen"),
                [c](const RouteMatch &) -> QWidget * { return new StandardStepsScreen(*c); });
}
