/*
 * Reads wideness from the window's current size on request, and reports changes through an event
 * filter owned by the widget. Show and ParentChange find the window's WindowSize anew, move the
 * one connection to it and run the callback at once; later class changes run it too.
 */
#include "ui/kit/wide.h"

#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

bool isWideWindow(const QWidget *widget) {
    if (!widget) return false;
    const QWidget *w = widget->window();
    return w->width() >= 900 && w->height() >= 480;
}

namespace {
class WideFollower : public QObject {
public:
    WideFollower(QWidget *w, std::function<void()> changed) : QObject(w), widget_(w), changed_(std::move(changed)) {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) {
            attach();
            changed_();
        }
        return false;
    }

private:
    void attach() {
        WindowSize *ws = WindowSize::of(widget_);
        if (ws == watched_) return;
        // The former window can live on after the widget leaves it; without this its changes would
        // still run the callback.
        if (watched_) disconnect(watched_, nullptr, this, nullptr);
        watched_ = ws;
        if (ws) connect(ws, &WindowSize::classChanged, this, [this] { changed_(); });
    }
    QWidget *widget_;
    std::function<void()> changed_;
    QPointer<WindowSize> watched_;
};
} // namespace

void followWide(QWidget *widget, std::function<void()> changed) { new WideFollower(widget, std::move(changed)); }
