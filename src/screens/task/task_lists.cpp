#include "screens/task/task_lists.h"

#include "core/api.h"

#include <QRegularExpression>
#include <QSet>

QStringList taskListPaths(const std::optional<QString> &path, const QString &view, const QString &orgId) {
    if (path)
        return {*path};
    if (view == QLatin1String("all"))
        return {QStringLiteral("/orgs/") + pathSegment(orgId) + QStringLiteral("/tasks/?state=open")};
    return {QStringLiteral("/me/tasks/?bucket=to_approve"), QStringLiteral("/me/tasks/?state=open")};
}

bool isTaskListPath(const QString &path) {
    static const QRegularExpression allowed(
        QStringLiteral(R"(^/(me/tasks/|orgs/[A-Za-z0-9_-]+/tasks/|projects/[A-Za-z0-9_-]+/tasks/)(\?[^#]*)?$)"));
    return allowed.match(path).hasMatch();
}

CombinedTasks combineTaskLists(const QList<TaskListState> &lists) {
    CombinedTasks out;
    for (const TaskListState &l : lists)
        if (l.error && !l.hasData) {
            out.error = l.error;
            return out;
        }
    for (const TaskListState &l : lists)
        if (!l.hasData)
            return out;
    QList<TaskCard> cards;
    QSet<QString> seen;
    for (const TaskListState &l : lists)
        for (const TaskCard &c : l.cards)
            if (!seen.contains(c.id)) {
                seen.insert(c.id);
                cards.append(c);
            }
    out.cards = cards;
    return out;
}
