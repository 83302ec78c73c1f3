#pragma once
#include "live_topics.h"
#include "session_values.h"
#include "sync_hub.h"
#include "view_settings.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <vector>

class Api;
class FileOpener;
class FilePicker;
class Prefs;
class Realtime;
class SessionController;
class ServerController;
class TokenStore;
class UpdatePlatform;
class Updates;
class ZoneMarker;

// What main() (or a test) hands to the container. Everything left empty is
// made by the container on first use where that makes sense (the secure token
// store); the preferences must be given. The file picker and opener and the
// update platform are the system's in main() and fakes in tests.
struct ContainerDeps {
    std::shared_ptr<Prefs> prefs;
    std::shared_ptr<TokenStore> tokenStore;
    std::shared_ptr<FilePicker> filePicker{};
    std::shared_ptr<FileOpener> fileOpener{};
    std::shared_ptr<UpdatePlatform> updatePlatform{};
    ViewSettings views{};
    // This container's clock; the process's (appNow(), core/clock.h) when empty.
    // Rows that are handed no moment read appNow(), so a test that wants them
    // on its clock too stands a ClockOverride instead.
    std::function<QDateTime()> clock{};
    // How copies saved from the server are marked as coming from another
    // computer; the system's (zone_marker.h) when empty.
    std::shared_ptr<ZoneMarker> zoneMarker{};
};

// Raised when the container is asked for something main() did not provide.
class NotProvidedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// What a layer above keeps in the container for the run (the data readers and
// the chat controllers, data/data_parts.h): made on first use, and dropped
// before the services it uses when the container goes.
class ContainerPart {
public:
    virtual ~ContainerPart() = default;
};

// Owns the services for the whole run. The chain below the server address
// (Api, and the services that hang below it) is rebuilt as a whole when the
// address changes; chainChanged() then tells whoever holds on to a link to
// fetch it again from here.
class Container : public QObject {
    Q_OBJECT
public:
    explicit Container(ContainerDeps deps, QObject *parent = nullptr);
    ~Container() override;

    Prefs &prefsProvider();
    // Now, by the client's clock.
    QDateTime now() const;
    // The chosen company's calendar day now (company_day.h): the day a form fills in by itself.
    QDate today() const;
    // The views' delays (search typing, connection-lost strip), for the whole run.
    const ViewSettings &viewSettings() const { return deps_.views; }
    ServerController &serverProvider();
    TokenStore &tokenStoreProvider();
    std::shared_ptr<TokenStore> tokenStoreShared();
    Api &apiProvider();

    // Live connection and refresh hub (the chain below Api). The counters,
    // the held topics and the event feed live outside the chain, for the
    // whole run.
    Realtime &realtimeProvider();
    SyncHub &syncHubProvider();
    ChangeTicks &changeTicks() { return ticks_; }
    std::shared_ptr<LiveTopicLease> liveTopicProvider(const QString &topic);
    LiveEvents &liveEventsProvider() { return liveEvents_; }
    Doing doing();

    // The session, the chain's last link: made on first use, and again with
    // every new chain once it was wanted. The values follow the current
    // controller for the whole run and notify only when they change.
    SessionProvider &sessionProvider();
    SessionController &sessionController();
    Observable<QString> &orgIdProvider() { return sessionProvider().orgId(); }
    Observable<bool> &isOwnerProvider() { return sessionProvider().isOwner(); }
    Observable<std::optional<Me>, SameUser> &meProvider() { return sessionProvider().me(); }
    Observable<QString> &myIdProvider() { return sessionProvider().myId(); }

    // Files on this computer (see stored_files.h).
    FilePicker &filePickerProvider() { return *filePickerShared(); }
    std::shared_ptr<FilePicker> filePickerShared();
    FileOpener &fileOpenerProvider() { return *fileOpenerShared(); }
    std::shared_ptr<FileOpener> fileOpenerShared();
    std::shared_ptr<ZoneMarker> zoneMarkerShared();

    // The self-update service, one for the whole run, made on first use.
    UpdatePlatform &updatePlatformProvider();
    Updates &updatesProvider();
    // The same, or null when no update platform was given (a test that does
    // not look for updates): what the look after the first frame takes.
    Updates *updatesIfProvided();

    // The session's values without making the session (parts made before it
    // is wanted follow them from the start).
    SessionProvider &sessionValues() { return session_; }

    // The part of type P, made from the container on first use and kept for
    // the run. P is a ContainerPart constructible from a Container &.
    template <typename P> P &part() {
        const std::type_index key(typeid(P));
        for (auto &[k, held] : parts_)
            if (k == key) return static_cast<P &>(*held);
        auto made = std::make_unique<P>(*this);
        P &out = *made;
        parts_.emplace_back(key, std::move(made));
        return out;
    }

signals:
    // The old chain is gone and a new one is in place.
    void chainChanged();

private:
    // The services made from the server address, in the order they are built.
    // Each link may use the ones above it; they are torn down bottom-up.
    struct Chain {
        std::unique_ptr<Api> api;
        std::unique_ptr<Realtime> realtime;
        std::unique_ptr<SyncHub> hub;
        std::unique_ptr<SessionController> session;
        bool built() const { return api != nullptr; }
    };

    void buildChain();
    void tearDownChain();
    void rebuildChain();
    void buildSession();

    ContainerDeps deps_;
    std::unique_ptr<ServerController> server_;
    Chain chain_;
    ChangeTicks ticks_;
    LiveTopics topics_;
    LiveEvents liveEvents_;
    SessionProvider session_;
    bool sessionWanted_ = false;
    std::unique_ptr<Updates> updates_;
    // Last, so that they go before the services they use.
    std::vector<std::pair<std::type_index, std::unique_ptr<ContainerPart>>> parts_;
};
