#pragma once
// Files on this computer: choosing one to upload, and opening a file kept on
// the server with the application the system has for it.
#include "api/models/people.h"
#include "upload_file.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

class Api;
class Container;

// The largest file opened here: a bigger one stops while it downloads.
inline constexpr qint64 kMostStoredFileBytes = qint64(1) << 30;

// Lets the user choose one file through the container's file picker. With
// extensions (without dots, such as "pdf") only a file with one of them is
// taken. None when the user cancelled or chose nothing.
QCoro::Task<std::optional<UploadFile>> pickFile(Container &ref, QStringList extensions = {});

// Downloads file through api into folder, named by storedCopyName(). The
// answer is streamed to a temporary file there that takes the copy's place
// only when complete, so a failed or stopped download leaves nothing behind
// (and an earlier copy as it was). Gives the copy's path. Throws the
// download's ApiError; ApiError (status 0) when the file is over mostBytes;
// LocalFileError when the copy cannot be written.
QCoro::Task<QString> saveStoredFile(Api &api, StoredFile file, QString folder, qint64 mostBytes = kMostStoredFileBytes);

// Saves file (saveStoredFile) into this user's folder inside the temporary
// folder, marks it as coming from another computer (the container's
// ZoneMarker), and hands it to the container's file opener. Completes once
// the system opened it.
// Throws ApiError (status 0) naming where the copy is for a type that is not
// opened here (opensOnThisComputer), and when no application opens the copy;
// the download's own ApiError when it fails (nothing is written);
// LocalFileError when the copy cannot be written.
QCoro::Task<void> openStoredFile(Container &ref, StoredFile file);
