#pragma once
// The period chosen on the numbers screens: one value while any of them holds
// it, starting at "this_month" again once none does.
#include "core/observable.h"

#include <QString>
#include <memory>

class Container;

using StatsPeriod = Observable<QString>;

// The container's current period, shared by every holder of a handle. It is
// dropped one event-loop turn after the last handle goes.
std::shared_ptr<StatsPeriod> statsPeriodOf(Container &container);
