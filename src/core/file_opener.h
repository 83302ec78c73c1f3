#pragma once
#include <QCoroTask>
#include <QString>

// Opens a local file with the application the system associates with it,
// behind an interface so that tests see what would have been opened.
class FileOpener {
public:
    virtual ~FileOpener() = default;

    // True once the system reports that it opened path; false for any other
    // outcome (no application for the type, an opener that failed or could
    // not be started). Never blocks the event loop while it waits.
    virtual QCoro::Task<bool> openFile(QString path) = 0;
};
