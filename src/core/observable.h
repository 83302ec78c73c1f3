#pragma once
// A value that tells its watchers only when it differs from before. Watching
// is bound to a guard object: the subscription ends when the guard goes.
#include <QObject>
#include <functional>
#include <utility>

// The signal side, shared by every value type (a template cannot carry signals).
class ObservableBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

template <typename T, typename Same = std::equal_to<T>> class Observable : public ObservableBase {
public:
    explicit Observable(T initial = T{}, QObject *parent = nullptr)
        : ObservableBase(parent), value_(std::move(initial)) {}

    const T &value() const { return value_; }

    // Stores `next` and tells the watchers, unless it is the same as before.
    void set(T next) {
        if (Same{}(next, value_)) return;
        value_ = std::move(next);
        emit changed();
    }

    // Calls `fn` with the current value now, then with every distinct new value
    // while `guard` lives.
    QMetaObject::Connection observe(QObject *guard, std::function<void(const T &)> fn) {
        fn(value_);
        return onChange(guard, std::move(fn));
    }

    // Only the distinct new values from now on, while `guard` lives.
    QMetaObject::Connection onChange(QObject *guard, std::function<void(const T &)> fn) {
        return QObject::connect(this, &ObservableBase::changed, guard, [this, fn = std::move(fn)] { fn(value_); });
    }

private:
    T value_;
};
