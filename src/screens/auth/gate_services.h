#pragma once
// What the gate screens need from the running client, handed to them when
// their routes are registered: the session (followed across server changes),
// the current REST client and the server address.
#include <QCoroTask>
#include <QString>
#include <functional>

class Api;
class ServerController;
class SessionController;
class SessionProvider;

struct GateServices {
    SessionProvider *session = nullptr;
    std::function<Api *()> api;
    ServerController *server = nullptr;

    // The current controller and client; an ApiError ("Something went wrong.")
    // when the client has none yet, so a button shows it instead of crashing.
    SessionController &controller() const;
    Api &rest() const;
};
