#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// The system's open-file dialog, behind an interface so that tests choose
// without a window. main() hands the real one to the container.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Lets the user choose one existing file. extensions are without dots
    // ("pdf"); empty means any file. Completes with the chosen file's full
    // path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFile(QStringList extensions) = 0;
};
