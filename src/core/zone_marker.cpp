/*
 * Builds the text of a zone mark from two addresses and, on Windows, writes such a text into a
 * stream beside the file's content; elsewhere the write does nothing and reports success.
 */
#include "zone_marker.h"

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#endif

namespace {

QByteArray zoneUrlText(const QUrl &url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded();
}

} // namespace

QByteArray zoneIdentifier(const QUrl &downloadedFrom, const QUrl &server) {
    QByteArray text = QByteArrayLiteral("[ZoneTransfer]\r\nZoneId=3\r\n");
    // Encoded addresses hold no line breaks, so neither can end the section.
    if (downloadedFrom.isValid() && !downloadedFrom.isEmpty())
        text += "HostUrl=" + zoneUrlText(downloadedFrom) + "\r\n";
    if (server.isValid() && !server.isEmpty()) text += "ReferrerUrl=" + zoneUrlText(server) + "\r\n";
    return text;
}

bool SystemZoneMarker::markFromOtherComputer(const QString &path, const QByteArray &content) {
#ifdef Q_OS_WIN
    // NTFS names a stream as path:stream, so C:\a.pdf becomes C:\a.pdf:Zone.Identifier and the
    // file's own content stays untouched.
    const std::wstring stream = QDir::toNativeSeparators(path).toStdWString() + L":Zone.Identifier";
    HANDLE file = CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.constData(), DWORD(content.size()), &written, nullptr) &&
                    written == DWORD(content.size());
    // CloseHandle stands first so that the handle is closed even when the write failed or fell
    // short.
    return CloseHandle(file) && ok;
#else
    Q_UNUSED(path);
    Q_UNUSED(content);
    return true;
#endif
}
