/*
 * Registers the factories for the step, meeting notes and plan history screens. Each builds a new
 * screen from the id in the matched route and the shared container. They keep only a pointer to
 * the container, so it must outlive their last call.
 */
#include "screens/plan/plan_screens.h"

#include "screens/plan/meetings_screen.h"
#include "screens/plan/plan_history_screen.h"
#include "screens/plan/step_screen.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"

void registerPlanScreens(ScreenRegistry &screens, Container &container) {
    Container *c = &container;
    screens.add(QStringLiteral("StepScreen"),
                [c](const RouteMatch &m) -> QWidget * { return new StepScreen(*c, m.value(QStringLiteral("id"))); });
    screens.add(QStringLiteral("MeetingsScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new MeetingsScreen(*c, m.value(QStringLiteral("id")));
    });
    screens.add(QStringLiteral("PlanHistoryScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new PlanHistoryScreen(*c, m.value(QStringLiteral("id")));
    });
}
