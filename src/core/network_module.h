#pragma once
#include <memory>

class ApiWire;
class LiveSocket;
class QObject;
class UpdateWire;

// What speaks on the network: the REST calls' wire, the live channel's socket
// and the update server's transfers. Qt's network stack, with the libraries it
// brings (Kerberos, the proxy resolver, ...), takes milliseconds to load that
// the first screen does not need, so these live in a module of their own,
// loaded at their first use. Nothing outside it touches Qt's network classes.
class NetworkModule {
public:
    virtual ~NetworkModule() = default;
    // owner: the QObject the wire's own objects (its network manager, the
    // replies) are children of. The caller deletes the wire before the owner.
    virtual std::unique_ptr<ApiWire> newApiWire(QObject *owner) = 0;
    // A socket that is a child of owner until discarded.
    virtual LiveSocket *newLiveSocket(QObject *owner) = 0;
    virtual std::unique_ptr<UpdateWire> newUpdateWire() = 0;
    // Loads what a first encrypted connection needs (the TLS plug-in and its
    // default configuration). Blocks; safe on any thread.
    virtual void warmUp() = 0;
};

// The module, loaded at the first call: from beside the program, and for a
// program inside the build folder (tests, benchmarks) from where the build put
// it. A client without it cannot run: ends the process with the loader's
// reason. Safe on any thread.
NetworkModule &networkModule();

// The name of the function the module exports, returning its NetworkModule.
#define ZANDREL_NETWORK_MODULE_ENTRY zandrelNetworkModule
