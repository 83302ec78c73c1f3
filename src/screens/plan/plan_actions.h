#pragma once
// The plan's writes that the plan tab and the step screen share.
#include "api/models/plan.h"
#include "core/sync_hub.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

// Sends the step's action through plan_writes::stepAct under its path word.
// Throws ApiError; an unknown action throws a 400 ApiError without a request.
QCoro::Task<void> stepAct(Doing ref, PlanStep step, QString action, std::optional<QJsonObject> body = std::nullopt);
