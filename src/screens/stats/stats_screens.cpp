/*
 * Tells the screen registry how to build each numbers screen from a matched route.
 */
#include "screens/stats/stats_screens.h"

#include "screens/stats/all_money_screen.h"
#include "screens/stats/people_stats_screen.h"
#include "screens/stats/stats_screen.h"
#include "ui/router/router.h"

void registerStatsScreens(ScreenRegistry &screens, Container &container) {
    // The factories run after this function has returned, so they keep a pointer to the container,
    // which must outlive the registry's use of them.
    Container *c = &container;
    // "/stats/me" has no person; "/stats/person/:id" hands its id in.
    screens.add(QStringLiteral("StatsScreen"), [c](const RouteMatch &m) -> QWidget * {
        // A route without the value yields an empty string, which becomes no person.
        const QString id = m.values.value(QStringLiteral("personId")).toString();
        return new StatsScreen(*c, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    screens.add(QStringLiteral("PeopleStatsScreen"),
                [c](const RouteMatch &) -> QWidget * { return new PeopleStatsScreen(*c); });
    screens.add(QStringLiteral("MoneyScreen"), [c](const RouteMatch &) -> QWidget * { return new MoneyScreen(*c); });
}
