#pragma once
#include "live_event.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class Realtime;

// A held live topic: the topic stays subscribed while any lease on it exists.
class LiveTopicLease {
public:
    ~LiveTopicLease();
    LiveTopicLease(const LiveTopicLease &) = delete;
    LiveTopicLease &operator=(const LiveTopicLease &) = delete;
    const QString &topic() const { return topic_; }

private:
    friend class LiveTopics;
    struct Shared;
    LiveTopicLease(std::shared_ptr<Shared> shared, QString topic)
        : shared_(std::move(shared)), topic_(std::move(topic)) {}
    std::shared_ptr<Shared> shared_;
    QString topic_;
};

// The topics that open screens keep subscribed (liveTopicProvider). Owned by
// the container outside the service chain: one reference per topic on the
// current connection, subscribed with the first lease, unsubscribed with the
// last, and moved to the new connection when the chain is rebuilt.
class LiveTopics {
public:
    LiveTopics();
    ~LiveTopics();
    LiveTopics(const LiveTopics &) = delete;
    LiveTopics &operator=(const LiveTopics &) = delete;

    std::shared_ptr<LiveTopicLease> lease(const QString &topic);

    // The current connection; the held topics leave the old one and are
    // subscribed on the new one. Null while there is none.
    void setRealtime(Realtime *live);

    QStringList held() const;

private:
    std::shared_ptr<LiveTopicLease::Shared> shared_;
};

// The current connection's events and `connected` flag, followed across chain
// rebuilds (liveEventsProvider): every event is delivered, equal or not; the
// flag is told only when it changes.
class LiveEvents : public QObject {
    Q_OBJECT
public:
    explicit LiveEvents(QObject *parent = nullptr) : QObject(parent) {}
    void follow(Realtime *live);
    const std::optional<LiveEvent> &latest() const { return latest_; }
    bool isConnected() const { return connected_; }

signals:
    void event(const LiveEvent &event);
    void connectedChanged(bool connected);

private:
    void setConnected(bool on);

    QMetaObject::Connection eventLink_, flagLink_;
    std::optional<LiveEvent> latest_;
    bool connected_ = false;
};
