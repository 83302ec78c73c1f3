/*
 * Adds factories for the meeting notes and plan history screens, each built for the id in its
 * matched route from a container that must stay alive while the factories can be called.
 */
#include "screens/plan/meeting_screens.h"

#include "screens/plan/meetings_screen.h"
#include "screens/plan/plan_history_screen.h"
#include "ui/router/router.h"

void registerMeetingScreens(ScreenRegistry &registry, Container &container) {
    Container *c = &container;
    registry.add(QStringLiteral("MeetingsScreen"),
                 [c](const RouteMatch &m) -> QWidget * { return new MeetingsScreen(*c, m.value(QStringLiteral("id"))); });
    registry.add(QStringLiteral("PlanHistoryScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new PlanHistoryScreen(*c, m.value(QStringLiteral("id")));
    });
}
