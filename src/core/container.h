#pragma once
#include <QObject>
#include <memory>
#include <stdexcept>

class Api;
class Prefs;
class ServerController;
class TokenStore;

// What main() (or a test) hands to the container. Everything left empty is
// made by the container on first use where that makes sense (the secure token
// store); the preferences must be given.
struct ContainerDeps {
    std::shared_ptr<Prefs> prefs;
    std::shared_ptr<TokenStore> tokenStore;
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
    ServerController &serverProvider();
    TokenStore &tokenStoreProvider();
    std::shared_ptr<TokenStore> tokenStoreShared();
    Api &apiProvider();

signals:
    // The old chain is gone and a new one is in place.
    void chainChanged();

private:
    // The services made from the server address, in the order they are built.
    // Each link may use the ones above it; they are torn down bottom-up.
    struct Chain {
        std::unique_ptr<Api> api;
        bool built() const { return api != nullptr; }
    };

    void buildChain();
    void tearDownChain();
    void rebuildChain();

    ContainerDeps deps_;
    std::unique_ptr<ServerController> server_;
    Chain chain_;
};
