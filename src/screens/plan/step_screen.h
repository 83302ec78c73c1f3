#pragma once
// One step of a project's plan in full, with every action on it: approving or
// sending back a check, handing in, marking done (the client's day for a client
// step, closing the project for the close step), files, and the step menu
// (rename, leave out, turn on, remove). What it offers comes only from the
// step's allowed_actions; after each action the step is fetched again.
#include "api/models/plan.h"
#include "api/models/project.h"
#include "core/create_key.h"
#include "core/sync_hub.h"
#include "data/reader.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QPointer>

class Container;
class ZdText;
class IconAction;
class Loaded;

class StepScreen : public Screen {
    Q_OBJECT
public:
    StepScreen(Container &container, QString id, QWidget *parent = nullptr);
    ~StepScreen() override;

    const QString &stepId() const { return id_; }
    std::optional<PlanStep> step() const;
    Loaded *loaded() const { return loaded_; }
    IconAction *menuButton() const { return menu_; }
    FootBar *footBar() const { return qobject_cast<FootBar *>(params().footer); }

    // The step menu, and the actions behind the footer and the body's links.
    QCoro::Task<void> openMenu();
    QCoro::Task<void> handIn();
    QCoro::Task<void> clientApproved();
    QCoro::Task<void> closeProject();
    QCoro::Task<void> addFile();

signals:
    // The step was removed from this screen (just before it leaves).
    void removed(const QString &id);

private:
    // The phone title's two lines, made with the screen's parameters.
    struct StepTitle {
        ZdText *name = nullptr;
        ZdText *place = nullptr;
    };
    StepScreen(Container &container, QString id, StepTitle title, QWidget *parent);
    QWidget *body(const PlanStep &step);
    void followProject();
    void refreshChrome();
    QWidget *footerFor(const PlanStep &step);
    QCoro::Task<void> rename(PlanStep step);
    QCoro::Task<void> remove(PlanStep step);
    QCoro::Task<void> openFile(StoredFile file);

    Container &c_;
    QString id_;
    ZdText *titleName_ = nullptr;
    ZdText *titlePlace_ = nullptr;
    ReaderHandle<PlanStep> step_;
    ReaderHandle<Project> project_;
    ReaderHandle<QList<PlanStep>> steps_;
    ReaderHandle<QList<MaterialLine>> materials_;
    QString projectId_;
    Loaded *loaded_ = nullptr;
    IconAction *menu_ = nullptr;
    QString footerShape_;
    QString titleShape_;
    CreateKey fileKey_; // a file goes once, however often a lost answer is sent again
};

// Asks why and sends the step back to who handed it in.
QCoro::Task<void> sendStepBack(QWidget *context, Doing ref, PlanStep step);
