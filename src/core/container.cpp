/*
 * Builds the client's services on first request and owns them from then on. The server address
 * feeds a chain of Api, Realtime, SyncHub and, once asked for, the session; asking for one link
 * builds those it needs. A changed address replaces the whole chain, so references to its links
 * last only until then, while preferences, the token store, topics, live events and the session
 * provider stay in place. Platform services must be handed in beforehand, or asking for them
 * throws.
 */
#include "container.h"
#include "api.h"
#include "change_keys.h"
#include "clock.h"
#include "company_day.h"
#include "live_api.h"
#include "prefs.h"
#include "realtime.h"
#include "server_address.h"
#include "session.h"
#include "token_store.h"
#include "update_platform.h"
#include "updates.h"
#include "zone_marker.h"

Container::Container(ContainerDeps deps, QObject *parent) : QObject(parent), deps_(std::move(deps)) {}

Container::~Container() {
    // What holds on to the services goes first, the last made first.
    while (!parts_.empty()) parts_.pop_back();
    updates_.reset();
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
        // Connected once, with the controller; while no chain stands the signal does nothing, as
        // the next build reads the new address anyway.
        connect(server_.get(), &ServerController::changed, this, &Container::rebuildChain);
    }
    return *server_;
}

std::shared_ptr<TokenStore> Container::tokenStoreShared() {
    // Kept in deps_ and not in the chain, so a rebuilt Api gets the same store.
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

    // Live connection and refresh hub.
    chain_.realtime = std::make_unique<Realtime>(std::make_shared<ApiLiveCredentials>(chain_.api.get()));
    // tearDownChain() destroys Realtime before Api, so the callback holds a guarded pointer that
    // turns null instead of dangling.
    chain_.api->onTokens = [live = QPointer<Realtime>(chain_.realtime.get())](const QString &token) {
        if (live) live->reauth(token);
    };
    chain_.hub = std::make_unique<SyncHub>(chain_.realtime.get(), &ticks_);
    // A refused write on a record that moved on: every reader shown reads again, so
    // the screen catches up with what the server says.
    chain_.api->onConflict = [hub = QPointer<SyncHub>(chain_.hub.get())] {
        if (hub) hub->changed({keys::all()});
    };
    topics_.setRealtime(chain_.realtime.get());
    liveEvents_.follow(chain_.realtime.get());

    // Session.
    if (sessionWanted_) buildSession();
}

// The one place where the chain ends, in the reverse order of buildChain().
void Container::tearDownChain() {
    // Session.
    chain_.session.reset();

    // Refresh hub and live connection.
    chain_.hub.reset();
    topics_.setRealtime(nullptr);
    // Both callbacks are cleared while Api still lives, so nothing it does during the rest of the
    // teardown reaches a link already gone.
    if (chain_.api) chain_.api->onTokens = nullptr;
    if (chain_.api) chain_.api->onConflict = nullptr;
    chain_.realtime.reset();
    liveEvents_.follow(nullptr);

    // Api goes last because the session took it by reference and Realtime's credentials were made
    // from a pointer to it.
    chain_.api.reset();
}

Realtime &Container::realtimeProvider() {
    if (!chain_.built()) buildChain();
    return *chain_.realtime;
}

SyncHub &Container::syncHubProvider() {
    if (!chain_.built()) buildChain();
    return *chain_.hub;
}

std::shared_ptr<LiveTopicLease> Container::liveTopicProvider(const QString &topic) {
    if (!chain_.built()) buildChain();
    return topics_.lease(topic);
}

Doing Container::doing() {
    // Doing gets lookups instead of references, so each lookup finds the current chain even after
    // a rebuild. They capture this container, which must outlive their use.
    return Doing([this] { return &apiProvider(); }, [this] { return &syncHubProvider(); });
}

SessionProvider &Container::sessionProvider() {
    // Called for its effect: it makes sure a session exists and that session_ follows it. The
    // reference returned is to the container's own member, so it stays valid when the chain is
    // replaced.
    sessionController();
    return session_;
}

SessionController &Container::sessionController() {
    if (!chain_.built()) buildChain();
    if (!chain_.session) {
        // Survives tearDownChain(), so every later buildChain() makes a new session without being
        // asked.
        sessionWanted_ = true;
        buildSession();
    }
    return *chain_.session;
}

void Container::buildSession() {
    // Needs Api, Realtime and the hub in place, since all three are dereferenced here.
    chain_.session = std::make_unique<SessionController>(*chain_.api, *chain_.realtime, *chain_.hub,
                                                         SessionLinks{liveEvents_, topics_}, prefsProvider());
    session_.follow(chain_.session.get());
}

void Container::rebuildChain() {
    if (!chain_.built()) return;
    tearDownChain();
    buildChain();
    // Sent only once the new chain stands, so a listener that asks for a service gets the new one.
    emit chainChanged();
}

std::shared_ptr<FilePicker> Container::filePickerShared() {
    if (!deps_.filePicker) throw NotProvidedError("filePickerProvider is set in main()");
    return deps_.filePicker;
}

std::shared_ptr<FileOpener> Container::fileOpenerShared() {
    if (!deps_.fileOpener) throw NotProvidedError("fileOpenerProvider is set in main()");
    return deps_.fileOpener;
}

std::shared_ptr<ZoneMarker> Container::zoneMarkerShared() {
    if (!deps_.zoneMarker) deps_.zoneMarker = std::make_shared<SystemZoneMarker>();
    return deps_.zoneMarker;
}

UpdatePlatform &Container::updatePlatformProvider() {
    if (!deps_.updatePlatform) throw NotProvidedError("updatePlatformProvider is set in main()");
    return *deps_.updatePlatform;
}

Updates &Container::updatesProvider() {
    if (!updates_) updates_ = std::make_unique<Updates>(updatePlatformProvider(), &prefsProvider());
    return *updates_;
}

QDateTime Container::now() const { return deps_.clock ? deps_.clock() : appNow(); }

QDate Container::today() const {
    // Reads session_ directly, so asking for the date never builds a chain. Without a company the
    // computer's zone decides.
    const std::optional<Organisation> &org = session_.state().org;
    return companyDay(now(), org ? org->timezone : std::nullopt);
}

// Tests for the platform first, because updatesProvider() throws without one; callers must expect
// null.
Updates *Container::updatesIfProvided() { return deps_.updatePlatform ? &updatesProvider() : nullptr; }
