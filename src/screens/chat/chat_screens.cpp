/*
 * Registers a factory for each of the two chat screens under its name; the factories keep a
 * reference to the container, which must therefore outlive the registry's use of them.
 */
#include "screens/chat/chat_screens.h"

#include "screens/chat/chat_rooms_screen.h"
#include "ui/router/router.h"

void registerChatScreens(ScreenRegistry &registry, Container &container) {
    registry.add(QStringLiteral("ChatRoomsScreen"),
                 [&container](const RouteMatch &) { return new ChatRoomsScreen(container); });
    registry.add(QStringLiteral("ChatRoomScreen"), [&container](const RouteMatch &m) {
        return new ChatRoomScreen(container, m.value(QStringLiteral("room")), m.value(QStringLiteral("title")));
    });
}
