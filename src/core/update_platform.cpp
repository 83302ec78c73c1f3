#include "update_platform.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString SystemUpdatePlatform::tempFolder() const {
    const QString path = QDir::tempPath();
    return QFileInfo(path).isDir() ? path : QString();
}

QString SystemUpdatePlatform::appFolder() const { return QCoreApplication::applicationDirPath(); }
QString SystemUpdatePlatform::executablePath() const { return QCoreApplication::applicationFilePath(); }
bool SystemUpdatePlatform::executableSigned() const {
    QFile exe(executablePath());
    return exe.open(QIODevice::ReadOnly) && carriesAuthenticodeSignature(exe);
}

QString SystemUpdatePlatform::systemFolder() const {
#ifdef Q_OS_WIN
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return QString::fromWCharArray(folder, int(length));
#else
    return {};
#endif
}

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

namespace {

// Little-endian fields of the image at offset; none past its end.
std::optional<quint32> peRead(QIODevice &file, qint64 offset, int width) {
    if (offset < 0 || !file.seek(offset)) return std::nullopt;
    const QByteArray bytes = file.read(width);
    if (bytes.size() != width) return std::nullopt;
    return width == 2 ? quint32(qFromLittleEndian<quint16>(bytes.constData()))
                      : qFromLittleEndian<quint32>(bytes.constData());
}

} // namespace

bool carriesAuthenticodeSignature(QIODevice &file) {
    // The DOS header's "MZ" and, at 0x3C, where the "PE\0\0" header stands.
    if (peRead(file, 0, 2) != 0x5A4Du) return false;
    const std::optional<quint32> pe = peRead(file, 0x3C, 4);
    if (!pe || peRead(file, *pe, 4) != 0x00004550u) return false;
    const qint64 optionalHeader = qint64(*pe) + 4 + 20; // after the COFF header
    const std::optional<quint32> magic = peRead(file, optionalHeader, 2);
    // The data directories follow the optional header's fixed part, which is
    // longer for 64-bit images; the certificate table is their fifth entry.
    qint64 directories = 0;
    if (magic == 0x10Bu)
        directories = optionalHeader + 96;
    else if (magic == 0x20Bu)
        directories = optionalHeader + 112;
    else
        return false;
    const std::optional<quint32> count = peRead(file, directories - 4, 4);
    if (!count || *count < 5) return false;
    const std::optional<quint32> where = peRead(file, directories + 4 * 8, 4);
    const std::optional<quint32> size = peRead(file, directories + 4 * 8 + 4, 4);
    return where && size && *where > 0 && *size > 0 && qint64(*where) + qint64(*size) <= file.size();
}
