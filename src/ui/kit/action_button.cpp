/*
 * Turns a press into one awaited run of an asynchronous action. The tap handler drops the press
 * while the button is busy or in its grace. Otherwise run() holds the busy state across attempt(),
 * and a success starts one of the two timers that inGrace() reads.
 */
#include "ui/kit/action_button.h"

#include "ui/kit/press_grace.h"

#include <QEvent>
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
            if (!busy() && !inGrace()) run();
        });
    else
        setAction({});
}

bool ActionButton::inGrace() const {
    const qint64 grace = press_grace::of(this).count();
    if (grace <= 0) return false;
    if (succeeded_.isValid() && succeeded_.elapsed() < grace) return true;
    return shown_.isValid() && shown_.elapsed() < grace && press_grace::inArrivalArea(this);
}

bool ActionButton::event(QEvent *e) {
    if (e->type() == QEvent::Show) shown_.start();
    return ZdButton::event(e);
}

QCoro::Task<void> ActionButton::run() {
    // The button can be deleted during the await, so members are touched afterwards only if self
    // still holds.
    QPointer<ActionButton> self(this);
    setBusy(true);
    // The action lives in this frame: it runs to its end even if the button goes.
    Action action = asyncAction_;
    Settle settle = settle_;
    const bool ok = co_await attempt(this, std::move(action), confirmation_, std::move(settle));
    if (!self) co_return;
    setBusy(false);
    // A failure starts no grace, so it does not delay another try.
    if (ok) succeeded_.start();
    emit finished(ok);
}
