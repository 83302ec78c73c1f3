/*
 * Picks the server lists behind a view and folds their separate answers into one error, one list
 * or a wait.
 */
#include "screens/task/task_lists.h"

#include <QSet>

QStringList taskListPaths(const std::optional<QString> &path, const QString &view, const QString &orgId) {
    if (path) return {*path};
    if (view == QLatin1String("all")) return {task_lists::orgOpen(orgId)};
    // A task found in both lists keeps the place and the card it has in the first one, as
    // combineTaskLists skips later copies of an id.
    return {task_lists::mineIn(QStringLiteral("to_approve")), task_lists::mineOpen()};
}

CombinedTasks combineTaskLists(const QList<TaskListState> &lists) {
    CombinedTasks out;
    // An error is passed over while its list still has data, so those cards stay on show.
    for (const TaskListState &l : lists)
        if (l.error && !l.hasData) {
            out.error = l.error;
            return out;
        }
    for (const TaskListState &l : lists)
        if (!l.hasData) return out;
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
