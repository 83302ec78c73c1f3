/*
 * Sends a project's change or reopening to the server and, after the await returns without
 * throwing, announces the affected keys; the coroutines take their arguments by value because the
 * project id is read again after the suspension.
 */
#include "screens/project/project_writes.h"

#include "core/api.h"
#include "core/change_keys.h"

QStringList projectKeys(const QString &projectId) {
    return {keys::projects(), keys::project(projectId)};
}

QCoro::Task<void> changeProject(Doing ref, QString projectId, QJsonObject body) {
    auto sent = ref.api().patch(QStringLiteral("/projects/") + pathSegment(projectId) + QLatin1Char('/'), body);
    co_await std::move(sent);
    ref.changed(projectKeys(projectId));
}

QCoro::Task<void> reopenProject(Doing ref, QString projectId, QString reason) {
    auto sent = ref.api().post(QStringLiteral("/projects/") + pathSegment(projectId) + QStringLiteral("/reopen/"),
                               QJsonObject{{QStringLiteral("reason"), reason}});
    co_await std::move(sent);
    ref.changed(projectKeys(projectId));
}
