#include "screens/plan/plan_actions.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/change_keys.h"
#include "screens/plan/plan_rules.h"

QCoro::Task<void> stepAct(Doing ref, PlanStep step, QString action, std::optional<QJsonObject> body) {
    const QString word = stepPathWord(action);
    if (word.isEmpty()) throw ApiError(400, QStringLiteral("This cannot be done to a step."));
    const QString path = QStringLiteral("/steps/") + pathSegment(step.id) + QLatin1Char('/') + word + QLatin1Char('/');
    auto post = ref.api().post(path, body ? QJsonValue(*body) : QJsonValue(QJsonObject{}));
    co_await std::move(post);
    ref.changed({keys::projects(), keys::project(step.project), keys::tasks()});
}
