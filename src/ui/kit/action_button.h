#pragma once
// A button that runs its asynchronous action through attempt(), busy
// meanwhile, so one button never runs its action twice at once.
#include "ui/kit/attempt.h"
#include "ui/kit/button.h"

class ActionButton : public ZdButton {
    Q_OBJECT
public:
    ActionButton(const QString &label, Action action = {}, Btn look = Btn::primary, const QString &icon = {},
                 std::optional<QString> confirmation = std::nullopt, QWidget *parent = nullptr);

    void setAsyncAction(Action action);

signals:
    // After each run, with attempt's result.
    void finished(bool ok);

private:
    QCoro::Task<void> run();
    Action asyncAction_;
    std::optional<QString> confirmation_;
};
