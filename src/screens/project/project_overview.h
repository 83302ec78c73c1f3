#pragma once
// The project's overview tab: notices, the steps card, the steps at work now,
// the people and the links to the rest of the project.
#include "api/models/plan.h"
#include "api/models/project.h"
#include "core/observable.h"
#include "data/reader.h"
#include "ui/kit/tappable.h"
#include "ui/rows/status.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class Container;
class Loaded;

class StepRow : public ZdTappable {
    Q_OBJECT
public:
    StepRow(const PlanStep &step, std::function<void(const QString &path)> open, QWidget *parent = nullptr);
    const Lamp &lamp() const { return lamp_; }
    QString detail() const { return detail_; }

private:
    Lamp lamp_;
    QString detail_;
};

class ProjectOverviewTab : public QWidget {
    Q_OBJECT
public:
    using OnTab = std::function<void(int index)>;
    ProjectOverviewTab(Container &container, const QString &projectId, OnTab onTab,
                       std::function<void()> onChangePeople, QWidget *parent = nullptr);

    std::optional<ProjectOverview> overview() const { return overview_->value(); }
    // The sections as shown now, for tests: one per section that is present.
    QWidget *workingNowSection() const { return working_; }
    QWidget *peopleSection() const { return people_; }
    QWidget *changeLink() const { return change_; }
    QList<QWidget *> notices() const { return notices_; }

private:
    QWidget *build(const ProjectOverview &overview);

    Container &container_;
    QString projectId_;
    OnTab onTab_;
    std::function<void()> onChangePeople_;
    ReaderHandle<ProjectOverview> overview_;
    ReaderHandle<QList<PlanStep>> steps_;
    // Whether the window is wide: the layout the view is built for.
    Observable<bool> wide_{false};
    QPointer<QWidget> working_, people_, change_;
    QList<QWidget *> notices_;
};
