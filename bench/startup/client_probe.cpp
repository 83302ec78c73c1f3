// The client's start-up, as main.cpp makes it (container, fonts, theme, root window),
// leaving after the first paint of the sign-in screen. The tokens are kept in memory:
// the system's credential store would time the keyring daemon, not the client.
#include "app.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "probe_report.h"
#include "screens/auth/sign_in_screen.h"

#include <QApplication>

int main(int argc, char **argv) {
    probe::clock().start();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zandrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Zandrel"));
    probe::mark("application");

    auto prefs = std::make_shared<SettingsPrefs>();
    Container container(ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
    probe::mark("container");
    // The screen itself paints nothing when its opaque parts cover it: the
    // first paint of anything inside it is its first paint.
    probe::PaintWatch watch([](QWidget *w) {
        for (; w; w = w->parentWidget())
            if (qobject_cast<SignInScreen *>(w))
                return true;
        return false;
    });
    ZandrelApp root(container);
    probe::mark("root-window");
    root.show();
    probe::mark("shown");
    return app.exec();
}
