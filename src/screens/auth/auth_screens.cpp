/*
 * Fills the route registry with one factory for each gate screen. A factory builds a new widget
 * per call and, where the screen needs services, holds its own copy of them, so it can run after
 * registration has returned. The copied pointers own nothing: the session and server controller
 * must stay valid as long as the screens use them.
 */
#include "screens/auth/auth_screens.h"

#include "screens/auth/join_screen.h"
#include "screens/auth/offline_screen.h"
#include "screens/auth/reset_password_screen.h"
#include "screens/auth/sign_in_screen.h"
#include "screens/auth/starting_screen.h"
#include "screens/auth/waiting_screen.h"
#include "ui/router/router.h"

void registerAuthScreens(ScreenRegistry &registry, GateServices services) {
    registry.add(QStringLiteral("StartingScreen"), [](const RouteMatch &) { return new StartingScreen; });
    registry.add(QStringLiteral("OfflineScreen"),
                 [services](const RouteMatch &) { return new OfflineScreen(services); });
    registry.add(QStringLiteral("SignInScreen"), [services](const RouteMatch &) { return new SignInScreen(services); });
    registry.add(QStringLiteral("JoinScreen"), [services](const RouteMatch &) { return new JoinScreen(services); });
    registry.add(QStringLiteral("ResetPasswordScreen"),
                 [services](const RouteMatch &) { return new ResetPasswordScreen(services); });
    registry.add(QStringLiteral("WaitingScreen"),
                 [services](const RouteMatch &) { return new WaitingScreen(services); });
}
