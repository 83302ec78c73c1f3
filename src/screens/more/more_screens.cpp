/*
 * Ties two screen names to factories that build a new page per call; they keep pointers, so the
 * container and theme controller must outlive every use of them.
 */
#include "screens/more/more_screens.h"

#include "screens/more/more_screen.h"
#include "screens/more/profile_screen.h"
#include "ui/router/router.h"

void registerMoreScreens(ScreenRegistry &screens, Container &container, ThemeModeController &theme) {
    Container *c = &container;
    ThemeModeController *t = &theme;
    screens.add(QStringLiteral("MoreScreen"),
                [c, t](const RouteMatch &) -> QWidget * { return new MoreScreen(*c, *t); });
    screens.add(QStringLiteral("ProfileScreen"),
                [c, t](const RouteMatch &) -> QWidget * { return new ProfileScreen(*c, *t); });
}
