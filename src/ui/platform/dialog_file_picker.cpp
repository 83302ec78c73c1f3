/*
 * Shows a non-blocking open-file dialog and turns its end into the result of a coroutine.
 * chooseFile connects both the dialog's finish and its destruction to one completion object, opens
 * the dialog, then waits for that object's done signal. The completion keeps the first outcome it
 * gets, so a second ending changes nothing.
 */
#include "dialog_file_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <QCoroSignal>

namespace {

// Fires once: when the dialog finishes, or when it goes with its window.
// The waiting caller resumes on the next event-loop turn, outside the
// dialog's signal (or destructor) that ended the choice.
class PickCompletion : public QObject {
    Q_OBJECT
public:
    std::optional<QString> path;
    bool fired = false;
    void fire(std::optional<QString> chosen) {
        if (fired) return;
        fired = true;
        path = std::move(chosen);
        QTimer::singleShot(0, this, [this] { emit done(); });
    }
signals:
    void done();
};

} // namespace

QString fileDialogFilter(const QStringList &extensions) {
    QStringList patterns;
    for (const QString &ext : extensions) {
        const QString clean = ext.trimmed();
        if (clean.isEmpty()) continue;
        // Both case forms are tried and repeats skipped: "7z" gives *.7z and *.7Z, while "001" is
        // the same in both and gives one pattern.
        for (const QString &form : {clean.toLower(), clean.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + form;
            if (!patterns.contains(pattern)) patterns << pattern;
        }
    }
    return patterns.join(u' ');
}

QCoro::Task<std::optional<QString>> DialogFilePicker::chooseFile(QStringList extensions) {
    auto completion = std::make_unique<PickCompletion>();
    PickCompletion *c = completion.get();

    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QString filter = fileDialogFilter(extensions);
    if (!filter.isEmpty()) dialog->setNameFilter(filter);

    QObject::connect(dialog, &QDialog::finished, c, [c, dialog](int result) {
        std::optional<QString> chosen;
        // Anything but an accepted, non-empty path leaves chosen empty, which the caller receives
        // as nullopt.
        if (dialog && result == QDialog::Accepted) {
            const QStringList files = dialog->selectedFiles();
            if (!files.isEmpty() && !files.first().isEmpty()) chosen = files.first();
        }
        if (dialog) dialog->deleteLater();
        c->fire(std::move(chosen));
    });
    // If the dialog is destroyed without finishing, this is what ends the wait. After a normal
    // finish it comes second and is ignored.
    QObject::connect(dialog, &QObject::destroyed, c, [c] { c->fire(std::nullopt); });
    dialog->open();

    co_await qCoro(c, &PickCompletion::done);
    co_return c->path;
}

#include "dialog_file_picker.moc"
