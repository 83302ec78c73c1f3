#pragma once
#include "live_topics.h"
#include "session_values.h"
#include "sync_hub.h"
#include "view_settings.h"

#include <QObject>
#include <memory>
#include <stdexcept>

class Api;
class ChatController;
class FileOpener;
class FilePicker;
class Prefs;
class Realtime;
class ReaderRegistry;
class SessionController;
class ServerController;
class TokenStore;
class UpdatePlatform;
template <typename T> class KeyedRegistry;
class Updates;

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
};

// Raised when the container is asked for something main() did not provide.
class NotProvidedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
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

    // The self-update service, one for the whole run, made on first use.
    UpdatePlatform &updatePlatformProvider();
    Updates &updatesProvider();
    // The same, or null when no update platform was given (a test that does
    // not look for updates): what the look after the first frame takes.
    Updates *updatesIfProvided();

    // The data readers (data/reader.h) and the chat rooms' controllers
    // (data/chat_controller.h) held by key for the whole run.
    ReaderRegistry &readers() { return *readers_; }
    KeyedRegistry<ChatController> &chats() { return *chats_; }
    // Choices that screens share while any of them holds one, by key (the plan
    // tab's open step of a project); each goes one turn after its last holder.
    KeyedRegistry<Observable<QString>> &choices() { return *choices_; }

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
    // Last, so that they and their entries go before the services they use.
    std::unique_ptr<ReaderRegistry> readers_;
    std::unique_ptr<KeyedRegistry<ChatController>> chats_;
    std::unique_ptr<KeyedRegistry<Observable<QString>>> choices_;
};
