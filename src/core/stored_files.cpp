#include "stored_files.h"

#include "api.h"
#include "api_error.h"
#include "container.h"
#include "file_opener.h"
#include "file_picker.h"
#include "file_safety.h"
#include "zone_marker.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

namespace {

bool hasOneOf(const QString &fileName, const QStringList &extensions) {
    const QString suffix = QFileInfo(fileName).suffix();
    for (const QString &ext : extensions)
        if (suffix.compare(ext, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A copy being written: a temporary file beside the target (QSaveFile), which
// takes the target's place only once complete and is removed when it goes
// without that.
struct CopyInProgress {
    explicit CopyInProgress(const QString &path) : file(path) {}
    QSaveFile file;
    qint64 written = 0;
    bool tooBig = false;
    bool writeFailed = false;
};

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

QCoro::Task<QString> saveStoredFile(Api &api, StoredFile file, QString folder, qint64 mostBytes) {
    const QString path = QDir(folder).filePath(storedCopyName(file.id, file.name));
    auto copy = std::make_shared<CopyInProgress>(path);
    if (!copy->file.open(QIODevice::WriteOnly))
        throw LocalFileError(("The copy cannot be written: " + copy->file.errorString()).toStdString());

    // The sink may be called while the reply lingers; it writes only while
    // this call still holds the copy.
    std::weak_ptr<CopyInProgress> into = copy;
    Api::Sink sink = [into, mostBytes](const QByteArray &chunk, qint64 announced) {
        const std::shared_ptr<CopyInProgress> c = into.lock();
        if (!c) return false;
        if (announced > mostBytes || c->written + chunk.size() > mostBytes) {
            c->tooBig = true;
            return false;
        }
        if (c->file.write(chunk) != chunk.size()) {
            c->writeFailed = true;
            return false;
        }
        c->written += chunk.size();
        return true;
    };
    try {
        auto download = api.download(file.url, std::move(sink));
        co_await std::move(download);
    } catch (const ApiError &) {
        if (copy->tooBig)
            throw ApiError(0, QStringLiteral("%1 is larger than 1 GB, too big to open here.").arg(file.name));
        if (copy->writeFailed)
            throw LocalFileError(("The copy cannot be written: " + copy->file.errorString()).toStdString());
        throw;
    }
    if (!copy->file.commit())
        throw LocalFileError(("The copy cannot be written: " + copy->file.errorString()).toStdString());
    co_return path;
}

QCoro::Task<void> openStoredFile(Container &ref, StoredFile file) {
    std::shared_ptr<FileOpener> opener = ref.fileOpenerShared();
    std::shared_ptr<ZoneMarker> marker = ref.zoneMarkerShared();
    Api &api = ref.apiProvider();
    const QByteArray zone = zoneIdentifier(api.urlFor(file.url), QUrl(api.server()));
    const QString folder = privateCopyFolder(QDir::tempPath());

    auto saving = saveStoredFile(api, file, folder);
    const QString path = co_await std::move(saving);
    // Marked before anything can open it. A volume that keeps no marks (FAT)
    // still gets the copy, as a browser's download would.
    if (!marker->markFromOtherComputer(path, zone)) qWarning("the opened copy could not be marked as downloaded");
    // Only documents and images go to the system's opener; anything else could
    // run, so it is left where the user can find it.
    if (!opensOnThisComputer(QFileInfo(path).fileName()))
        throw ApiError(0, QStringLiteral("For your safety, %1 was not opened. It is saved as %2.")
                              .arg(file.name, QDir::toNativeSeparators(path)));
    auto opening = opener->openFile(path);
    const bool opened = co_await std::move(opening);
    if (!opened) throw ApiError(0, QStringLiteral("No app on this device can open %1.").arg(file.name));
}
