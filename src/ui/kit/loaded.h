#pragma once
// Shows an asynchronous value: the data whenever there is any (also while it
// is fetched again or after a failed re-fetch), else the error with "Try
// again" when a retry is given, else (first load) a spinner.
//
// Loaded is generic over the reader: it asks a state function for the
// reader's state and is told to look again through refresh() (follow()
// connects a reader's change signal to it).
//
// New data is shown by the updater when one is set and it takes the data in
// place; otherwise the view is built again and the user's place in it (scroll
// positions, also the enclosing list's, focus and typed text) carried over.
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

struct LoadedState {
    bool hasData = false;
    std::exception_ptr error;  // the last run's error, kept while running again
    bool running = false;
    // Changes whenever the data changes, so the data view is built again only then.
    quint64 dataVersion = 0;
};

class QVBoxLayout;

class Loaded : public QWidget {
    Q_OBJECT
public:
    using StateFn = std::function<LoadedState()>;
    using Builder = std::function<QWidget *()>;
    // Shows the current data in the view the builder made; false builds anew.
    using Updater = std::function<bool(QWidget *content)>;

    Loaded(StateFn state, Builder build, std::function<void()> retry = {}, QWidget *parent = nullptr);

    // Calls refresh() whenever the sender emits the signal.
    template <typename Sender, typename Signal> void follow(Sender *sender, Signal signal) {
        connect(sender, signal, this, &Loaded::refresh);
    }

    void setUpdater(Updater update) { update_ = std::move(update); }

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

private:
    void setContent(QWidget *w, Showing showing);

    StateFn state_;
    Builder build_;
    Updater update_;
    std::function<void()> retry_;
    QVBoxLayout *layout_;
    QPointer<QWidget> content_;
    Showing showing_ = Showing::nothing;
    quint64 builtVersion_ = 0;
    QString shownError_;
};
