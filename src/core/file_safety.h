#pragma once
// Where downloaded copies of stored files go, and under which names: a
// folder only this user can enter, names that cannot leave it or become a
// device, and only documents and images handed to the system to open.
#include <QString>
#include <stdexcept>

// The copy could not be put on this computer (no temporary folder, a folder
// that is not ours, a failed write). Not the server's failure, so not an ApiError.
class LocalFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One part of a copy's name made safe: path separators, the characters
// Windows refuses in names, control and direction-changing characters become
// "_"; trailing dots and spaces go (so ".." is nothing); a device name
// (CON, NUL, COM1, …) gets a leading "_"; an empty result becomes "file".
QString safeNamePart(const QString &part);

// The copy's file name: the first 8 characters of the id, "-", the name,
// each part made safe on its own.
QString storedCopyName(const QString &fileId, const QString &name);

// Whether a file of this name may be handed to the system's opener: only
// documents and images of the known types (file_types.h), judged as Windows
// judges the name. Anything else (programs, scripts, shortcuts, disk images,
// web pages, macro documents, archives, unknown types) is only saved.
bool opensOnThisComputer(const QString &name);

// The copies' folder inside tempFolder, for this user alone (mode 0700),
// made when missing. Throws LocalFileError when tempFolder is missing or the
// folder found there is not a plain folder of this user's.
QString privateCopyFolder(const QString &tempFolder);
