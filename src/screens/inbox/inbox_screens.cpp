/*
 * Registers a factory that makes a new InboxScreen on each call; the container is captured by
 * reference and must outlive it.
 */
#include "screens/inbox/inbox_screens.h"

#include "screens/inbox/inbox_screen.h"
#include "ui/router/router.h"

void registerInboxScreens(ScreenRegistry &registry, Container &container) {
    registry.add(QStringLiteral("InboxScreen"),
                 [&container](const RouteMatch &) { return new InboxScreen(container); });
}
