#include "sync_hub.h"

#include "realtime.h"

void TickCounter::increment() {
    ++value_;
    emit ticked(value_);
}

TickCounter *ChangeTicks::counter(const QString &key) {
    auto it = counters_.find(key);
    if (it == counters_.end())
        it = counters_.insert(key, new TickCounter(key, this));
    return it.value();
}

quint64 ChangeTicks::value(const QString &key) const {
    auto it = counters_.constFind(key);
    return it == counters_.constEnd() ? 0 : it.value()->value();
}

void ChangeTicks::increment(const QStringList &keys) {
    if (keys.isEmpty())
        return;
    for (const QString &key : keys) {
        counter(key)->increment();
        emit ticked(key);
    }
    emit flushed(keys);
}

SyncHub::SyncHub(Realtime *live, ChangeTicks *ticks, SyncHubSettings settings, QObject *parent)
    : QObject(parent), ticks_(ticks) {
    gather_.setSingleShot(true);
    gather_.setInterval(settings.gather);
    connect(&gather_, &QTimer::timeout, this, &SyncHub::flush);
    if (live)
        connect(live, &Realtime::event, this, &SyncHub::onEvent);
}

SyncHub::~SyncHub() {
    gather_.stop();
    pending_.clear();
}

void SyncHub::changed(const QStringList &keys) {
    for (const QString &key : keys)
        if (!pending_.contains(key))
            pending_.append(key);
    if (!gather_.isActive())
        gather_.start();
}

void SyncHub::flush() {
    gather_.stop();
    const QStringList keys = std::exchange(pending_, {});
    if (ticks_)
        ticks_->increment(keys);
}

QStringList SyncHub::keysFor(const LiveEvent &e) {
    const auto project = e.id(QStringLiteral("project_id"));
    QStringList keys;
    auto idKey = [&](const char *prefix, const char *field) {
        if (auto id = e.id(QLatin1String(field)))
            keys << QLatin1String(prefix) + *id;
    };
    auto projectKey = [&] {
        if (project)
            keys << QStringLiteral("project:") + *project;
    };
    const QString &t = e.type;
    if (t == u"resync") {
        keys << QStringLiteral("all");
    } else if (t == u"task.changed" || t == u"task.deleted" || t == u"comment.added") {
        keys << QStringLiteral("tasks");
        idKey("task:", "task_id");
        projectKey();
    } else if (t == u"project.changed") {
        keys << QStringLiteral("projects");
        projectKey();
    } else if (t == u"purchase.changed") {
        keys << QStringLiteral("purchases");
        idKey("purchase:", "purchase_id");
        projectKey();
    } else if (t == u"quotation.changed") {
        keys << QStringLiteral("quotations");
        idKey("quotation:", "quotation_id");
    } else if (t == u"expense.changed") {
        keys << QStringLiteral("expenses");
    } else if (t == u"notification.new" || t == u"notifications.read") {
        keys << QStringLiteral("inbox");
    } else if (t == u"chat.message" || t == u"chat.changed" || t == u"chat.read") {
        keys << QStringLiteral("chat");
    } else if (t == u"membership.changed") {
        keys << QStringLiteral("org");
    }
    return keys;
}

void SyncHub::onEvent(const LiveEvent &event) {
    const QStringList keys = keysFor(event);
    if (!keys.isEmpty())
        changed(keys);
    // A copy, so a listener that adds or removes listeners changes only later events.
    const auto snapshot = listeners_;
    QPointer<SyncHub> self(this);
    for (const auto &[id, fn] : snapshot) {
        try {
            (*fn)(event);
        } catch (const std::exception &e) {
            qWarning("A live event listener failed: %s", e.what());
        } catch (...) {
            qWarning("A live event listener failed");
        }
        if (!self)
            return;
    }
}

SyncHub::ListenerId SyncHub::addListener(Listener listener) {
    const ListenerId id = nextListener_++;
    listeners_.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void SyncHub::removeListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto &p) { return p.first == id; });
}
