#pragma once
// The project screen's writes that take more than one request or prompt; the
// requests themselves are project_writes'.
#include "api/models/project.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class Container;
class QWidget;

// Changing who runs a project: the manager and the checker in a form, then the
// helpers in a sheet over it, saved as one PATCH. Returns when the prompts are
// closed. A failed load of the members shows its message as a snack bar and
// sends nothing.
QCoro::Task<void> changePeople(QWidget *context, Container &container, Project project);
