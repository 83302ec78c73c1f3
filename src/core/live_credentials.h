#pragma once
#include <QCoroTask>
#include <QString>
#include <optional>

// What the live connection needs of the REST client: the server address, the
// tokens, the one shared renewal, and the forced sign-out for close code 4403.
class LiveCredentials {
public:
    virtual ~LiveCredentials() = default;
    virtual QString server() const = 0;
    virtual std::optional<QString> access() const = 0;
    virtual std::optional<QString> refresh() const = 0;
    // True when new tokens are in place.
    virtual QCoro::Task<bool> renew() = 0;
    virtual QCoro::Task<void> clearTokens() = 0;
    // The REST client's signed-out callback, when one is set.
    virtual void signedOut() = 0;
};
