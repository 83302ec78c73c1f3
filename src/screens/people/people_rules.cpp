/*
 * Works out the order of the member list and the line that sums up a person's project jobs, from
 * the values passed in alone.
 */
#include "screens/people/people_rules.h"

#include "core/format.h"

#include <algorithm>

QList<Membership> sortedMembers(QList<Membership> members) {
    std::stable_sort(members.begin(), members.end(), [](const Membership &a, const Membership &b) {
        const bool ao = a.role == Organisation::ownerRole, bo = b.role == Organisation::ownerRole;
        // The name decides only between members of the same standing. Equal names keep their
        // incoming order because the sort is stable.
        if (ao != bo) return ao;
        return QString::compare(a.user.fullName, b.user.fullName, Qt::CaseSensitive) < 0;
    });
    return members;
}

QString memberJobs(const Membership &member, const QList<Project> &projects) {
    const QString me = member.user.id;
    // Managed projects are kept by name and the others only counted, so someone managing Alpha and
    // Beta reads "Manager of Alpha and Beta".
    QStringList managed;
    int helps = 0, checks = 0;
    for (const Project &p : projects) {
        // Only running projects count; a project on hold does not.
        if (p.status != QLatin1String("active")) continue;
        if (p.manager.id == me) managed << p.name;
        // The jobs are tested independently: one project can add to more than one of them for the
        // same person.
        if (std::any_of(p.helpers.begin(), p.helpers.end(), [&](const UserBrief &h) { return h.id == me; })) ++helps;
        if (p.checker && p.checker->id == me) ++checks;
    }
    QStringList parts;
    if (member.role == Organisation::ownerRole) parts << QStringLiteral("Owner");
    if (!managed.isEmpty()) parts << QStringLiteral("Manager of ") + managed.join(QStringLiteral(" and "));
    if (helps > 0)
        parts << (managed.isEmpty() ? QStringLiteral("Helper") : QStringLiteral("helper")) + QStringLiteral(" on ") +
                     fmt::count(helps, QStringLiteral("project"));
    // The word starts small when another job stands before it.
    if (checks > 0)
        parts << (parts.isEmpty() ? QStringLiteral("Checker") : QStringLiteral("checker")) + QStringLiteral(" of ") +
                     fmt::count(checks, QStringLiteral("project"));
    return parts.isEmpty() ? QStringLiteral("No job on a project") : parts.join(QStringLiteral(" · "));
}
