#include "update_platform.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString SystemUpdatePlatform::tempFolder() const {
    const QString path = QDir::tempPath();
    return QFileInfo(path).isDir() ? path : QString();
}

QString SystemUpdatePlatform::appFolder() const { return QCoreApplication::applicationDirPath(); }
QString SystemUpdatePlatform::executablePath() const { return QCoreApplication::applicationFilePath(); }
qint64 SystemUpdatePlatform::processId() const { return QCoreApplication::applicationPid(); }
QProcessEnvironment SystemUpdatePlatform::environment() const { return QProcessEnvironment::systemEnvironment(); }

bool SystemUpdatePlatform::startDetached(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

void SystemUpdatePlatform::exitProcess(int code) {
    // Leaves the event loop; main() returns and the process ends, letting go
    // of the files that the update script is about to replace.
    QCoreApplication::exit(code);
}

bool SystemUpdatePlatform::isWindows() const {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}
