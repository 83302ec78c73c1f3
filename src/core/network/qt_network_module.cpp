// The network module: Qt's network stack behind the client's own wires.
#include "core/network/qt_api_wire.h"
#include "core/network/qt_live_socket.h"
#include "core/network/qt_update_wire.h"
#include "core/network_module.h"

#include <QSslConfiguration>

namespace {

class QtNetworkModule final : public NetworkModule {
public:
    std::unique_ptr<ApiWire> newApiWire(QObject *owner) override { return std::make_unique<QtApiWire>(owner); }
    LiveSocket *newLiveSocket(QObject *owner) override { return new QtLiveSocket(owner); }
    std::unique_ptr<UpdateWire> newUpdateWire() override { return std::make_unique<QtUpdateWire>(); }
    void warmUp() override {
#if QT_CONFIG(ssl)
        // Thread-safe in Qt: the backend and the default configuration are held
        // behind their own locks, so another thread waits at most for what is
        // still loading instead of loading it itself.
        (void)QSslConfiguration::defaultConfiguration();
#endif
    }
};

} // namespace

extern "C" Q_DECL_EXPORT NetworkModule *ZANDREL_NETWORK_MODULE_ENTRY() {
    static QtNetworkModule module;
    return &module;
}
