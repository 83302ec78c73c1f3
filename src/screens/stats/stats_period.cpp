/*
 * Finds or makes the registry kept as a named child of the container, then obtains the one shared
 * period from it, made with this month's key if need be.
 */
#include "screens/stats/stats_period.h"

#include "core/container.h"
#include "core/keyed_registry.h"
#include "screens/stats/stats_notions.h"

namespace {

using StatsPeriods = KeyedRegistry<StatsPeriod>;

// One registry per container, owned by it.
StatsPeriods &periodsOf(Container &c) {
    static const QString name = QStringLiteral("zandrel-stats-periods");
    // The cast rests on the object name alone, so no other child may bear it.
    for (QObject *child : c.children())
        if (child->objectName() == name) return *static_cast<StatsPeriods *>(child);
    auto *made = new StatsPeriods(&c);
    made->setObjectName(name);
    return *made;
}

} // namespace

std::shared_ptr<StatsPeriod> statsPeriodOf(Container &container) {
    return periodsOf(container).obtain(QStringLiteral("period"), [] { return new StatsPeriod(stats::thisMonth()); });
}
