#include "ui/kit/attempt.h"

#include "core/api_error.h"
#include "ui/kit/toast.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<bool> attempt(QWidget *context, Action action, std::optional<QString> done) {
    QPointer<QWidget> ctx(context);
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
        if (ctx)
            toast(ctx, failure);
        co_return false;
    }
    if (done && ctx)
        toast(ctx, *done);
    co_return true;
}
