#pragma once
// The client's "now". Everything that compares a moment with the present reads
// it here: the computer's clock, unless a test stands another in its place.
// The container's clock follows it unless the container was handed one of its
// own (ContainerDeps::clock); the company's "today" is Container::today().
#include <QDate>
#include <QDateTime>
#include <functional>

// Now, by the client's clock (local time unless a test's clock says otherwise).
QDateTime appNow();
// The local calendar day of appNow().
QDate appToday();

// Puts another clock in place while it lives; the one before comes back after.
// Set on the main thread, before anything reads it.
class ClockOverride {
public:
    explicit ClockOverride(std::function<QDateTime()> source);
    // A clock that stands still at `moment`.
    explicit ClockOverride(const QDateTime &moment);
    ~ClockOverride();
    ClockOverride(const ClockOverride &) = delete;
    ClockOverride &operator=(const ClockOverride &) = delete;

private:
    std::function<QDateTime()> previous_;
};
