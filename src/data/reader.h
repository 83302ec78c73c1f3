#pragma once
// The one pattern every data reader follows. A reader is keyed by name and
// argument; screens hold shared handles to it, and when the last handle goes
// the reader is dropped one event-loop turn later (a screen that rebinds in the
// same turn keeps it). While it lives it runs again when one of its change
// keys is counted, when the REST client is replaced and, where it reads the
// chosen company, when the company changes. Its last value stays while it runs
// again and after a failed run.
#include "core/container.h"
#include "core/keyed_registry.h"
#include "core/session.h"
#include "core/session_values.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class Api;
class LiveTopicLease;
class QTimer;

// How often change keys may run one reader: at most once per `gapMs`, by `now`
// (milliseconds of a steady clock; tests hand in their own).
struct ReaderPace {
    std::function<qint64()> now;
    int gapMs = 1000;
};

// What a run depends on besides "all": its change keys, the live topic it
// keeps subscribed, and whether it reads the chosen company.
struct ReaderDeps {
    QStringList keys;
    QString topic;
    bool watchesOrg = false;
    bool watchesAll = true; // every reader but the notification settings
};

class ReaderBase : public QObject {
    Q_OBJECT
public:
    ReaderBase(Container &container, ReaderDeps deps);
    ~ReaderBase() override;

    // Also while a company reader waits for a company to be chosen.
    bool running() const { return running_; }
    bool hasValue() const { return hasValue_; }
    // The last run's failure: an ApiError, or a read error for an answer of the
    // wrong shape. Kept beside the last value.
    std::exception_ptr error() const { return error_; }
    // Grows whenever the value is replaced.
    quint64 version() const { return version_; }
    int runs() const { return runs_; }

    // Runs again now ("Try again", or a view that invalidates the reader).
    void invalidate();

signals:
    void changed();

protected:
    // One fetch: ask the server and keep the answer. Throws on failure.
    virtual QCoro::Task<void> fetchInto(Api &api, QString orgId, quint64 generation) = 0;
    // After a value arrived, a reader may learn further keys and its topic from
    // it (a plan step names its project only in the answer).
    void setLearnedDeps(QStringList keys, QString topic);
    bool isCurrent(quint64 generation) const { return generation == generation_; }
    void markValue();
    // Forgets the value (a company reader's, once its company is no longer chosen).
    virtual void dropValue() = 0;

private:
    friend class ReaderRegistry;
    // A new reader's first run goes out as it is handed out, not at the end of
    // the turn: the screen that asked for it is still being built meanwhile.
    void startFirstRun();
    void schedule();
    // A company reader's value and failure belong to the company they were read for.
    void onOrgChanged();
    QCoro::Task<void> run();
    void onFlushed(const QStringList &keys);
    // A counted key runs the reader at most once per pace gap; the last one
    // always runs, at the end of the gap.
    void scheduleKeyed();
    void holdTopic(const QString &topic);

    Container &container_;
    ReaderDeps deps_;
    QStringList learnedKeys_;
    std::shared_ptr<LiveTopicLease> topic_, learnedTopic_;
    QString runOrg_, heldOrg_; // the company of the latest run, and of the value or failure held
    qint64 lastRunAt_ = std::numeric_limits<qint64>::min() / 2;
    QTimer *paced_ = nullptr; // the run held back to the end of the gap
    bool scheduled_ = false;
    bool running_ = false;
    bool hasValue_ = false;
    std::exception_ptr error_;
    quint64 version_ = 0;
    quint64 generation_ = 0;
    int runs_ = 0;
};

template <typename T> class Reader : public ReaderBase {
public:
    // Each run awaits its own copy of the fetch, so a reader that goes while a
    // run is under way leaves the fetch and what it captured intact.
    using Fetch = std::function<QCoro::Task<T>(Api &api, const QString &orgId)>;
    using Learn = std::function<std::pair<QStringList, QString>(const T &value)>;

    Reader(Container &container, ReaderDeps deps, Fetch fetch, Learn learn = {})
        : ReaderBase(container, std::move(deps)), fetch_(std::move(fetch)), learn_(std::move(learn)) {}

    const std::optional<T> &value() const { return value_; }

protected:
    QCoro::Task<void> fetchInto(Api &api, QString orgId, quint64 generation) override {
        QPointer<ReaderBase> self(this);
        // The fetch lives in this frame: the reader (and its fetch_) may go
        // while the request is under way.
        Fetch fetch = fetch_;
        auto fetching = fetch(api, orgId);
        T result = co_await std::move(fetching);
        if (!self || !isCurrent(generation)) co_return;
        value_ = std::move(result);
        if (learn_) {
            auto [keys, topic] = learn_(*value_);
            setLearnedDeps(std::move(keys), std::move(topic));
        }
        markValue();
    }
    void dropValue() override { value_.reset(); }

private:
    Fetch fetch_;
    Learn learn_;
    std::optional<T> value_;
};

template <typename T> using ReaderHandle = std::shared_ptr<Reader<T>>;

// The readers of one container, keyed by name and argument; kept in the
// container (data_parts.h), so it and its readers go before the services they use.
class ReaderRegistry : public KeyedRegistry<ReaderBase> {
    Q_OBJECT
public:
    // Readers put the id of `orgId` (the session's chosen company) into their paths.
    ReaderRegistry(Observable<QString> &orgId, QObject *parent = nullptr);

    static ReaderRegistry &of(Container &container);

    template <typename T> ReaderHandle<T> obtain(const QString &id, const std::function<Reader<T> *()> &make) {
        auto reader = std::static_pointer_cast<Reader<T>>(KeyedRegistry<ReaderBase>::obtain(id, make));
        reader->startFirstRun();
        return reader;
    }

    const ReaderPace &pace() const { return pace_; }
    void setPace(ReaderPace pace) { pace_ = std::move(pace); }

    // Another company source, for tests that choose the company by hand.
    void setOrgId(Observable<QString> *orgId);
    Observable<QString> *orgId() const { return orgId_; }
    QString currentOrgId() const;

signals:
    void orgIdSourceChanged();

private:
    QPointer<Observable<QString>> orgId_;
    ReaderPace pace_;
};
