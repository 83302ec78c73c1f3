#pragma once
// A button that runs its asynchronous action through attempt(), busy
// meanwhile, so one button never runs its action twice at once. Within the
// window's press grace (press_grace.h) it also takes no press right after its
// action succeeded (what it acts on may have changed under it) nor, inside a
// detail pane, right after it appeared there.
#include "ui/kit/attempt.h"
#include "ui/kit/button.h"

#include <QElapsedTimer>

class ActionButton : public ZdButton {
    Q_OBJECT
public:
    ActionButton(const QString &label, Action action = {}, Btn look = Btn::primary, const QString &icon = {},
                 std::optional<QString> confirmation = std::nullopt, QWidget *parent = nullptr);

    void setAsyncAction(Action action);
    // How a lost answer is settled (attempt's `settle`): the record is read
    // again, and when it shows the action done the confirmation shows.
    void setSettle(Settle settle) { settle_ = std::move(settle); }
    // Whether a press now would be dropped by the grace.
    bool inGrace() const;

signals:
    // After each run, with attempt's result.
    void finished(bool ok);

protected:
    bool event(QEvent *e) override;

private:
    QCoro::Task<void> run();
    Action asyncAction_;
    Settle settle_;
    std::optional<QString> confirmation_;
    QElapsedTimer shown_, succeeded_;
};
