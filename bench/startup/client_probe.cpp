// The client's start-up, as main.cpp makes it (container, fonts, theme, root window),
// leaving after the first paint of the sign-in screen; or, given a server and a
// stored sign-in (ZANDREL_PROBE_SERVER, ZANDREL_PROBE_ACCESS, ZANDREL_PROBE_REFRESH),
// after the first paint of the home screen with every data view shown on it past
// its spinner. The tokens are kept in memory: the system's credential store would
// time the keyring daemon, not the client.
#include "app.h"
#include "core/container.h"
#include "core/memory_policy.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "probe_report.h"
#include "screens/auth/sign_in_screen.h"
#include "ui/kit/loaded.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"

#include <QApplication>

namespace {

bool insideSignIn(QWidget *w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<SignInScreen *>(w)) return true;
    return false;
}

// Home, with each data view it shows past its spinner.
bool homeSettled(QWidget *window, RouterView *view) {
    if (!view || view->router().path() != QLatin1String("/home")) return false;
    int shown = 0;
    for (const Loaded *l : window->findChildren<Loaded *>()) {
        if (!l->isVisibleTo(window)) continue;
        if (l->showing() == Loaded::Showing::spinner || l->showing() == Loaded::Showing::nothing) return false;
        ++shown;
    }
    return shown > 0;
}

} // namespace

int main(int argc, char **argv) {
    probe::clock().start();
    setMemoryPolicy(); // as the client's own main()
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zandrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Zandrel"));
    probe::mark("application");

    auto prefs = std::make_shared<SettingsPrefs>();
    auto tokens = std::make_shared<MemoryTokenStore>();
    const QString server = qEnvironmentVariable("ZANDREL_PROBE_SERVER");
    const bool restoring = !server.isEmpty();
    if (restoring) {
        prefs->set(QStringLiteral("server"), server);
        tokens->access = qEnvironmentVariable("ZANDREL_PROBE_ACCESS");
        tokens->refresh = qEnvironmentVariable("ZANDREL_PROBE_REFRESH");
    }
    Container container(ContainerDeps{.prefs = prefs, .tokenStore = tokens});
    probe::mark("container");
    ZandrelApp *rootWindow = nullptr;
    RouterView *view = nullptr;
    // The screen itself paints nothing when its opaque parts cover it: the
    // first paint of anything inside it is its first paint.
    probe::PaintWatch watch([&](QWidget *w) {
        if (!restoring) return insideSignIn(w);
        return rootWindow && w->window() == rootWindow && homeSettled(rootWindow, view);
    });
    ZandrelApp root(container);
    rootWindow = &root;
    view = root.findChild<RouterView *>();
    probe::mark("root-window");
    root.show();
    probe::mark("shown");
    return app.exec();
}
