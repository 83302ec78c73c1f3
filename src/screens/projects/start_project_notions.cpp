/*
 * Words the step templates for display and keeps the choices of the start form as plain ids, apart
 * from any widget. The tap methods change the choices and clear those that would clash, such as a
 * checker who becomes the manager. body() then turns the choices into the request. Two empty
 * states carry meaning: an unset ticked list stands for the templates' defaults, and an empty
 * checker for the user.
 */
#include "screens/projects/start_project_notions.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace start_project {

// "  Mary Ann " gives "Mary". A blank name splits into no parts, and value(0) then gives an empty
// string instead of failing.
QString firstName(const QString &fullName) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return fullName.trimmed().split(space, Qt::SkipEmptyParts).value(0);
}

// Any track other than the two named, "common" included, reads as "Together".
QString trackLabel(const QString &track) {
    if (track == QLatin1String("hardware")) return QStringLiteral("Hardware");
    if (track == QLatin1String("software")) return QStringLiteral("Software");
    return QStringLiteral("Together");
}

// A hardware check step that is off by default gives "Hardware · check · optional" with its track.
// An ordinary step that is on by default gives an empty string without it.
QString stepTags(const StepTemplate &step, bool withTrack) {
    QStringList tags;
    if (withTrack) tags << trackLabel(step.track);
    if (step.kind == QLatin1String("check")) tags << QStringLiteral("check");
    else if (step.kind == QLatin1String("client")) tags << QStringLiteral("client signs");
    else if (step.kind == QLatin1String("close")) tags << QStringLiteral("always");
    if (!step.defaultOn) tags << QStringLiteral("optional");
    return tags.join(QStringLiteral(" · "));
}

// The wide form leaves out the track, since the column already names it, and has room for longer
// words. An ordinary step then gives an empty string, and the caller sets no subtitle.
QString templateSubtitle(const StepTemplate &step, bool phone) {
    QStringList parts;
    if (phone) parts << trackLabel(step.track);
    if (step.kind == QLatin1String("check")) parts << (phone ? QStringLiteral("check") : QStringLiteral("Check step"));
    else if (step.kind == QLatin1String("client"))
        parts << (phone ? QStringLiteral("client signs") : QStringLiteral("The client signs"));
    else if (step.kind == QLatin1String("close"))
        parts << (phone ? QStringLiteral("always last") : QStringLiteral("Always the last step"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace start_project

// One person holds one role: the new manager leaves the helpers and stops being the checker.
void StartProjectState::tapManager(const QString &id) {
    manager = id;
    helpers.removeAll(id);
    if (checker == id) checker.clear();
}

void StartProjectState::tapHelper(const QString &id) {
    if (helpers.contains(id)) helpers.removeAll(id);
    else helpers << id;
    if (checker == id) checker.clear();
}

// Picking oneself is stored as empty, and body() then leaves out checker_id.
void StartProjectState::pickChecker(const QString &id, const QString &me) { checker = id == me ? QString() : id; }

// Until the first tap the defaults are worked out from the list passed in, so they follow a newly
// fetched list.
QStringList StartProjectState::tickedSet(const QList<StepTemplate> &steps) const {
    if (ticked) return *ticked;
    QStringList out;
    for (const StepTemplate &s : steps)
        if (s.defaultOn) out << s.id;
    return out;
}

bool StartProjectState::shownTicked(const StepTemplate &step, const QList<StepTemplate> &steps) const {
    return step.kind == QLatin1String("close") || tickedSet(steps).contains(step.id);
}

// The first tap fixes the defaults as an explicit list: with a and b on by default, a tap on c
// stores a, b, c. Later changes of the defaults no longer count. A "close" step cannot be
// unticked.
void StartProjectState::tapStep(const StepTemplate &step, const QList<StepTemplate> &steps) {
    if (step.kind == QLatin1String("close")) return;
    QStringList set = tickedSet(steps);
    if (set.contains(step.id)) set.removeAll(step.id);
    else set << step.id;
    ticked = set;
}

QJsonObject StartProjectState::body(const QString &name, const QString &client, const QList<StepTemplate> &steps) const {
    QJsonObject b;
    b.insert(QStringLiteral("name"), name.trimmed());
    b.insert(QStringLiteral("client"), client.trimmed());
    b.insert(QStringLiteral("manager_id"), manager.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(manager));
    b.insert(QStringLiteral("helper_ids"), QJsonArray::fromStringList(helpers));
    if (!checker.isEmpty()) b.insert(QStringLiteral("checker_id"), checker);
    b.insert(QStringLiteral("po_not_needed"), poNotNeeded);
    const QStringList set = tickedSet(steps);
    QJsonArray chosen;
    // Walks the templates, not the ticked ids, so the steps go out in list order whatever the
    // order of the taps, and an id that is no longer in the list is dropped.
    for (const StepTemplate &s : steps)
        if (set.contains(s.id))
            chosen.append(QJsonObject{{QStringLiteral("template"), s.id}});
    b.insert(QStringLiteral("steps"), chosen);
    return b;
}
