#pragma once
#include "core/file_picker.h"

#include <QStringList>

// The name filter that limits the dialog to extensions ("pdf" → "*.pdf *.PDF",
// since some systems' dialogs match case-sensitively); empty for any file.
QString fileDialogFilter(const QStringList &extensions);

// The system's open-file dialog over the active window, without a title of
// its own, in its default folder. Shown with open(), never exec().
class DialogFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> chooseFile(QStringList extensions) override;
};
