/*
 * Turns a step's action into its path word with the plan rules and sends it through plan_writes,
 * refusing unknown actions before any request.
 */
#include "screens/plan/plan_actions.h"

#include "core/api_error.h"
#include "data/plan_writes.h"
#include "screens/plan/plan_rules.h"

QCoro::Task<void> stepAct(Doing ref, PlanStep step, QString action, std::optional<QJsonObject> body) {
    const QString word = stepPathWord(action);
    // In a coroutine this throw reaches the caller when it awaits the task, not at the call
    // itself.
    if (word.isEmpty()) throw ApiError(400, QStringLiteral("This cannot be done to a step."));
    auto post = plan_writes::stepAct(ref, std::move(step), word, std::move(body));
    co_await std::move(post);
}
