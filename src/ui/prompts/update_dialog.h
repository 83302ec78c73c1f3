#pragma once
// The user's side of the self-update: the silent look after start, the look
// on request with snack bars, and the dialog that offers a release and
// installs it with a progress bar.
#include "core/updates.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ZdButton;
class ZdText;
class QVBoxLayout;

// Looks once per run, silently; getContext is asked only when a release was
// found, and the dialog is offered only while that widget is shown.
QCoro::Task<void> checkUpdatesOnStart(Updates *updates, std::function<QWidget *()> getContext);

// Runs checkUpdatesOnStart once the window has painted its first frame (only
// when self-update is supported); the window is the context.
void checkUpdatesAfterFirstFrame(QWidget *window, Updates *updates);

// Looks on request and reports with snack bars in context's window.
QCoro::Task<void> checkUpdatesNow(Updates *updates, QWidget *context);

// Shows the update dialog in context's window; completes when it closes.
QCoro::Task<void> offerUpdate(Updates *updates, QWidget *context, Release release, QString current);

// "Downloading… 46%" below 1, else "Installing…".
QString updateProgressText(double progress);
// The notes' first four non-empty lines, trimmed, a leading "-" or "*" made a bullet.
QStringList updateNoteLines(const QString &notes);

// The dialog's surface: offered, installing or failed.
class UpdateBox : public QWidget {
    Q_OBJECT
public:
    UpdateBox(Updates *updates, Release release, QString current, QWidget *parent = nullptr);

    std::optional<double> progress() const { return progress_; }
    std::optional<QString> error() const { return error_; }

    // What the box shows now (for tests and accessibility checks).
    QString versionLine() const;
    QStringList noteLines() const;
    bool showsNotes() const;
    bool showsButtons() const;
    QString statusText() const;
    ZdButton *updateButton() const { return updateButton_; }
    ZdButton *laterButton() const { return laterButton_; }

    // "Update now": downloads and installs; a failure brings the buttons back.
    void go();

signals:
    void laterChosen();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> install();
    void render();

    QPointer<Updates> updates_;
    Release release_;
    std::optional<double> progress_;
    std::optional<QString> error_;

    ZdText *version_ = nullptr;
    QWidget *notes_ = nullptr;
    QList<ZdText *> noteTexts_;
    QWidget *actions_ = nullptr;
    ZdText *errorText_ = nullptr;
    QWidget *errorGap_ = nullptr;
    ZdButton *updateButton_ = nullptr;
    ZdButton *laterButton_ = nullptr;
    QWidget *installing_ = nullptr;
    ZdText *status_ = nullptr;
    class UpdateBar *bar_ = nullptr;
};

// The modal layer in the window's overlay host: a dimmed barrier that a tap
// does not close, with the box centred on it.
class UpdateDialog : public QWidget {
    Q_OBJECT
public:
    UpdateDialog(Updates *updates, Release release, QString current, QWidget *parent = nullptr);
    ~UpdateDialog() override;

    UpdateBox *box() const { return box_; }
    bool isClosed() const { return closed_; }
    // Closes the dialog (also what "Later" does).
    void close();

    // The dialog showing in the widget's window, if any.
    static UpdateDialog *current(const QWidget *context);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *) override {}

private:
    void placeBox();
    UpdateBox *box_;
    bool closed_ = false;
};
