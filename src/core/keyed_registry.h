#pragma once
// Objects kept by key and handed out as shared handles. An object stays while
// any handle to it lives and goes one event-loop turn after the last one, so a
// holder that lets go and asks again in the same turn keeps it. The objects are
// children of the registry: they go with it at the latest.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

template <typename T> class KeyedRegistry : public QObject {
public:
    explicit KeyedRegistry(QObject *parent = nullptr) : QObject(parent) {}

    // The object under `key`, made with `make` when there is none.
    std::shared_ptr<T> obtain(const QString &key, const std::function<T *()> &make) {
        auto it = entries_.find(key);
        if (it != entries_.end())
            if (auto held = it->handle.lock()) return held;
        if (it == entries_.end() || !it->object) {
            T *made = make(); // may obtain other keys: look the entry up again after
            made->setParent(this);
            it = entries_.insert(key, Entry{made, {}});
        }
        QPointer<KeyedRegistry> self(this);
        std::shared_ptr<T> handle(static_cast<T *>(it->object.data()), [self, key](T *) {
            if (self) self->releaseLater(key);
        });
        it->handle = handle;
        return handle;
    }

    // How many objects are alive, and whether the one under `key` is (for tests).
    int alive() const {
        int n = 0;
        for (const Entry &e : entries_) n += e.object ? 1 : 0;
        return n;
    }
    bool isAlive(const QString &key) const {
        auto it = entries_.constFind(key);
        return it != entries_.constEnd() && it->object;
    }

private:
    void releaseLater(const QString &key) {
        QTimer::singleShot(0, this, [this, key] {
            auto it = entries_.find(key);
            if (it == entries_.end() || !it->handle.expired()) return; // taken again meanwhile
            delete it->object.data();
            entries_.erase(it);
        });
    }

    struct Entry {
        QPointer<QObject> object;
        std::weak_ptr<T> handle;
    };
    QHash<QString, Entry> entries_;
};
