#include "ui/kit/action_button.h"

#include <QPointer>

ActionButton::ActionButton(const QString &label, Action action, Btn look, const QString &icon,
                           std::optional<QString> confirmation, QWidget *parent)
    : ZdButton(label, {}, look, icon, parent), confirmation_(std::move(confirmation)) {
    setAsyncAction(std::move(action));
}

void ActionButton::setAsyncAction(Action action) {
    asyncAction_ = std::move(action);
    if (asyncAction_)
        setAction([this] {
            if (!busy())
                run();
        });
    else
        setAction({});
}

QCoro::Task<void> ActionButton::run() {
    QPointer<ActionButton> self(this);
    setBusy(true);
    // The action lives in this frame: it runs to its end even if the button goes.
    Action action = asyncAction_;
    const bool ok = co_await attempt(this, std::move(action), confirmation_);
    if (!self)
        co_return;
    setBusy(false);
    emit finished(ok);
}
