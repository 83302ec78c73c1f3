#pragma once
// What the projects area works out from its records, apart from any widget:
// the project list's lines, and the start form's and the standard steps'
// choices, the body a start sends and the words under a standard step.
#include "api/models/numbers.h"
#include "api/models/plan.h"
#include "api/models/project.h"
#include "core/api_error.h"
#include "ui/rows/status.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The table's Status chip; unlike the card's line, never absent.
Lamp projectStatusOf(const Project &project, const QString &me, bool isOwner);

// "Running · <n>" once the list has a value, "Running" before.
QString projectSwitcherLabel(const QString &word, const std::optional<int> &count);

// The money columns' texts; empty when the project has no finance row.
// "Client’s order": "No PO yet" is told apart by poWaiting.
struct ProjectMoneyCells {
    bool present = false;
    bool poWaiting = false; // the project's own po_state is "waiting"
    QString order; // money of po_value, unless poWaiting
    QString received;
    QString stillToCome; // money of outstanding, or "Not known"
    bool stillKnown = false;
};
ProjectMoneyCells projectMoneyCells(const Project &project, const std::optional<FinanceRow> &row);

QHash<QString, FinanceRow> financeByProject(const QList<FinanceRow> &rows);

namespace start_project {

// The first word of the trimmed full name.
QString firstName(const QString &fullName);
// "Hardware", "Software", or "Together" for any other track.
QString trackLabel(const QString &track);
// The start form's step subtitle: the track (phone only), the kind's word and "optional".
QString stepTags(const StepTemplate &step, bool withTrack);
// The standard-steps row's subtitle: the track and kind on phones, the kind's longer words on wide pages.
QString templateSubtitle(const StepTemplate &step, bool phone);

} // namespace start_project

// The start form's choices, held as ids so a fetch of the members keeps them.
struct StartProjectState {
    QString manager; // empty: none chosen
    QStringList helpers; // in the order they were ticked
    QString checker; // empty: the owner checks
    bool poNotNeeded = false;
    std::optional<QStringList> ticked; // absent until a step is first tapped
    bool prefilled = false;
    std::optional<ApiError> error;

    void tapManager(const QString &id);
    void tapHelper(const QString &id);
    // Picking the signed-in user (`me`) leaves the owner as the checker.
    void pickChecker(const QString &id, const QString &me);
    // The held set, or the steps on by default.
    QStringList tickedSet(const QList<StepTemplate> &steps) const;
    bool shownTicked(const StepTemplate &step, const QList<StepTemplate> &steps) const;
    void tapStep(const StepTemplate &step, const QList<StepTemplate> &steps);
    // The request body; `steps` holds exactly the ticked set, in the standard
    // steps' order (a close step shows ticked, but goes only when in the set: the
    // server ends every plan with it).
    QJsonObject body(const QString &name, const QString &client, const QList<StepTemplate> &steps) const;
};
