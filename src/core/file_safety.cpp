#include "file_safety.h"

#include "file_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

bool isBidiControl(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool mustReplace(const QString &text, qsizetype i) {
    const QChar c = text.at(i);
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    if (refused.contains(c)) return true;
    if (c.category() == QChar::Other_Control || isBidiControl(c.unicode())) return true;
    // Half of a character (a cut surrogate pair) cannot be written as a name.
    if (c.isHighSurrogate()) return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}

QString withoutTrailingDotsAndSpaces(QString text) {
    while (!text.isEmpty() && (text.back() == u'.' || text.back() == u' ')) text.chop(1);
    return text;
}

// Windows opens a device for these names, whatever follows the first dot.
bool isDeviceName(const QString &name) {
    static const QSet<QString> devices = [] {
        QSet<QString> s{QStringLiteral("con"), QStringLiteral("prn"),    QStringLiteral("aux"),
                        QStringLiteral("nul"), QStringLiteral("conin$"), QStringLiteral("conout$")};
        for (const QString &port : {QStringLiteral("com"), QStringLiteral("lpt")}) {
            for (char d = '0'; d <= '9'; ++d) s.insert(port + QChar(d));
            for (const char16_t sup : {u'\u00b9', u'\u00b2', u'\u00b3'}) s.insert(port + QChar(sup));
        }
        return s;
    }();
    const QString base = withoutTrailingDotsAndSpaces(name.section(u'.', 0, 0)).toLower();
    return devices.contains(base);
}

QString copyFolderName() {
#ifdef Q_OS_UNIX
    // /tmp is shared: the user id keeps one user's folder from another's.
    return QStringLiteral("zandrel-files-%1").arg(::geteuid());
#else
    return QStringLiteral("zandrel-files");
#endif
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthers =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

QString safeNamePart(const QString &part) {
    QString out = part;
    for (qsizetype i = 0; i < part.size(); ++i)
        if (mustReplace(part, i)) out[i] = u'_';
    out = withoutTrailingDotsAndSpaces(out);
    if (out.isEmpty()) return QStringLiteral("file");
    if (isDeviceName(out)) out.prepend(u'_');
    return out;
}

QString storedCopyName(const QString &fileId, const QString &name) {
    return safeNamePart(fileId.left(8)) + u'-' + safeNamePart(name);
}

bool opensOnThisComputer(const QString &name) {
    const std::optional<KnownFileType> type = fileTypeOf(name);
    return type && (type->kind == FileKind::document || type->kind == FileKind::image);
}

QString privateCopyFolder(const QString &tempFolder) {
    if (tempFolder.isEmpty() || !QFileInfo(tempFolder).isDir()) throw LocalFileError("There is no temporary folder.");
    const QString path = QDir(tempFolder).filePath(copyFolderName());

    // Made with the owner's rights from the start, so there is no moment in
    // which another user could put something in it.
    QFileInfo info(path);
    if (!QFileInfo::exists(path) && !info.isSymLink() && !QDir().mkdir(path, kOwnerOnly)) {
        info.refresh();
        if (!info.exists()) throw LocalFileError("The folder for opened files cannot be made.");
    }
    info.refresh();
    if (info.isSymLink() || !info.isDir()) throw LocalFileError("The folder for opened files is not a folder.");
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::geteuid()) throw LocalFileError("The folder for opened files belongs to someone else.");
    if ((info.permissions() & kOthers) || (info.permissions() & kOwnerOnly) != kOwnerOnly) {
        if (!QFile::setPermissions(path, kOwnerOnly))
            throw LocalFileError("The folder for opened files cannot be made private.");
    }
#endif
    return path;
}
