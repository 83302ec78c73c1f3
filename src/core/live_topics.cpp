/*
 * Shares one subscription per topic among its holders, and relays the current connection's events
 * and flag. The first lease subscribes and the release of its last handle unsubscribes, both
 * through a record that leases and registry share. A change of connection moves the held topics
 * across.
 */
#include "live_topics.h"

#include "realtime.h"

#include <vector>

struct LiveTopicLease::Shared {
    QPointer<Realtime> live;
    // Topic → its one lease, in the order the topics were first taken.
    std::vector<std::pair<QString, std::weak_ptr<LiveTopicLease>>> leases;
};

LiveTopicLease::~LiveTopicLease() {
    auto &v = shared_->leases;
    std::erase_if(v, [&](const auto &p) { return p.first == topic_; });
    if (shared_->live) shared_->live->unsubscribe(topic_);
}

LiveTopics::LiveTopics() : shared_(std::make_shared<LiveTopicLease::Shared>()) {}

LiveTopics::~LiveTopics() = default; // leases keep the shared part alive

std::shared_ptr<LiveTopicLease> LiveTopics::lease(const QString &topic) {
    for (const auto &[t, weak] : shared_->leases)
        if (t == topic)
            if (auto held = weak.lock()) return held;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<LiveTopicLease> lease(new LiveTopicLease(shared_, topic));
    shared_->leases.emplace_back(topic, lease);
    if (shared_->live) shared_->live->subscribe(topic);
    return lease;
}

void LiveTopics::setRealtime(Realtime *live) {
    if (shared_->live == live) return;
    const QStringList topics = held();
    if (shared_->live)
        for (const QString &t : topics) shared_->live->unsubscribe(t);
    shared_->live = live;
    if (live)
        for (const QString &t : topics) live->subscribe(t);
}

QStringList LiveTopics::held() const {
    QStringList out;
    for (const auto &[t, weak] : shared_->leases)
        if (!weak.expired()) out << t;
    return out;
}

void LiveEvents::follow(Realtime *live) {
    // Without this, following the same connection twice would deliver each event twice.
    disconnect(eventLink_);
    disconnect(flagLink_);
    if (live) {
        eventLink_ = connect(live, &Realtime::event, this, [this](const LiveEvent &e) {
            // Stored before the signal, so a slot reading latest() finds this event.
            latest_ = e;
            emit event(e);
        });
        flagLink_ = connect(live, &Realtime::connectedChanged, this, &LiveEvents::setConnected);
    }
    // The new connection may already be up; going from one connected to another emits nothing.
    setConnected(live && live->isConnected());
}

void LiveEvents::setConnected(bool on) {
    if (connected_ == on) return;
    connected_ = on;
    emit connectedChanged(on);
}
