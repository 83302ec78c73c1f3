/*
 * Works out the project list's texts and the start form's choices without touching a widget. The
 * list half is plain functions over project and finance records. The form half keeps its choices
 * in StartProjectState: taps change the held ids, tickedSet decides which steps count, and body
 * turns the result into JSON. The standard steps are passed into each call, not stored, so the
 * tap, the display and the body need the same list.
 */
#include "screens/projects/projects_rules.h"

#include "core/format.h"

#include <QJsonArray>
#include <QRegularExpression>

// Tests run from strongest to weakest, so with 1 late task, 2 waiting steps and 3 working ones the
// chip speaks only of the late task.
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
    const double value = row->poValue.trimmed().toDouble(&ok);
    out.stillKnown = ok && value != 0;
    out.stillToCome = out.stillKnown ? fmt::money(row->outstanding) : QStringLiteral("Not known");
    return out;
}

QHash<QString, FinanceRow> financeByProject(const QList<FinanceRow> &rows) {
    QHash<QString, FinanceRow> out;
    for (const FinanceRow &r : rows) out.insert(r.project.id, r);
    return out;
}

namespace start_project {

QString firstName(const QString &fullName) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // A blank name gives an empty list, and value(0) then returns an empty string instead of
    // failing.
    return fullName.trimmed().split(space, Qt::SkipEmptyParts).value(0);
}

QString trackLabel(const QString &track) {
    if (track == QLatin1String("hardware")) return QStringLiteral("Hardware");
    if (track == QLatin1String("software")) return QStringLiteral("Software");
    return QStringLiteral("Together");
}

QString stepTags(const StepTemplate &step, bool withTrack) {
    QStringList tags;
    if (withTrack) tags << trackLabel(step.track);
    // Other kinds add no word, so such a step that is on by default gives an empty string when the
    // track is left out.
    if (step.kind == QLatin1String("check"))
        tags << QStringLiteral("check");
    else if (step.kind == QLatin1String("client"))
        tags << QStringLiteral("client signs");
    else if (step.kind == QLatin1String("close"))
        tags << QStringLiteral("always");
    if (!step.defaultOn) tags << QStringLiteral("optional");
    return tags.join(QStringLiteral(" · "));
}

QString templateSubtitle(const StepTemplate &step, bool phone) {
    QStringList parts;
    if (phone) parts << trackLabel(step.track);
    if (step.kind == QLatin1String("check"))
        parts << (phone ? QStringLiteral("check") : QStringLiteral("Check step"));
    else if (step.kind == QLatin1String("client"))
        parts << (phone ? QStringLiteral("client signs") : QStringLiteral("The client signs"));
    else if (step.kind == QLatin1String("close"))
        parts << (phone ? QStringLiteral("always last") : QStringLiteral("Always the last step"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace start_project

// Clears the person's other roles, so the new manager is neither helper nor checker; tapping the
// same manager again does not deselect.
void StartProjectState::tapManager(const QString &id) {
    manager = id;
    helpers.removeAll(id);
    if (checker == id) checker.clear();
}

void StartProjectState::tapHelper(const QString &id) {
    if (helpers.contains(id))
        helpers.removeAll(id);
    else
        helpers << id;
    // Runs on both adding and removing, so a tapped person loses the checker's place either way.
    if (checker == id) checker.clear();
}

// Empty stands for the owner, which body expresses by leaving checker_id out.
void StartProjectState::pickChecker(const QString &id, const QString &me) { checker = id == me ? QString() : id; }

QStringList StartProjectState::tickedSet(const QList<StepTemplate> &steps) const {
    // A held but empty set means that every step was unticked, and must not fall back to the
    // defaults.
    if (ticked) return *ticked;
    QStringList out;
    for (const StepTemplate &s : steps)
        if (s.defaultOn) out << s.id;
    return out;
}

bool StartProjectState::shownTicked(const StepTemplate &step, const QList<StepTemplate> &steps) const {
    return step.kind == QLatin1String("close") || tickedSet(steps).contains(step.id);
}

void StartProjectState::tapStep(const StepTemplate &step, const QList<StepTemplate> &steps) {
    if (step.kind == QLatin1String("close")) return;
    // The first tap starts from the defaults: with a and b on by default, tapping b stores just a,
    // and the defaults no longer matter afterwards.
    QStringList set = tickedSet(steps);
    if (set.contains(step.id))
        set.removeAll(step.id);
    else
        set << step.id;
    ticked = set;
}

QJsonObject StartProjectState::body(const QString &name, const QString &client,
                                    const QList<StepTemplate> &steps) const {
    QJsonObject b;
    b.insert(QStringLiteral("name"), name.trimmed());
    b.insert(QStringLiteral("client"), client.trimmed());
    b.insert(QStringLiteral("manager_id"), manager.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(manager));
    b.insert(QStringLiteral("helper_ids"), QJsonArray::fromStringList(helpers));
    if (!checker.isEmpty()) b.insert(QStringLiteral("checker_id"), checker);
    b.insert(QStringLiteral("po_not_needed"), poNotNeeded);
    const QStringList set = tickedSet(steps);
    QJsonArray chosen;
    // Walking the templates rather than the set fixes the order: ticked c, a over templates a, b,
    // c sends a, c, and an id without a template here is dropped.
    for (const StepTemplate &s : steps)
        if (set.contains(s.id)) chosen.append(QJsonObject{{QStringLiteral("template"), s.id}});
    b.insert(QStringLiteral("steps"), chosen);
    return b;
}
