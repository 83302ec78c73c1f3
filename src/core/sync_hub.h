#pragma once
#include "live_event.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Api;
class Realtime;

// Every change key's counter. Owned by the container outside the service chain:
// counters live for the whole run, also across a change of server address.
class ChangeTicks : public QObject {
    Q_OBJECT
public:
    explicit ChangeTicks(QObject *parent = nullptr) : QObject(parent) {}

    // How often `key` was counted: 0 until its first announcement.
    quint64 value(const QString &key) const;

    // Increments each key once, in the given order, then reports the batch.
    // `local`: the batch holds a change this client made itself.
    void increment(const QStringList &keys, bool local = false);
    // While a batch is reported: whether it holds the client's own change
    // (its readers run at once; live news alone may be paced).
    bool batchIsLocal() const { return local_; }

signals:
    void ticked(const QString &key);
    // After one batch of increments, so a reader that watches several of the
    // keys can run once for the batch.
    void flushed(const QStringList &keys);

private:
    QHash<QString, quint64> values_;
    bool local_ = false;
};

struct SyncHubSettings {
    std::chrono::milliseconds gather{80};
    // Opens a gathering window, which ends when `close` is called; empty: a
    // timer of `gather`. Tests hand one they close themselves.
    std::function<void(std::function<void()> close)> window{};
};

// The refresh hub: turns live events and local changes into counter ticks.
// Keys announced within one gathering window are counted once.
class SyncHub : public QObject {
    Q_OBJECT
public:
    // `live` may be null (no connection: only local changes). `ticks` must
    // outlive the hub.
    SyncHub(Realtime *live, ChangeTicks *ticks, SyncHubSettings settings = {}, QObject *parent = nullptr);
    ~SyncHub() override; // cancels the window: pending keys are dropped

    // Gathers keys of the client's own change; the first call after a flush
    // starts the window.
    void changed(const QStringList &keys);

    // Announces the event's keys. Whoever wants the event itself follows
    // LiveEvents, which hears the connection after the hub.
    void onEvent(const LiveEvent &event);

    // The change keys of one live event, in announcement order.
    static QStringList keysFor(const LiveEvent &event);
    // Every event type that announces keys.
    static QStringList eventTypes();

    QStringList pendingKeys() const { return pending_; }

private:
    void flush();
    void gather(const QStringList &keys, bool local);

    QPointer<ChangeTicks> ticks_;
    QStringList pending_;
    bool pendingLocal_ = false;
    std::function<void(std::function<void()>)> window_;
    bool windowOpen_ = false;
    quint64 windows_ = 0; // which window a handed-out close belongs to
    QTimer gather_;
};

// A screen's handle for making changes: the current REST client and the
// announcement of what a change touched. A screen gets one from the container.
class Doing {
public:
    Doing(std::function<Api *()> api, std::function<SyncHub *()> hub) : api_(std::move(api)), hub_(std::move(hub)) {}

    // The current REST client (read without watching).
    Api &api() const { return *api_(); }

    // Hands the keys of a successful change to the current hub.
    void changed(const QStringList &keys) const {
        if (SyncHub *h = hub_()) h->changed(keys);
    }

private:
    std::function<Api *()> api_;
    std::function<SyncHub *()> hub_;
};
