#pragma once
// What the plan tab and the step screen work out from the steps, the project and
// a step's allowed actions: lamps, counts, the panel's step, the footer, the menu,
// the lists line, and the sentences of the plan's history. Pure, checked by the
// plan and meetings tests as tables.
#include "api/models/plan.h"
#include "api/models/project.h"
#include "ui/rows/status.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The step's lamp: a finished check step reads "Checked".
Lamp stepLamp(const PlanStep &step);
// The name in "<name> checks": the checker's first name, else "The CEO".
QString checkerName(const Project &project);
// "Hardware", "Software", any other track "Together".
QString trackLabel(const QString &track);
bool isCheckStep(const PlanStep &step);

// The request path word of an allowed action ("hand_in" -> "hand-in"); empty for a
// word outside the fixed table, which is then never offered nor sent.
QString stepPathWord(const QString &action);

// Counts over the counted (not left out) steps.
struct PlanCounts {
    int total = 0, done = 0, working = 0, waiting = 0;
    bool operator==(const PlanCounts &) const = default;
};
bool countedStep(const PlanStep &step);
bool workingStep(const PlanStep &step);
PlanCounts planCounts(const QList<PlanStep> &steps);
// "<done> of <n> done", with " · <w> working" when any works.
QString groupLine(const PlanCounts &counts);

// The step the full layout's panel shows: the open one, else the first counted
// work step in progress with work started, else the first counted step.
std::optional<PlanStep> panelStep(const QList<PlanStep> &steps, const std::optional<QString> &openId);

// The three groups of the tree in their order: (track word, title, icon).
struct PlanGroup {
    QString track, title, icon;
};
const QList<PlanGroup> &planGroups();

// What tapping a row does.
enum class RowTap { none, toggle, open };
RowTap rowTap(const PlanStep &step);

// "Step <i> of <n>" among the counted steps; empty for a left-out step or one
// the list lacks.
QString stepPosition(const QList<PlanStep> &steps, const PlanStep &step);

// The chip of the step screen's head.
Lamp stepHeadLamp(const PlanStep &step);

// The step screen's footer, first rule first.
enum class StepFooterKind { none, approve, handIn, blocked, client, close, finish };
struct StepFooter {
    StepFooterKind kind = StepFooterKind::none;
    QString note; // the blockers, for the blocked footer
    bool operator==(const StepFooter &) const = default;
};
StepFooter stepFooter(const PlanStep &step);

// The step menu's entries, in order, for the allowed actions.
struct StepMenuEntry {
    QString action, label, icon, tone;
};
QList<StepMenuEntry> stepMenu(const PlanStep &step);

// The list line of a step with a list rule.
struct StepListSummary {
    QString title; // "Material list", "Component list", "Material and component lists"
    int lines = 0;
    int asked = 0;
    QString sum; // the plain decimal text of the estimated costs
    bool operator==(const StepListSummary &) const = default;
};
std::optional<StepListSummary> stepListSummary(const QString &rule, const QList<MaterialLine> &lines);

// The sentence that one event of a project plan's history reads as.

// "Asha approved Design concept", "The system finished Handover", "Carpentry opened".
QString planEventLine(const PlanEvent &event);
// "today, 3:05 PM", then " · “<note>”" when the event carries a note.
QString planEventWhen(const PlanEvent &event, const QDateTime &now);
