/*
 * Collects change keys from live events and local changes and turns them into counter ticks.
 * onEvent() maps an event through the table below, and both it and changed() end in gather(),
 * which opens a window on the first call and only adds keys while it is open. When the window
 * closes, flush() hands the batch to ChangeTicks, which counts each key and then reports the
 * batch.
 */
#include "sync_hub.h"

#include "change_keys.h"
#include "realtime.h"

quint64 ChangeTicks::value(const QString &key) const { return values_.value(key); }

void ChangeTicks::increment(const QStringList &keys, bool local) {
    if (keys.isEmpty()) return;
    for (const QString &key : keys) {
        ++values_[key];
        emit ticked(key);
    }
    // The flag covers the flushed signal, and the earlier value is put back afterwards, so an
    // increment made inside a flushed handler does not alter what the outer batch's remaining
    // handlers read.
    const bool before = std::exchange(local_, local);
    emit flushed(keys);
    local_ = before;
}

SyncHub::SyncHub(Realtime *live, ChangeTicks *ticks, SyncHubSettings settings, QObject *parent)
    : QObject(parent), ticks_(ticks), window_(std::move(settings.window)) {
    gather_.setSingleShot(true);
    gather_.setInterval(settings.gather);
    connect(&gather_, &QTimer::timeout, this, &SyncHub::flush);
    if (live) connect(live, &Realtime::event, this, &SyncHub::onEvent);
}

SyncHub::~SyncHub() {
    gather_.stop();
    pending_.clear();
}

void SyncHub::changed(const QStringList &keys) { gather(keys, true); }

void SyncHub::gather(const QStringList &keys, bool local) {
    pendingLocal_ = pendingLocal_ || local;
    for (const QString &key : keys)
        if (!pending_.contains(key)) pending_.append(key);
    if (windowOpen_) return;
    windowOpen_ = true;
    if (!window_) {
        gather_.start();
        return;
    }
    // A close may come late, twice or after the hub is gone. If window 1 was flushed and window 2
    // is open, a second call of the first close compares 2 with 1 and does nothing.
    window_([self = QPointer<SyncHub>(this), window = ++windows_] {
        if (self && self->windowOpen_ && self->windows_ == window) self->flush();
    });
}

void SyncHub::flush() {
    gather_.stop();
    windowOpen_ = false;
    // Window and pending keys are reset before ticking, so a watcher that calls changed() in
    // response opens a new window instead of joining the batch being delivered.
    const QStringList keys = std::exchange(pending_, {});
    const bool local = std::exchange(pendingLocal_, false);
    if (ticks_) ticks_->increment(keys, local);
}

namespace {

// What one live event type touches: a whole kind, and the record named by
// `idField`, and the project named by "project_id" where `project` is set.
struct EventKeys {
    const char *type;
    QString (*kind)();
    const char *idField = nullptr;
    QString (*record)(const QString &) = nullptr;
    bool project = false;
};

const EventKeys kEvents[] = {
    {"resync", &keys::all},
    {"task.changed", &keys::tasks, "task_id", &keys::task, true},
    {"task.deleted", &keys::tasks, "task_id", &keys::task, true},
    {"comment.added", &keys::tasks, "task_id", &keys::task, true},
    {"project.changed", &keys::projects, nullptr, nullptr, true},
    {"purchase.changed", &keys::purchases, "purchase_id", &keys::purchase, true},
    {"quotation.changed", &keys::quotations, "quotation_id", &keys::quotation},
    {"expense.changed", &keys::expenses},
    {"notification.new", &keys::inbox},
    {"notifications.read", &keys::inbox},
    {"chat.message", &keys::chat},
    {"chat.changed", &keys::chat},
    {"chat.read", &keys::chat},
    {"membership.changed", &keys::org},
};

} // namespace

// A "task.changed" event with task_id 7 and project_id 3 gives the tasks kind, task 7 and project
// 3, in that order. An id the event lacks leaves out just its key, and an unknown type gives an
// empty list.
QStringList SyncHub::keysFor(const LiveEvent &e) {
    QStringList out;
    for (const EventKeys &row : kEvents) {
        if (e.type != QLatin1String(row.type)) continue;
        out << row.kind();
        if (row.record)
            if (auto id = e.id(QLatin1String(row.idField))) out << row.record(*id);
        if (row.project)
            if (auto id = e.id(QStringLiteral("project_id"))) out << keys::project(*id);
        break;
    }
    return out;
}

QStringList SyncHub::eventTypes() {
    QStringList out;
    for (const EventKeys &row : kEvents) out << QLatin1String(row.type);
    return out;
}

void SyncHub::onEvent(const LiveEvent &event) {
    const QStringList keys = keysFor(event);
    if (!keys.isEmpty()) gather(keys, false);
}
