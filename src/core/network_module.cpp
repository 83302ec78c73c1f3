#include "core/network_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

// Whether folder is the build's folder or inside it.
bool insideBuild(const QString &folder) {
    const QString root = QFileInfo(QStringLiteral(ZANDREL_BUILD_ROOT)).canonicalFilePath();
    if (root.isEmpty() || folder.isEmpty()) return false;
#ifdef Q_OS_WIN
    constexpr auto cs = Qt::CaseInsensitive;
#else
    constexpr auto cs = Qt::CaseSensitive;
#endif
    return folder.compare(root, cs) == 0 || folder.startsWith(root + QLatin1Char('/'), cs);
}

NetworkModule *load() {
    // Beside the program. The build's own programs (tests, benchmarks) run from
    // other folders of the build and take it from where the build put it; no
    // other program loads code from a folder it was merely built in.
    QStringList places;
    const QString own = QCoreApplication::instance()
                            ? QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath()
                            : QString();
    if (!own.isEmpty()) places << own;
    if (insideBuild(own)) places << QStringLiteral(ZANDREL_NETWORK_MODULE_DIR);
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
