#include "container.h"
#include "api.h"
#include "prefs.h"
#include "server_address.h"
#include "token_store.h"

Container::Container(ContainerDeps deps, QObject *parent) : QObject(parent), deps_(std::move(deps)) {}

Container::~Container() {
    tearDownChain();
    server_.reset();
}

Prefs &Container::prefsProvider() {
    if (!deps_.prefs) throw NotProvidedError("prefsProvider is set in main()");
    return *deps_.prefs;
}

ServerController &Container::serverProvider() {
    if (!server_) {
        server_ = std::make_unique<ServerController>(prefsProvider());
        connect(server_.get(), &ServerController::changed, this, &Container::rebuildChain);
    }
    return *server_;
}

std::shared_ptr<TokenStore> Container::tokenStoreShared() {
    if (!deps_.tokenStore) deps_.tokenStore = std::make_shared<SecureTokenStore>();
    return deps_.tokenStore;
}

TokenStore &Container::tokenStoreProvider() { return *tokenStoreShared(); }

Api &Container::apiProvider() {
    if (!chain_.built()) buildChain();
    return *chain_.api;
}

// The one place where the chain is made. New links go below the ones they use.
void Container::buildChain() {
    chain_.api = std::make_unique<Api>(serverProvider().address(), tokenStoreShared());
}

// The one place where the chain ends, in the reverse order of buildChain().
void Container::tearDownChain() {
    chain_.api.reset();
}

void Container::rebuildChain() {
    if (!chain_.built()) return;
    tearDownChain();
    buildChain();
    emit chainChanged();
}
