#include "app.h"
#include "core/container.h"
#include "core/prefs.h"
#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zandrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Zandrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZANDREL_VERSION));

    auto prefs = std::make_shared<SettingsPrefs>();
    Container container(ContainerDeps{.prefs = prefs, .tokenStore = nullptr});
    int code = 0;
    {
        ZandrelApp root(container);
        root.show();
        code = app.exec();
    }
    prefs->flush();
    return code;
}
