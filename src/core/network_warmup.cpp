#include "core/network_warmup.h"
#include "core/network_module.h"

#include <QThreadPool>

void warmUpNetworkInBackground() {
    static bool started = false;
    if (started) return;
    started = true;
    // The module loads on the worker too: a call on the main thread meanwhile
    // waits for it rather than loading it a second time.
    QThreadPool::globalInstance()->start([] { networkModule().warmUp(); });
}
