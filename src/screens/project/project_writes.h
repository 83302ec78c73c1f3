#pragma once
// The project screen's writes. Each sends one call and, once it succeeded,
// announces "projects" and "project:<id>"; a refusal throws the ApiError.
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

QStringList projectKeys(const QString &projectId);

// PATCH /projects/<id>/ with the given keys.
QCoro::Task<void> changeProject(Doing ref, QString projectId, QJsonObject body);
// POST /projects/<id>/reopen/ with the reason.
QCoro::Task<void> reopenProject(Doing ref, QString projectId, QString reason);
