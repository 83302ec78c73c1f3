/*
 * Reads the present from one replaceable source shared by the whole process, falling back to the
 * computer's clock while that source is empty.
 */
#include "clock.h"

#include <utility>

namespace {
std::function<QDateTime()> &clockSource() {
    static std::function<QDateTime()> source;
    return source;
}
} // namespace

QDateTime appNow() {
    const auto &source = clockSource();
    return source ? source() : QDateTime::currentDateTime();
}

QDate appToday() { return appNow().toLocalTime().date(); }

// The old source is saved before the new one goes in, so overrides nest and must end in reverse
// order.
ClockOverride::ClockOverride(std::function<QDateTime()> source) : previous_(std::move(clockSource())) {
    clockSource() = std::move(source);
}

ClockOverride::ClockOverride(const QDateTime &moment) : ClockOverride([moment] { return moment; }) {}

ClockOverride::~ClockOverride() { clockSource() = std::move(previous_); }
