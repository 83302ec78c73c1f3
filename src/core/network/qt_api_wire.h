#pragma once
#include "core/api_wire.h"

#include <QObject>
#include <chrono>
#include <vector>

class QNetworkAccessManager;

// The REST calls' wire on Qt's network manager. One limit timer looks after
// every call's phase deadline.
class QtApiWire final : public QObject, public ApiWire {
public:
    explicit QtApiWire(QObject *owner);
    ~QtApiWire() override;

    QCoro::Task<WireOutcome> perform(WireRequest request, WireLimits limits, bool wholeAnswer, WireSink sink) override;

    class CallWatch;
    using LimitClock = std::chrono::steady_clock;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Makes the limit timer fire no later than deadline.
    void limitBy(LimitClock::time_point deadline);

    QNetworkAccessManager *network_;
    // The calls under way, and the one timer that looks after their limits.
    std::vector<CallWatch *> watched_;
    int limitTimer_ = 0;
    LimitClock::time_point limitDue_{};
};
