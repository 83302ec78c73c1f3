/*
 * Works out what the plan screens show from the steps and their kind, state and allowed actions,
 * keeping no state but fixed tables. countedStep is the base of the counts, the step position and
 * the fallbacks of panelStep, so a left-out step takes no part in them. The footer and the menu
 * start from allowedActions, while rowTap goes by state and kind alone. The functions at the end
 * word the events of the plan's history.
 */
#include "screens/plan/plan_rules.h"

#include "core/format.h"

#include <QHash>

bool isCheckStep(const PlanStep &step) { return step.kind == QLatin1String("check"); }

Lamp stepLamp(const PlanStep &step) {
    return stepLampOf(step.state, step.workStarted, StepLampOptions{.checked = isCheckStep(step)});
}

QString checkerName(const Project &project) {
    return project.checker ? fmt::firstName(project.checker->fullName) : QStringLiteral("The CEO");
}

QString trackLabel(const QString &track) {
    if (track == QLatin1String("hardware")) return QStringLiteral("Hardware");
    if (track == QLatin1String("software")) return QStringLiteral("Software");
    return QStringLiteral("Together");
}

// A word outside the table gives an empty string, which stepAct in plan_actions.cpp turns into a
// thrown error. The menu's rename and remove have no entry here, so stepAct refuses them as well.
QString stepPathWord(const QString &action) {
    static const QHash<QString, QString> words{
        {QStringLiteral("hand_in"), QStringLiteral("hand-in")},
        {QStringLiteral("leave_out"), QStringLiteral("leave-out")},
        {QStringLiteral("bring_back"), QStringLiteral("bring-back")},
        {QStringLiteral("approve"), QStringLiteral("approve")},
        {QStringLiteral("return"), QStringLiteral("return")},
        {QStringLiteral("finish"), QStringLiteral("finish")},
    };
    return words.value(action);
}

bool countedStep(const PlanStep &step) { return step.state != PlanStep::leftOut; }

// A check step is not counted as working even when its work has started; it still adds to the
// total.
bool workingStep(const PlanStep &step) {
    return step.state == PlanStep::inProgress && step.workStarted && !isCheckStep(step);
}

// The other numbers lie within total but need not add up to it, since a step in progress whose
// work has not started adds to total alone. One finished step, one started work step, one waiting
// for a check and one left out give total 3, with done, working and waiting at 1 each.
PlanCounts planCounts(const QList<PlanStep> &steps) {
    PlanCounts c;
    for (const PlanStep &s : steps) {
        if (!countedStep(s)) continue;
        ++c.total;
        if (s.state == PlanStep::finished) ++c.done;
        if (workingStep(s)) ++c.working;
        if (s.state == PlanStep::waitingCheck) ++c.waiting;
    }
    return c;
}

QString groupLine(const PlanCounts &c) {
    QString line = QStringLiteral("%1 of %2 done").arg(c.done).arg(c.total);
    if (c.working >= 1) line += QStringLiteral(" · %1 working").arg(c.working);
    return line;
}

// The rules run as separate passes, so an earlier rule wins wherever its step stands in the list.
// The open step is returned even when it is left out, and an id the list lacks falls through to
// the next rule. Without a match or a counted step the result is empty.
std::optional<PlanStep> panelStep(const QList<PlanStep> &steps, const std::optional<QString> &openId) {
    if (openId)
        for (const PlanStep &s : steps)
            if (s.id == *openId) return s;
    // Narrower than workingStep: the kind has to be "work" exactly, so a started client or close
    // step is passed over here.
    for (const PlanStep &s : steps)
        if (countedStep(s) && s.state == PlanStep::inProgress && s.kind == QLatin1String("work") && s.workStarted)
            return s;
    for (const PlanStep &s : steps)
        if (countedStep(s)) return s;
    return std::nullopt;
}

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// titles agree with trackLabel, where "common" takes the fallback.
const QList<PlanGroup> &planGroups() {
    static const QList<PlanGroup> groups{
        {QStringLiteral("hardware"), QStringLiteral("Hardware"), QStringLiteral("settings")},
        {QStringLiteral("software"), QStringLiteral("Software"), QStringLiteral("code")},
        {QStringLiteral("common"), QStringLiteral("Together"), QStringLiteral("merge_type")},
    };
    return groups;
}

// Left out is tested first, so a left-out check step does not open either. A kind not named below,
// "work" among them, toggles.
RowTap rowTap(const PlanStep &step) {
    if (step.state == PlanStep::leftOut) return RowTap::none;
    if (step.kind == QLatin1String("check") || step.kind == QLatin1String("client") ||
        step.kind == QLatin1String("close"))
        return RowTap::open;
    return RowTap::toggle;
}

// n numbers the counted steps and ends as their total, while at keeps the number n had at the
// matching id. With the second of three steps left out, the third gives "Step 2 of 2".
QString stepPosition(const QList<PlanStep> &steps, const PlanStep &step) {
    if (!countedStep(step)) return {};
    int n = 0, at = 0;
    for (const PlanStep &s : steps) {
        if (!countedStep(s)) continue;
        ++n;
        if (s.id == step.id) at = n;
    }
    if (at == 0) return {};
    return QStringLiteral("Step %1 of %2").arg(at).arg(n);
}

// Both conditions are needed: a waiting step reads as the viewer's own task only when the viewer
// may approve it, and otherwise keeps its usual lamp.
Lamp stepHeadLamp(const PlanStep &step) {
    if (step.state == PlanStep::waitingCheck && step.allowedActions.contains(QStringLiteral("approve")))
        return {QStringLiteral("waiting"), QStringLiteral("Waiting for your check")};
    return stepLamp(step);
}

