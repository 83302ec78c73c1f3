/*
 * Derives the project list's status, switcher label and money texts from records passed in,
 * holding no state; finance rows are keyed by project id so that one project's row, or its
 * absence, can feed the money cells.
 */
#include "screens/projects/projects_notions.h"

#include "core/format.h"

// The first match wins: a closed project with late tasks still reads Closed, and a late task
// outranks a step waiting for a check.
Lamp projectStatusOf(const Project &p, const QString &me, bool isOwner) {
    if (p.status == Project::closed) return {"done", "Closed"};
    if (p.taskOverdue >= 1) return {"late", fmt::count(p.taskOverdue, "task") + " late"};
    if (p.stepsWaiting >= 1) {
        // Without a checker the owner checks.
        const bool mine = p.checker ? (!me.isEmpty() && p.checker->id == me) : isOwner;
        return {"waiting", mine ? QStringLiteral("Your check") : QStringLiteral("Waiting for check")};
    }
    if (p.stepsWorking >= 1) return {"working", "Working"};
    return {"todo", "Not started"};
}

QString projectSwitcherLabel(const QString &word, const std::optional<int> &count) {
    return count ? word + QStringLiteral(" · ") + QString::number(*count) : word;
}

ProjectMoneyCells projectMoneyCells(const Project &p, const std::optional<FinanceRow> &row) {
    ProjectMoneyCells out;
    if (!row) return out;
    out.present = true;
    out.poWaiting = p.poState == QLatin1String("waiting");
    if (!out.poWaiting) out.order = fmt::money(row->poValue);
    out.received = fmt::money(row->received);
    bool ok = false;
    // Blank, non-numeric and zero order values all leave the outstanding sum unknown.
    const double value = row->poValue.trimmed().toDouble(&ok);
    out.stillKnown = ok && value != 0;
    out.stillToCome = out.stillKnown ? fmt::money(row->outstanding) : QStringLiteral("Not known");
    return out;
}

QHash<QString, FinanceRow> financeByProject(const QList<FinanceRow> &rows) {
    QHash<QString, FinanceRow> out;
    // A later row for the same project replaces the earlier one.
    for (const FinanceRow &r : rows) out.insert(r.project.id, r);
    return out;
}
