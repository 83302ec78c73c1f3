#pragma once
// Shows an asynchronous value: the data whenever there is any (also while it
// is fetched again or after a failed re-fetch), else the error with "Try
// again" when a retry is given, else (first load) a spinner.
//
// Loaded is generic over the reader: it asks a state function for the
// reader's state and is told to look again through refresh() (follow()
// connects a reader's change signal to it).
//
// The view is drawn from the state's data and from any further sources the
// screen names (other readers, shared values). Each source is known by its
// identity and its version, so a source swapped for another one (the next
// project's reader) or giving a new value shows again; nobody mixes versions
// by hand.
//
// New data is shown by the updater when one is set and it takes the data in
// place; otherwise the view is built again and the user's place in it (scroll
// positions, also the enclosing list's, focus and typed text) carried over.
//
// A view is mostly drawn from several readers whose answers come one after
// another, so their changes are gathered: while data shows, a further source's
// change (a source swapped for another one too) is looked at once after the paint
// that is due, so the view built already is seen first and the answers behind it
// build it once, not once each. New data of the view's own record, and
// refresh() itself, always look at once.
#include "core/observable.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

struct LoadedState {
    bool hasData = false;
    std::exception_ptr error; // the last run's error, kept while running again
    bool running = false;
    // Changes whenever the data changes, so the data view is built again only then.
    quint64 dataVersion = 0;
};

class QVBoxLayout;
class Loaded;

// One more thing the shown data is drawn from, named by the screen: a reader
// (anything with version() and a changed() signal) or an observable value,
// whose changes Loaded counts itself.
struct LoadedSource {
    QString name;
    const void *identity = nullptr;
    std::function<quint64()> version; // empty: the source's changes are counted
    std::function<QMetaObject::Connection(Loaded *)> follow;

    template <typename R> static LoadedSource reader(QString name, const std::shared_ptr<R> &source);
    static LoadedSource value(QString name, ObservableBase &source);
};

class Loaded : public QWidget {
    Q_OBJECT
public:
    using StateFn = std::function<LoadedState()>;
    using Builder = std::function<QWidget *()>;
    // Shows the current data in the view the builder made; false builds anew.
    using Updater = std::function<bool(QWidget *content)>;

    Loaded(StateFn state, Builder build, std::function<void()> retry = {}, QWidget *parent = nullptr);
    Loaded(StateFn state, Builder build, std::function<void()> retry, QList<LoadedSource> sources,
           QWidget *parent = nullptr);

    // Looks again (sourceChanged()) whenever the sender emits the signal.
    template <typename Sender, typename Signal> void follow(Sender *sender, Signal signal) {
        connect(sender, signal, this, &Loaded::sourceChanged);
    }

    void setUpdater(Updater update) { update_ = std::move(update); }

    // Follows a source under its name, in place of what that name followed
    // before; the view shows again when it is another source. A source with no
    // identity (a reader not bound yet) lets go of the name.
    void watch(LoadedSource source);
    template <typename R> void watchReader(QString name, const std::shared_ptr<R> &source) {
        watch(LoadedSource::reader(std::move(name), source));
    }

    enum class Showing { nothing, data, error, spinner };
    Showing showing() const { return showing_; }
    QWidget *content() const { return content_; }

    // The message and icon of an error as the error view shows them.
    static QString messageOf(const std::exception_ptr &error);
    static QString iconOf(const std::exception_ptr &error);
    // The error view itself, for a part of a screen that shows an error outside a Loaded.
    static QWidget *errorView(const std::exception_ptr &error, std::function<void()> retry);

public slots:
    void refresh();
    // What a followed source calls: refresh(), or while data shows, one
    // refresh() after the paint that is due.
    void sourceChanged();

protected:
    bool event(QEvent *e) override;

private:
    struct Mark {
        const void *identity;
        quint64 version;
        bool operator==(const Mark &) const = default;
    };
    struct Followed {
        LoadedSource source;
        QMetaObject::Connection connection;
    };
    LoadedState currentState() const;
    void showState(LoadedState s); // what refresh() does with the state it asked for
    void setContent(QWidget *w, Showing showing);
    QList<Mark> marksOf(const LoadedState &s) const;
    void add(LoadedSource source);

    StateFn state_;
    Builder build_;
    Updater update_;
    std::function<void()> retry_;
    QVBoxLayout *layout_;
    QPointer<QWidget> content_;
    Showing showing_ = Showing::nothing;
    QList<Followed> followed_;
    QList<Mark> builtMarks_;
    QString shownError_;
    bool refreshDue_ = false;
};

template <typename R> LoadedSource LoadedSource::reader(QString name, const std::shared_ptr<R> &source) {
    LoadedSource s;
    s.name = std::move(name);
    if (!source) return s;
    s.identity = source.get();
    std::weak_ptr<R> weak = source;
    // A reader that failed before it had a value changes what a part of the
    // view shows (its error) without a new version: that counts as well.
    s.version = [weak]() -> quint64 {
        auto r = weak.lock();
        if (!r) return 0;
        quint64 v = quint64(r->version()) << 1;
        if constexpr (requires {
                          r->error();
                          r->hasValue();
                      })
            v |= (r->error() && !r->hasValue()) ? 1 : 0;
        return v;
    };
    s.follow = [weak](Loaded *loaded) {
        auto r = weak.lock();
        return r ? QObject::connect(r.get(), &R::changed, loaded, &Loaded::sourceChanged) : QMetaObject::Connection();
    };
    return s;
}
