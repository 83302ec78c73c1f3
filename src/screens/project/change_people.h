#pragma once
// Changing who runs a project: the manager and the checker in a form, then the
// helpers in a sheet over it, saved as one PATCH.
#include "api/models/people.h"
#include "api/models/project.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

class Container;
class QWidget;

// The helpers that may be ticked, in member order: everyone but the chosen
// manager and checker.
QList<UserBrief> helperChoices(const QList<Membership> &members, const QString &manager, const QString &checker);

// Returns when the prompts are closed. A failed load of the members shows its
// message as a snack bar and sends nothing.
QCoro::Task<void> changePeople(QWidget *context, Container &container, Project project);
