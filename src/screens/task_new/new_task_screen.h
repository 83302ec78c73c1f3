#pragma once
// The form that gives a task: to oneself or to people of the company (the
// first picked is responsible), as project work in a step or as general work.
// Text fields live for the form's life; every other block is drawn again from
// the form's state after each tap.
#include "api/models/people.h"
#include "api/models/plan.h"
#include "api/models/project.h"
#include "core/api_error.h"
#include "core/create_key.h"
#include "data/reader.h"
#include "screens/task_new/task_new_rules.h"
#include "ui/scaffold/screen.h"

#include <QPointer>

class ActionButton;
class QScrollArea;
class Container;
class ZdField;
class ZdText;

class NewTaskScreen : public Screen {
    Q_OBJECT
public:
    NewTaskScreen(Container &container, std::optional<QString> project, std::optional<QString> step,
                  std::optional<QString> quotation, QWidget *parent = nullptr);
    ~NewTaskScreen() override;

    // The state, for the tests and the blocks.
    bool general() const { return general_; }
    void setGeneral(bool general);
    std::optional<QString> projectId() const { return project_; }
    std::optional<QString> stepId() const { return step_; }
    void chooseProjectId(const QString &id);
    void chooseStepId(const QString &id);
    const QStringList &picked() const { return picked_; }
    void togglePerson(const QString &id);
    void tapWhen(const QString &key);
    QString whenChoice() const { return choice_; }
    std::optional<QDate> due() const { return due_; }
    void setTime(const QTime &time);
    void addItem();
    void removeItem(int index);
    const QStringList &checklist() const { return checklist_; }
    void setChecklistOpen(bool open);
    void setDetailsOpen(bool open);
    void setUrgent(bool urgent);
    const std::optional<ApiError> &error() const { return error_; }

    ZdField *titleField() const { return title_; }
    ZdField *detailsField() const { return details_; }
    ZdField *itemField() const { return item_; }
    ActionButton *saveButton() const { return save_; }
    QString saveLabel() const;
    // The people one can pick, "Me" first: (id, label).
    QList<QPair<QString, QString>> people() const;
    QString nameOf(const QString &id) const;
    QList<PlanStep> offeredSteps() const;
    QJsonObject body() const;

    QCoro::Task<void> chooseProject();
    QCoro::Task<void> chooseStep();
    QCoro::Task<void> pickTime();
    QCoro::Task<void> save();

private:
    void bindSteps();
    void arrange();
    void render();
    void renderKind();
    void renderProject();
    void renderWho();
    void renderWhen();
    void renderChecklist();
    void renderErrors();
    const Project *chosenProject() const;
    const PlanStep *chosenStep() const;
    QString me() const;

    Container &c_;
    std::optional<QString> quotation_;
    ReaderHandle<QList<Membership>> members_;
    ReaderHandle<QList<Project>> projects_;
    ReaderHandle<QList<PlanStep>> steps_;
    QString boundSteps_;

    bool general_ = false;
    std::optional<QString> project_, step_;
    QStringList picked_;
    QString choice_;
    std::optional<QDate> due_;
    std::optional<QTime> time_;
    bool urgent_ = false;
    QStringList checklist_;
    bool checklistOpen_ = false, detailsOpen_ = false;
    std::optional<ApiError> error_;
    CreateKey key_; // one task per form, however often a lost answer is sent again
    QDate today_; // the company's day when the form opened

    QPointer<QWidget> form_;
    QPointer<QWidget> whatBox_, kindBox_, projectBox_, whoBox_, whenBox_, checklistBox_, detailsBox_;
    QPointer<QWidget> kindSlot_, projectSlot_, facesSlot_, chipsSlot_, timeSlot_, itemsSlot_;
    QPointer<QScrollArea> facesScroll_; // the faces strip now in facesSlot_
    QPointer<QWidget> checklistBody_, detailsBody_, checklistMark_, detailsMark_;
    QPointer<ZdText> projectError_, stepError_, whoError_, dueError_;
    QPointer<ZdField> title_, details_, item_;
    QPointer<QWidget> urgentRow_;
    ActionButton *save_ = nullptr;
    bool twoColumns_ = false;
    bool arranged_ = false;
};
