#pragma once
// What a start-up probe tells its runner on stdout, one line each: "mark <name> <ms>"
// for the time since main() began, then "frame" at the end of the first paint and
// "painted" at the end of the paint it waits for; the probe leaves right after it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace probe {

inline QElapsedTimer &clock() {
    static QElapsedTimer c;
    return c;
}

inline void mark(const char *name) {
    std::printf("mark %s %.2f\n", name, double(clock().nsecsElapsed()) / 1e6);
    std::fflush(stdout);
}

// Watches paint events: the first one of any widget gives "frame", the first one
// of a widget that `awaited` accepts gives "painted", and the process ends.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool(QWidget *)> awaited) : awaited_(std::move(awaited)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        const bool frame = !framed_;
        const bool done = !finishing_ && awaited_(widget);
        framed_ = true;
        finishing_ = finishing_ || done;
        // Reported once this paint (and the flush that follows it) is through.
        if (frame)
            QMetaObject::invokeMethod(
                this, [] { say("frame"); }, Qt::QueuedConnection);
        if (done)
            QMetaObject::invokeMethod(
                this,
                [] {
                    mark("painted");
                    say("painted");
                    _exit(0); // start-up is measured, not tear-down
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    static void say(const char *line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    }
    std::function<bool(QWidget *)> awaited_;
    bool framed_ = false;
    bool finishing_ = false;
};

} // namespace probe
