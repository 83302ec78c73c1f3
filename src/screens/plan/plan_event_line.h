#pragma once
// The sentence that one event of a project plan's history reads as.
#include "api/models/plan.h"

#include <QDateTime>
#include <QString>

// "Asha approved Design concept", "The system finished Handover", "Carpentry opened".
QString planEventLine(const PlanEvent &event);
// "today, 3:05 PM", then " · “<note>”" when the event carries a note.
QString planEventWhen(const PlanEvent &event, const QDateTime &now);
