#pragma once
// State that screens share (a chosen filter, the open step of a plan, the
// period of the numbers), kept by the container under typed keys. A value
// lives while any screen holds its handle and starts afresh after the last one
// went, or, for a key that lasts the whole run, stays until the container
// goes. A key that names a preference starts from it and writes every change
// back, so what a screen keeps between runs goes through here too.
//
// Nothing else holds such state: no lookups by object name, statics or globals.
#include "core/container.h"
#include "core/keyed_registry.h"
#include "core/observable.h"
#include "core/prefs.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

template <typename T> struct StateKey {
    const char *name;
    T initial{};
    bool wholeRun = false; // kept for the container's life, held or not
    // The preference the value starts from and is written to (text values
    // only); `readPref` turns a stored text into a value (anything it does not
    // know into the initial one).
    const char *pref = nullptr;
    std::function<T(const QString &stored)> readPref{};
};

class SharedState final : public ContainerPart {
public:
    explicit SharedState(Container &container) : container_(container) {}

    // The value under `key` (and, for a key per record, `arg`).
    template <typename T> std::shared_ptr<Observable<T>> of(const StateKey<T> &key, const QString &arg = {}) {
        const QString name = QString::fromLatin1(key.name) + QLatin1Char('\n') + arg;
        const std::type_index type(typeid(T));
        if (auto it = types_.constFind(name); it != types_.constEnd())
            Q_ASSERT_X(it.value() == type, "SharedState", "one key name with two value types");
        types_.insert(name, type);
        auto handle = values_.obtain(name, [this, &key] { return make(key); });
        auto typed = std::static_pointer_cast<Observable<T>>(handle);
        if (key.wholeRun && !kept_.contains(name)) kept_.insert(name, handle);
        return typed;
    }

    // Whether a value is held now (for tests).
    bool isAlive(const QString &name, const QString &arg = {}) const {
        return values_.isAlive(name + QLatin1Char('\n') + arg);
    }

private:
    template <typename T> ObservableBase *make(const StateKey<T> &key) {
        T start = key.initial;
        if constexpr (std::is_same_v<T, QString>) {
            if (key.pref) {
                const QString stored = container_.prefsProvider().value(QString::fromLatin1(key.pref));
                start = key.readPref ? key.readPref(stored) : (stored.isEmpty() ? key.initial : stored);
            }
        }
        auto *value = new Observable<T>(std::move(start));
        if constexpr (std::is_same_v<T, QString>) {
            if (key.pref) {
                Container *c = &container_;
                const QString pref = QString::fromLatin1(key.pref);
                QObject::connect(value, &ObservableBase::changed, value,
                                 [c, pref, value] { c->prefsProvider().set(pref, value->value()); });
            }
        }
        return value;
    }

    Container &container_;
    KeyedRegistry<ObservableBase> values_;
    QHash<QString, std::type_index> types_;
    QHash<QString, std::shared_ptr<ObservableBase>> kept_;
};

// The shared value of `key` in this container.
template <typename T>
std::shared_ptr<Observable<T>> sharedState(Container &container, const StateKey<T> &key, const QString &arg = {}) {
    return container.part<SharedState>().of(key, arg);
}
