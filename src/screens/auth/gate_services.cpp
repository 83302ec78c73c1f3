#include "screens/auth/gate_services.h"

#include "core/api_error.h"
#include "core/session.h"
#include "core/session_values.h"
#include "screens/auth/gate_screens.h"
#include "screens/auth/join_screen.h"
#include "screens/auth/reset_password_screen.h"
#include "screens/auth/sign_in_screen.h"
#include "ui/router/router.h"

SessionController &GateServices::controller() const {
    SessionController *c = session ? session->controller() : nullptr;
    if (!c) throw ApiError(0, ApiError::somethingWrongMessage());
    return *c;
}

Api &GateServices::rest() const {
    Api *a = api ? api() : nullptr;
    if (!a) throw ApiError(0, ApiError::somethingWrongMessage());
    return *a;
}

void registerGateScreens(ScreenRegistry &registry, GateServices services) {
    registry.add(QStringLiteral("StartingScreen"), [](const RouteMatch &) { return new StartingScreen; });
    registry.add(QStringLiteral("OfflineScreen"), [services](const RouteMatch &) { return new OfflineScreen(services); });
    registry.add(QStringLiteral("SignInScreen"), [services](const RouteMatch &) { return new SignInScreen(services); });
    registry.add(QStringLiteral("JoinScreen"), [services](const RouteMatch &) { return new JoinScreen(services); });
    registry.add(QStringLiteral("ResetPasswordScreen"),
                 [services](const RouteMatch &) { return new ResetPasswordScreen(services); });
    registry.add(QStringLiteral("WaitingScreen"), [services](const RouteMatch &) { return new WaitingScreen(services); });
}
