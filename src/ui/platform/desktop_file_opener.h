#pragma once
#include "core/file_opener.h"

#include <QStringList>
#include <chrono>

// Opens a file through the desktop's associations. Where the system call
// itself says whether an application took the file (Windows), through
// QDesktopServices; elsewhere the desktop's opener program (xdg-open, open)
// is started with the path and its exit status is the outcome, since
// QDesktopServices only reports that the program started.
class DesktopFileOpener final : public FileOpener {
public:
    // The desktop's own opener.
    DesktopFileOpener();
    // opener is started with the path as its one argument. An opener still
    // running after `settle` has handed the file to a program that stays in
    // the foreground (the generic xdg-open does so): that counts as opened.
    explicit DesktopFileOpener(QString opener, std::chrono::milliseconds settle = std::chrono::seconds(5));

    QCoro::Task<bool> openFile(QString path) override;

private:
    QString opener_; // empty: QDesktopServices
    std::chrono::milliseconds settle_{5000};
};
