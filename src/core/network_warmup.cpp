#include "core/network_warmup.h"

#include <QSslConfiguration>
#include <QThreadPool>

void warmUpNetworkInBackground() {
    static bool started = false;
    if (started) return;
    started = true;
#if QT_CONFIG(ssl)
    // Thread-safe in Qt: the backend and the default configuration are held
    // behind their own locks, so the main thread waits at most for what is
    // still loading instead of loading it itself.
    QThreadPool::globalInstance()->start([] { (void)QSslConfiguration::defaultConfiguration(); });
#endif
}
