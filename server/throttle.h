#pragma once
// Failed tries counted per key (an account, an address) in windows of fixed length: a
// key with too many failures in its window is held off until the window ends. Nothing
// but the window's end forgets a failure.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

class Throttle {
public:
    using Clock = std::function<QDateTime()>;

    Throttle(int limit, qint64 windowSeconds, Clock clock);

    // Seconds until the key may try again; 0 when it may now.
    qint64 waitFor(const QString &key) const;
    void failed(const QString &key);

private:
    struct Window {
        qint64 startMs = 0;
        int failures = 0;
    };
    qint64 nowMs() const { return m_clock().toMSecsSinceEpoch(); }

    int m_limit;
    qint64 m_windowMs;
    Clock m_clock;
    QHash<QString, Window> m_windows;
};
