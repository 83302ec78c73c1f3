#include "ui/kit/attempt.h"

#include "core/api_error.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/toast.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<bool> attempt(QWidget *context, Action action, std::optional<QString> done) {
    QPointer<QWidget> ctx(context);
    // The outcome belongs to the window: it still shows when the pressed button,
    // or the pane around it, was rebuilt or went while the action ran.
    QPointer<OverlayHost> host(context ? OverlayHost::of(context) : nullptr);
    auto report = [&ctx, &host](const QString &text) {
        if (host) toastIn(host, text);
        else if (ctx) toast(ctx, text);
    };
    QString failure;
    bool failed = false;
    try {
        if (action)
            co_await action();
    } catch (const ApiError &e) {
        failed = true;
        failure = e.message;
    } catch (const std::exception &e) {
        qWarning("Unhandled error in a user action: %s", e.what());
        co_return false;
    } catch (...) {
        qWarning("Unhandled error in a user action");
        co_return false;
    }
    if (failed) {
        report(failure);
        co_return false;
    }
    if (done) report(*done);
    co_return true;
}
