/*
 * Adapts the REST client to the interface through which the live connection reads and renews
 * tokens.
 */
#pragma once
#include "live_credentials.h"

#include <QPointer>

class Api;

// The REST client as the live connection sees it.
class ApiLiveCredentials : public LiveCredentials {
public:
    explicit ApiLiveCredentials(Api *api);
    QString server() const override;
    std::optional<QString> access() const override;
    std::optional<QString> refresh() const override;
    QCoro::Task<bool> renew() override;
    QCoro::Task<void> clearTokens() override;
    void signedOut() override;

private:
    // Not owned: it turns null when the client is destroyed.
    QPointer<Api> api_;
};
