#pragma once
#include "core/file_opener.h"

// Opens a file through the desktop's associations (QDesktopServices).
class DesktopFileOpener final : public FileOpener {
public:
    bool openFile(const QString &path) override;
};
