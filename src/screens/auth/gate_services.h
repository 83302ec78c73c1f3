#pragma once
// What the gate screens need from the running client, handed to them when
// their routes are registered: the session (followed across server changes),
// the way to the current server's requests (data/auth_writes.h) and the
// server address.
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class ServerController;
class SessionController;
class SessionProvider;

struct GateServices {
    SessionProvider *session = nullptr;
    Doing doing;
    ServerController *server = nullptr;

    // The current controller; an ApiError ("Something went wrong.") when the
    // session has none yet, so a button shows it instead of crashing.
    SessionController &controller() const;
};
