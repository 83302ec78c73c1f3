#pragma once
// What the people screen works out from the members and the active projects.
#include "api/models/people.h"
#include "api/models/project.h"

#include <QList>
#include <QString>

// The owner first, then the others by full name as stored (capitals first).
QList<Membership> sortedMembers(QList<Membership> members);
// One member's jobs in the running projects, for the wide table.
QString memberJobs(const Membership &member, const QList<Project> &projects);
