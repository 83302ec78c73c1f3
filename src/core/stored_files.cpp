#include "stored_files.h"

#include "api.h"
#include "api_error.h"
#include "container.h"
#include "file_opener.h"
#include "file_picker.h"
#include "file_safety.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool hasOneOf(const QString &fileName, const QStringList &extensions) {
    const QString suffix = QFileInfo(fileName).suffix();
    for (const QString &ext : extensions)
        if (suffix.compare(ext, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Replaces the file at path only once every byte is on disk.
void writeWhole(const QString &path, const QByteArray &data) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        throw LocalFileError(("The copy cannot be written: " + out.errorString()).toStdString());
}

} // namespace

QCoro::Task<std::optional<UploadFile>> pickFile(Container &ref, QStringList extensions) {
    // Held here: the picker outlives this call even if the container goes first.
    std::shared_ptr<FilePicker> picker = ref.filePickerShared();
    auto choosing = picker->chooseFile(extensions);
    const std::optional<QString> path = co_await choosing;
    if (!path || path->isEmpty()) co_return std::nullopt;
    const QFileInfo info(*path);
    // A dialog's filter can be typed past; the list decides.
    if (!extensions.isEmpty() && !hasOneOf(info.fileName(), extensions)) co_return std::nullopt;
    co_return UploadFile{info.fileName(), info.absoluteFilePath()};
}

QCoro::Task<void> openStoredFile(Container &ref, StoredFile file) {
    std::shared_ptr<FileOpener> opener = ref.fileOpenerShared();
    const QString copyName = storedCopyName(file.id, file.name);

    auto download = ref.apiProvider().bytes(file.url);
    const QByteArray data = co_await download;

    const QString path = QDir(privateCopyFolder(QDir::tempPath())).filePath(copyName);
    writeWhole(path, data);
    // Only documents and images go to the system's opener; anything else could
    // run, so it is left where the user can find it.
    if (!opensOnThisComputer(copyName))
        throw ApiError(0, QStringLiteral("For your safety, %1 was not opened. It is saved as %2.")
                              .arg(file.name, QDir::toNativeSeparators(path)));
    if (!opener->openFile(path))
        throw ApiError(0, QStringLiteral("No app on this device can open %1.").arg(file.name));
}
