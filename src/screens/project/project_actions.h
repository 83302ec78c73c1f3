#pragma once
// The project screen's writes. Each sends one call and, once it succeeded,
// announces "projects" and "project:<id>"; a refusal throws the ApiError.
#include "api/models/project.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class Container;
class QWidget;

QStringList projectKeys(const QString &projectId);

// PATCH /projects/<id>/ with the given keys.
QCoro::Task<void> changeProject(Doing ref, QString projectId, QJsonObject body);
// POST /projects/<id>/reopen/ with the reason.
QCoro::Task<void> reopenProject(Doing ref, QString projectId, QString reason);

// Changing who runs a project: the manager and the checker in a form, then the
// helpers in a sheet over it, saved as one PATCH. Returns when the prompts are
// closed. A failed load of the members shows its message as a snack bar and
// sends nothing.
QCoro::Task<void> changePeople(QWidget *context, Container &container, Project project);
