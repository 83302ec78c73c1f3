#include "core/network_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

NetworkModule *load() {
    // Beside the program when it is installed; where the build put it for the
    // build's own programs (tests, benchmarks) that run from other folders.
    QStringList places;
    if (QCoreApplication::instance()) places << QCoreApplication::applicationDirPath();
    places << QStringLiteral(ZANDREL_NETWORK_MODULE_DIR);
    QStringList reasons;
    for (const QString &place : places) {
        const QString path = QDir(place).filePath(QStringLiteral(ZANDREL_NETWORK_MODULE_FILE));
        if (!QFileInfo::exists(path)) continue;
        // Never unloaded: the objects it made live to the end of the run.
        auto *library = new QLibrary(path);
        using Entry = NetworkModule *(*)();
        if (const auto entry = Entry(library->resolve(QT_STRINGIFY(ZANDREL_NETWORK_MODULE_ENTRY))))
            if (NetworkModule *module = entry()) return module;
        reasons << library->errorString();
        delete library;
    }
    if (reasons.isEmpty())
        reasons << QStringLiteral("%1 is in none of %2")
                       .arg(QStringLiteral(ZANDREL_NETWORK_MODULE_FILE), places.join(u", "));
    qFatal("the network module could not be loaded: %s", qPrintable(reasons.join(u"; ")));
}

} // namespace

NetworkModule &networkModule() {
    static NetworkModule *const module = load();
    return *module;
}
