#pragma once
// What happened to a project's plan, newest first as the server gives it:
// who started, handed in, approved or sent back which step, and when the
// project was closed or opened again. Read only; a slide-over or a phone page.
#include "api/models/plan.h"
#include "data/reader.h"
#include "ui/scaffold/screen.h"

class Container;
class Loaded;

class PlanHistoryScreen : public Screen {
    Q_OBJECT
public:
    PlanHistoryScreen(Container &container, QString projectId, QWidget *parent = nullptr);

    QString projectId() const { return projectId_; }
    Loaded *loaded() const { return loaded_; }

private:
    QWidget *body(const QList<PlanEvent> &events);

    Container &c_;
    QString projectId_;
    ReaderHandle<QList<PlanEvent>> events_;
    Loaded *loaded_ = nullptr;
};
