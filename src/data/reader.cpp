#include "reader.h"

#include "core/api.h"
#include "core/session.h"
#include "core/session_values.h"
#include "data/data_parts.h"

#include <QElapsedTimer>
#include <QTimer>

ReaderBase::ReaderBase(Container &container, ReaderDeps deps) : container_(container), deps_(std::move(deps)) {
    auto &registry = ReaderRegistry::of(container_);
    connect(&container_.changeTicks(), &ChangeTicks::flushed, this, &ReaderBase::onFlushed);
    connect(&container_, &Container::chainChanged, this, &ReaderBase::schedule);
    if (deps_.watchesOrg) {
        auto follow = [this, &registry] {
            if (ObservableBase *org = registry.orgId())
                connect(org, &ObservableBase::changed, this, &ReaderBase::onOrgChanged, Qt::UniqueConnection);
        };
        follow();
        connect(&registry, &ReaderRegistry::orgIdSourceChanged, this, [this, follow] {
            follow();
            onOrgChanged();
        });
    }
    holdTopic(deps_.topic);
    schedule();
}

ReaderBase::~ReaderBase() = default;

void ReaderBase::invalidate() { schedule(); }

void ReaderBase::holdTopic(const QString &topic) {
    topic_ = topic.isEmpty() ? nullptr : container_.liveTopicProvider(topic);
}

void ReaderBase::setLearnedDeps(QStringList keys, QString topic) {
    learnedKeys_ = std::move(keys);
    if (!learnedTopic_ || learnedTopic_->topic() != topic)
        learnedTopic_ = topic.isEmpty() ? nullptr : container_.liveTopicProvider(topic);
}

void ReaderBase::markValue() {
    hasValue_ = true;
    error_ = nullptr;
    heldOrg_ = runOrg_;
    ++version_;
}

// Another company's records never stand under this one's name, not even until
// its answer comes: the reader shows that it loads, and an answer of the old
// company still on its way is dropped.
void ReaderBase::onOrgChanged() {
    const QString org = ReaderRegistry::of(container_).currentOrgId();
    if (runOrg_ != org) ++generation_;
    if ((hasValue_ || error_) && heldOrg_ != org) {
        hasValue_ = false;
        error_ = nullptr;
        dropValue();
        ++version_;
        running_ = true;
        emit changed();
    }
    schedule();
}

void ReaderBase::onFlushed(const QStringList &keys) {
    for (const QString &key : keys) {
        if ((deps_.watchesAll && key == QLatin1String("all")) || deps_.keys.contains(key) ||
            learnedKeys_.contains(key)) {
            // The user's own change shows at once; only live news is paced.
            if (container_.changeTicks().batchIsLocal()) {
                if (paced_) paced_->stop();
                schedule();
            } else {
                scheduleKeyed();
            }
            return;
        }
    }
}

// Bursts of events (a server announcing many records at once, again and again)
// would run the reader on every flush; within the gap after a run, one run
// waits for the gap's end instead, and takes every key counted meanwhile.
void ReaderBase::scheduleKeyed() {
    const ReaderPace &pace = ReaderRegistry::of(container_).pace();
    const qint64 wait = lastRunAt_ + pace.gapMs - pace.now();
    if (wait <= 0) {
        if (paced_) paced_->stop();
        schedule();
        return;
    }
    if (!paced_) {
        paced_ = new QTimer(this);
        paced_->setSingleShot(true);
        connect(paced_, &QTimer::timeout, this, &ReaderBase::schedule);
    }
    if (!paced_->isActive()) paced_->start(int(wait));
}

// Triggers that arrive together (a new client and a new company, say) give one run.
void ReaderBase::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        if (!scheduled_) return; // run already
        scheduled_ = false;
        run();
    });
}

void ReaderBase::startFirstRun() {
    if (generation_ != 0 || !scheduled_) return;
    scheduled_ = false;
    run();
}

QCoro::Task<void> ReaderBase::run() {
    QPointer<ReaderBase> self(this);
    const QString org = deps_.watchesOrg ? ReaderRegistry::of(container_).currentOrgId() : QString();
    // No company chosen yet ("starting", or signed out): wait for one rather
    // than ask the server about an empty id. The company's change runs it.
    if (deps_.watchesOrg && org.isEmpty()) {
        ++generation_; // an answer still on its way is for a company no longer chosen
        if (!running_) {
            running_ = true;
            emit changed();
        }
        co_return;
    }
    const quint64 generation = ++generation_;
    runOrg_ = org;
    ++runs_;
    lastRunAt_ = ReaderRegistry::of(container_).pace().now();
    if (paced_) paced_->stop(); // this run takes what it waited for
    running_ = true;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await fetchInto(container_.apiProvider(), org, generation);
    } catch (...) {
        failure = std::current_exception();
    }
    // A dropped reader, or one that started a newer run, ignores this answer.
    if (!self || !isCurrent(generation)) co_return;
    running_ = false;
    if (failure) {
        error_ = failure;
        heldOrg_ = org;
    }
    emit changed();
}

// ---------------------------------------------------------------------------

namespace {
qint64 steadyMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace
ReaderRegistry &ReaderRegistry::of(Container &container) { return container.part<DataParts>().readers; }

ReaderRegistry::ReaderRegistry(Observable<QString> &orgId, QObject *parent)
    : KeyedRegistry<ReaderBase>(parent), orgId_(&orgId), pace_{&steadyMs, 1000} {}

void ReaderRegistry::setOrgId(Observable<QString> *orgId) {
    orgId_ = orgId;
    emit orgIdSourceChanged();
}

QString ReaderRegistry::currentOrgId() const { return orgId_ ? orgId_->value() : QString(); }
