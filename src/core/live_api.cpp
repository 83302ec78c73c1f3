/*
 * Forwards every call to the REST client through a guarded pointer; once that client is gone,
 * reads give an empty address or no token.
 */
#include "live_api.h"

#include "api.h"

ApiLiveCredentials::ApiLiveCredentials(Api *api) : api_(api) {}

QString ApiLiveCredentials::server() const { return api_ ? api_->server() : QString(); }

std::optional<QString> ApiLiveCredentials::access() const { return api_ ? api_->access() : std::nullopt; }

std::optional<QString> ApiLiveCredentials::refresh() const { return api_ ? api_->refresh() : std::nullopt; }

QCoro::Task<bool> ApiLiveCredentials::renew() {
    // The coroutine keeps its own pointer, so it no longer needs this object once it waits.
    QPointer<Api> api = api_;
    if (!api) co_return false;
    co_return co_await api->renew();
}

QCoro::Task<void> ApiLiveCredentials::clearTokens() {
    QPointer<Api> api = api_;
    if (api) co_await api->clearTokens();
}

void ApiLiveCredentials::signedOut() {
    if (api_ && api_->onSignedOut) api_->onSignedOut();
}
