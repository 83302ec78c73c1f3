#pragma once
#include <QString>

// Opens a local file with the application the system associates with it,
// behind an interface so that tests see what would have been opened.
class FileOpener {
public:
    virtual ~FileOpener() = default;

    // True when the system reports that it opened path.
    virtual bool openFile(const QString &path) = 0;
};
