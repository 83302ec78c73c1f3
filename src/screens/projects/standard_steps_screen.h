#pragma once
// The company's standard steps, from which every new plan starts: one list on
// phones, three columns by track on wide pages. The owner adds, changes and
// removes them; the server decides what each kind of step allows.
#include "api/models/plan.h"
#include "data/readers.h"
#include "ui/scaffold/screen.h"

class Container;
class Loaded;

class StandardStepsScreen : public Screen {
    Q_OBJECT
public:
    explicit StandardStepsScreen(Container &container, QWidget *parent = nullptr);
    ~StandardStepsScreen() override;

    Loaded *phoneList() const { return phone_; }
    Loaded *wideList() const { return wide_; }

    QCoro::Task<void> add();
    QCoro::Task<void> openMenu(StepTemplate step);
    QCoro::Task<void> change(StepTemplate step);
    QCoro::Task<void> remove(StepTemplate step);

private:
    QWidget *phoneBody(const QList<StepTemplate> &steps);
    QWidget *wideBody(const QList<StepTemplate> &steps);
    QWidget *row(const StepTemplate &step, int position, bool phone);

    Container &c_;
    ReaderHandle<QList<StepTemplate>> steps_;
    Loaded *phone_ = nullptr;
    Loaded *wide_ = nullptr;
};
