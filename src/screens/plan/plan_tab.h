#pragma once
// The plan tab of a project: the summary card, the steps grouped by track, and
// either the chosen step's panel beside them (full width) or its tasks unfolded
// under its row (narrower). The open step is kept per project while a plan tab
// of that project is shown and holds it (kPlanOpenStep), so it survives
// re-fetches and the switch of layout; the project screen builds the tab once,
// hands it the project as it loads and tells it whether it is the tab shown.
#include "api/models/plan.h"
#include "api/models/project.h"
#include "api/models/task.h"
#include "core/observable.h"
#include "core/shared_state.h"
#include "core/sync_hub.h"
#include "data/reader.h"
#include "ui/kit/tappable.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class Container;
class Loaded;
class ZdText;

// The tasks of one step: a row per task that is not cancelled, "No tasks yet"
// when none (also while they load or after a failure), "New task" while the step
// is in progress in an open project, and "Open the step" when offered and the
// step may be finished.
class StepTasks : public QWidget {
    Q_OBJECT
public:
    StepTasks(Container &container, const Project &project, const PlanStep &step, bool offerOpen,
              QWidget *parent = nullptr);
    // The tasks shown, in order.
    QStringList shownTitles() const;

private:
    void rebuild();
    Container &c_;
    Project project_;
    PlanStep step_;
    bool offerOpen_;
    ReaderHandle<QList<TaskCard>> tasks_;
    QPointer<QWidget> content_;
};

// One step's line in the tree (the tappable head; an unfolded row holds its
// tasks under it in a PlanStepRow).
class PlanStepHead : public ZdTappable {
    Q_OBJECT
public:
    PlanStepHead(const Project &project, const PlanStep &step, bool selected, bool inlineLayout,
                 std::function<void()> onTap, std::function<void()> turnOn);
    QString subLine() const { return subLine_; }
    bool hasProgress() const { return progress_ >= 0; }
    qreal progress() const { return progress_; }
    QString trailing() const { return trailing_; } // the chevron's icon name, empty when none

private:
    QString subLine_;
    qreal progress_ = -1;
    QString trailing_;
};

class PlanStepRow : public QWidget {
    Q_OBJECT
public:
    PlanStepRow(Container &container, const Project &project, const PlanStep &step, bool selected, bool inlineLayout,
                std::function<void()> onTap, std::function<void()> turnOn);
    const QString &stepId() const { return stepId_; }
    bool selected() const { return selected_; }
    PlanStepHead *head() const { return head_; }
    StepTasks *tasks() const { return tasks_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString stepId_;
    bool selected_;
    bool inline_;
    PlanStepHead *head_;
    StepTasks *tasks_ = nullptr;
};

// The chosen step in the full layout.
class StepPanel : public QWidget {
    Q_OBJECT
public:
    StepPanel(Container &container, const Project &project, const PlanStep &step, QWidget *parent = nullptr);
    const QString &stepId() const { return stepId_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString stepId_;
};

class PlanTab : public QWidget {
    Q_OBJECT
public:
    PlanTab(Container &container, const Project &project, QWidget *parent = nullptr);
    ~PlanTab() override;

    void setProject(const Project &project);
    std::optional<QString> openStep() const;
    void setOpenStep(std::optional<QString> id);
    // Only the tab shown holds the open step: another tab chosen lets go of it,
    // so it is forgotten unless another plan tab of the project holds it.
    void setActive(bool active);
    bool active() const { return bool(openStep_); }
    Loaded *loaded() const { return loaded_; }
    // The layout as last built.
    bool fullLayout() const { return full_.value(); }

private:
    QWidget *build(const QList<PlanStep> &steps);
    QWidget *tree(const QList<PlanStep> &steps, const std::optional<QString> &marked, bool inlineLayout);
    void tapped(const PlanStep &step, bool selected, bool inlineLayout);

    Container &c_;
    Project project_;
    // What of the project the tree shows (its status, who may change the plan,
    // the manager and the checker), so that other news of it builds nothing.
    Observable<QString> projectFacts_;
    ReaderHandle<QList<PlanStep>> steps_;
    std::shared_ptr<Observable<QString>> openStep_; // its value empty: none; null while not shown
    // The layout: the tree beside the panel (full width), else unfolded rows.
    Observable<bool> full_{false};
    Loaded *loaded_ = nullptr;
};

// The open step of a project's plan tabs (empty: none), per project, shared by
// every holder; forgotten one turn after the last holder goes.
extern const StateKey<QString> kPlanOpenStep;

// The "Add a step" form; true when a step was added.
QCoro::Task<bool> addStep(QWidget *context, Doing ref, QString projectId);
