/*
 * Decides who sees money: ownership alone suffices, otherwise the job counts.
 */
#include "ui/rows/sees_money.h"

bool seesMoney(const Project &project, bool isOwner) {
    if (isOwner) return true;
    return project.myJob && (*project.myJob == QLatin1String("manager") || *project.myJob == QLatin1String("helper"));
}
