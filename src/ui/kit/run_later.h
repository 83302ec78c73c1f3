#pragma once
// A choice that rebuilds the control it came from (a segment, a pill, a tick)
// takes effect one event-loop turn later, not under the control's own click;
// and only while its target still stands.
#include <QMetaObject>
#include <QPointer>
#include <utility>

template <typename T, typename F> void runLater(const QPointer<T> &target, F fn) {
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, fn = std::move(fn)]() mutable {
            if (target) fn(*target);
        },
        Qt::QueuedConnection);
}
