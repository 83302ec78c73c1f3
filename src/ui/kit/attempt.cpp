#include "ui/kit/attempt.h"

#include "core/api_error.h"
#include "ui/kit/action_area.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/toast.h"

#include <QPointer>
#include <QWidget>

namespace {

// Whether the record shows the action done; a read that fails says no.
QCoro::Task<bool> settledDone(Settle settle) {
    try {
        auto check = settle();
        co_return co_await std::move(check);
    } catch (const std::exception &e) {
        qWarning("Reading a record again failed: %s", e.what());
    } catch (...) {
        qWarning("Reading a record again failed");
    }
    co_return false;
}

} // namespace

QCoro::Task<bool> attempt(QWidget *context, Action action, std::optional<QString> done, Settle settle) {
    QPointer<QWidget> ctx(context);
    // The outcome belongs to the window: it still shows when the pressed button,
    // or the pane around it, was rebuilt or went while the action ran.
    QPointer<OverlayHost> host(context ? OverlayHost::of(context) : nullptr);
    QPointer<ActionArea> area(ActionArea::of(context));
    auto report = [&ctx, &host](const QString &text) {
        if (host)
            toastIn(host, text);
        else if (ctx)
            toast(ctx, text);
    };
    QString failure;
    bool failed = false, lost = false;
    try {
        if (action) co_await action();
    } catch (const ApiError &e) {
        failed = true;
        lost = e.status == 0;
        failure = e.message;
    } catch (const std::exception &e) {
        qWarning("Unhandled error in a user action: %s", e.what());
        co_return false;
    } catch (...) {
        qWarning("Unhandled error in a user action");
        co_return false;
    }
    // With the window gone there is nobody to tell; the record is not read
    // again either, since its readers may have gone with the client (a client
    // torn down ends its calls without an answer).
    if (failed && !ctx && !host) co_return false;
    if (failed && lost && settle) {
        // The server may have done it and only its answer went missing: a
        // press "to try again" would then act a second time.
        auto check = settledDone(std::move(settle));
        if (co_await std::move(check)) {
            if (done) report(*done);
            co_return true;
        }
    }
    if (failed) {
        report(failure);
        co_return false;
    }
    if (area) area->tellSucceeded();
    if (done) report(*done);
    co_return true;
}
