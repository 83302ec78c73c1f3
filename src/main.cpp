/*
 * Starts the client: it builds the application, the container of services and the root window,
 * runs the event loop and writes the settings out at the end.
 */
#include "app.h"
#include "core/container.h"
#include "core/memory_policy.h"
#include "core/prefs.h"
#include "core/update_platform.h"
#include "ui/platform/desktop_file_opener.h"
#include "ui/platform/dialog_file_picker.h"
#include <QApplication>

int main(int argc, char **argv) {
    setMemoryPolicy();
    QApplication app(argc, argv);
    // Set before SettingsPrefs is made: a QSettings built without names takes them from the
    // application.
    QCoreApplication::setOrganizationName(QStringLiteral("Zandrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Zandrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZANDREL_VERSION));

    auto prefs = std::make_shared<SettingsPrefs>();
    Container container(ContainerDeps{.prefs = prefs,
                                      .tokenStore = nullptr,
                                      .filePicker = std::make_shared<DialogFilePicker>(),
                                      .fileOpener = std::make_shared<DesktopFileOpener>(),
                                      .updatePlatform = std::make_shared<SystemUpdatePlatform>()});
    int code = 0;
    {
        // The inner block destroys the window before the flush, while the container and app it was
        // built on still exist.
        ZandrelApp root(container);
        root.show();
        code = app.exec();
    }
    prefs->flush();
    return code;
}
