/*
 * Opens a key's window at its first failure and sweeps out ended windows, whatever their key, when
 * the next failure is counted; asking for the wait changes nothing.
 */
#include "throttle.h"

Throttle::Throttle(int limit, qint64 windowSeconds, Clock clock)
    : m_limit(limit), m_windowMs(windowSeconds * 1000), m_clock(std::move(clock)) {}

qint64 Throttle::waitFor(const QString &key) const {
    const auto it = m_windows.constFind(key);
    if (it == m_windows.cend() || it->failures < m_limit) return 0;
    const qint64 left = it->startMs + m_windowMs - nowMs();
    // Rounded up, so 1 ms left gives 1 second, not 0.
    return left <= 0 ? 0 : (left + 999) / 1000;
}

void Throttle::failed(const QString &key) {
    const qint64 now = nowMs();
    // Windows that have passed hold nothing worth keeping.
    for (auto it = m_windows.begin(); it != m_windows.end();)
        it = it->startMs + m_windowMs <= now ? m_windows.erase(it) : std::next(it);
    Window &w = m_windows[key];
    if (w.failures == 0) w.startMs = now;
    ++w.failures;
}
