#pragma once
// Small pieces the buying screens share: the kind chip and the More menu of a request.
#include "api/models/purchase.h"
#include "core/sync_hub.h"
#include "ui/prompts/sheets.h"

#include <QCoroTask>

class KindChip;

namespace buying {

// "General", "Company" or "Project" with its icon.
KindChip *kindChip(const QString &kind);

// The More menu's sheet and what the picked entry does.
QCoro::Task<void> runMenu(QWidget *context, Doing ref, PurchaseDetail request, QList<Choice<QString>> choices);

} // namespace buying
