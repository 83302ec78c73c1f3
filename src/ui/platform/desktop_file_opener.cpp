#include "desktop_file_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace {

// What one run of the opener program decided, and who waits for it.
struct OpenerOutcome {
    std::optional<bool> opened;
    std::coroutine_handle<> waiter;
};

// The state is shared, so a copy of this awaiter reads the same outcome.
struct OpenerDecision {
    std::shared_ptr<OpenerOutcome> outcome;
    bool await_ready() const noexcept { return outcome->opened.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { outcome->waiter = h; }
    bool await_resume() const noexcept { return outcome->opened.value_or(false); }
};

// One run of the opener program. It decides once: opened (exit status 0, or
// still running when the settle time is up) or not (another status, a crash,
// a program that does not start); the waiting caller resumes on the next
// event-loop turn, outside the process's signal. The run and its process go
// when the process ends, however long the program runs on after the decision,
// or with the application (a program the opener started stays open).
class OpenerRun final : public QObject {
public:
    OpenerRun(const QString &program, const QString &path, std::chrono::milliseconds settle,
              std::shared_ptr<OpenerOutcome> outcome)
        : QObject(QCoreApplication::instance()), outcome_(std::move(outcome)) {
        auto *process = new QProcess(this);
        process->setProgram(program);
        process->setArguments({path});
        process->setStandardInputFile(QProcess::nullDevice());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            decide(status == QProcess::NormalExit && code == 0);
            deleteLater();
        });
        connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart) return;
            decide(false);
            deleteLater();
        });
        auto *settled = new QTimer(this);
        settled->setSingleShot(true);
        connect(settled, &QTimer::timeout, this, [this] { decide(true); });
        settled->start(settle);
        process->start();
    }

private:
    void decide(bool opened) {
        if (outcome_->opened) return;
        outcome_->opened = opened;
        if (const auto h = std::exchange(outcome_->waiter, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<OpenerOutcome> outcome_;
};

} // namespace

#ifdef Q_OS_WIN
DesktopFileOpener::DesktopFileOpener() = default;
#elif defined(Q_OS_MACOS)
DesktopFileOpener::DesktopFileOpener() : opener_(QStringLiteral("/usr/bin/open")) {}
#else
DesktopFileOpener::DesktopFileOpener() : opener_(QStringLiteral("xdg-open")) {}
#endif

DesktopFileOpener::DesktopFileOpener(QString opener, std::chrono::milliseconds settle)
    : opener_(std::move(opener)), settle_(settle) {}

QCoro::Task<bool> DesktopFileOpener::openFile(QString path) {
    if (opener_.isEmpty()) co_return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    auto outcome = std::make_shared<OpenerOutcome>();
    new OpenerRun(opener_, path, settle_, outcome);
    // Named: GCC 12 destroys a temporary awaiter of a co_await twice.
    OpenerDecision decision{outcome};
    const bool opened = co_await decision;
    co_return opened;
}
