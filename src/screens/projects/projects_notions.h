#pragma once
// What the project list works out from its records, apart from any widget.
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "ui/rows/status.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The table's Status chip; unlike the card's line, never absent.
Lamp projectStatusOf(const Project &project, const QString &me, bool isOwner);

// "Running · <n>" once the list has a value, "Running" before.
QString projectSwitcherLabel(const QString &word, const std::optional<int> &count);

// The money columns' texts; empty when the project has no finance row.
// "Client’s order": "No PO yet" is told apart by poWaiting.
struct ProjectMoneyCells {
    bool present = false;
    bool poWaiting = false;  // the project's own po_state is "waiting"
    QString order;           // money of po_value, unless poWaiting
    QString received;
    QString stillToCome;     // money of outstanding, or "Not known"
    bool stillKnown = false;
};
ProjectMoneyCells projectMoneyCells(const Project &project, const std::optional<FinanceRow> &row);

QHash<QString, FinanceRow> financeByProject(const QList<FinanceRow> &rows);