// The order decides when several actions are allowed: approve beats hand_in, and both beat finish.
// A step that allows hand_in and finish and has blockers therefore gets the handIn footer, not the
// blocked one.
StepFooter stepFooter(const PlanStep &step) {
    const QStringList &a = step.allowedActions;
    if (a.contains(QStringLiteral("approve"))) return {StepFooterKind::approve, {}};
    if (a.contains(QStringLiteral("hand_in"))) return {StepFooterKind::handIn, {}};
    if (!a.contains(QStringLiteral("finish"))) return {};
    // Blockers matter only once finish is allowed, and they come before the kind, so a blocked
    // client or close step shows its blockers first.
    if (!step.blockers.isEmpty()) return {StepFooterKind::blocked, step.blockers.join(QLatin1Char(' '))};
    if (step.kind == QLatin1String("client")) return {StepFooterKind::client, {}};
    if (step.kind == QLatin1String("close")) return {StepFooterKind::close, {}};
    return {StepFooterKind::finish, {}};
}

// The order comes from this table and not from allowedActions. Allowed actions without an entry,
// such as approve or hand_in, are skipped here and show up in stepFooter instead.
QList<StepMenuEntry> stepMenu(const PlanStep &step) {
    static const QList<StepMenuEntry> all{
        {QStringLiteral("rename"), QStringLiteral("Rename the step"), QStringLiteral("edit"), QStringLiteral("grey")},
        {QStringLiteral("leave_out"), QStringLiteral("Leave it out of this project"),
         QStringLiteral("remove_circle_outline"), QStringLiteral("grey")},
        {QStringLiteral("bring_back"), QStringLiteral("Turn it on again"), QStringLiteral("add_circle_outline"),
         QStringLiteral("grey")},
        {QStringLiteral("remove"), QStringLiteral("Remove the step"), QStringLiteral("delete_outline"),
         QStringLiteral("red")},
    };
    QList<StepMenuEntry> out;
    for (const StepMenuEntry &e : all)
        if (step.allowedActions.contains(e.action)) out << e;
    return out;
}

// An unknown rule gives no summary at all, while a known rule without matching lines gives one
// with 0 lines. For all_requested the kind stays empty, which switches the filter in the loop off,
// so lines of every kind are taken.
std::optional<StepListSummary> stepListSummary(const QString &rule, const QList<MaterialLine> &lines) {
    StepListSummary s;
    QString kind;
    if (rule == QLatin1String("material_list")) {
        s.title = QStringLiteral("Material list");
        kind = QStringLiteral("material");
    } else if (rule == QLatin1String("component_list")) {
        s.title = QStringLiteral("Component list");
        kind = QStringLiteral("component");
    } else if (rule == QLatin1String("all_requested")) {
        s.title = QStringLiteral("Material and component lists");
    } else {
        return std::nullopt;
    }
    QStringList costs;
    for (const MaterialLine &l : lines) {
        if (!kind.isEmpty() && l.kind != kind) continue;
        ++s.lines;
        if (l.state != MaterialLine::notRequested && l.state != QLatin1String("in_stock")) ++s.asked;
        // A line without an estimate adds an empty text, so costs has one entry for each line
        // counted.
        costs << l.estimatedCost.value_or(QString());
    }
    s.sum = fmt::sumAmounts(costs);
    return s;
}

namespace {

struct PlanEventVerb {
    const char *type, *verb;
};

const PlanEventVerb kPlanEventVerbs[] = {
    {"started", "started the project"},
    {"people", "changed who does what"},
    {"opened", "opened"},
    {"handed_in", "handed in"},
    {"approved", "approved"},
    {"sent_back", "sent back"},
    {"finished", "finished"},
    {"left_out", "left out"},
    {"brought_back", "brought back"},
    {"added", "added"},
    {"removed", "removed"},
    {"moved", "moved"},
    {"renamed", "renamed"},
    {"closed", "closed the project"},
    {"reopened", "opened the project again"},
};

// A type the client does not know yet still says something: its own word.
QString planEventVerb(const QString &type) {
    // The types are compared exactly, case included, so "Approved" would miss the entry "approved"
    // and be returned as it is.
    for (const PlanEventVerb &v : kPlanEventVerbs)
        if (type == QLatin1String(v.type)) return QString::fromLatin1(v.verb);
    return type;
}

} // namespace

QString planEventLine(const PlanEvent &event) {
    // A step opens by itself once the one before it is done, whoever the server names.
    if (event.type == QLatin1String("opened")) return event.stepName + QStringLiteral(" opened");
    // Stands only for an event without an actor; an actor with an empty first name reads as
    // "Someone".
    QString who = QStringLiteral("The system");
    if (event.actor) {
        who = fmt::firstName(event.actor->fullName);
        if (who.isEmpty()) who = QStringLiteral("Someone");
    }
    QStringList parts{who, planEventVerb(event.type), event.stepName};
    // An empty step name, or an empty type that came back as its own verb, is dropped here so that
    // the join leaves no stray spaces.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

QString planEventWhen(const PlanEvent &event, const QDateTime &now) {
    QString when = fmt::dayAndTime(event.createdAt, now);
    if (!event.note.isEmpty()) when += QStringLiteral(" · \u201C") + event.note + QStringLiteral("\u201D");
    return when;
}
