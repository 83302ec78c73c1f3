/*
 * Sorts window sizes into three classes and keeps a watcher as a child of each window asked about,
 * so it is found again through the window's children and dies with it. The watcher's event filter
 * compares a resized or shown window with the class last recorded and emits on a difference, while
 * the free functions measure at the time of the call.
 */
#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QWidget>

SizeClass WindowSize::classify(QSize size) {
    // Both limits must be met: 900 x 480 is wide, but 1300 x 470 is phone despite its width.
    if (size.width() < wideWidth || size.height() < wideHeight) return SizeClass::phone;
    return size.width() >= fullWidth ? SizeClass::full : SizeClass::wide;
}

WindowSize *WindowSize::of(const QWidget *widget) {
    if (!widget) return nullptr;
    QWidget *win = widget->window();
    // Only the watcher made for this very window counts: a widget that was a
    // window once and got a parent later keeps a stale one as a child.
    for (QObject *child : win->children()) {
        auto *ws = qobject_cast<WindowSize *>(child);
        if (ws && ws->window_ == win) return ws;
    }
    return new WindowSize(win);
}

WindowSize::WindowSize(QWidget *window) : QObject(window), window_(window) {
    // Recorded without a signal, so the first classChanged tells of a move away from the size at
    // creation.
    class_ = classify(window->size());
    window->installEventFilter(this);
}

SizeClass WindowSize::sizeClass() const { return window_ ? classify(window_->size()) : SizeClass::phone; }

bool WindowSize::known() const { return window_ && (window_->testAttribute(Qt::WA_Resized) || window_->isVisible()); }

bool WindowSize::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) recheck();
    return false;
}

void WindowSize::recheck() {
    if (!window_) return;
    const SizeClass now = classify(window_->size());
    if (now == class_) return;
    class_ = now;
    emit classChanged(now);
}

namespace WideContext {
bool isWide(const QWidget *widget) {
    auto *ws = WindowSize::of(widget);
    return ws && ws->isWide();
}
bool isFull(const QWidget *widget) {
    auto *ws = WindowSize::of(widget);
    return ws && ws->isFull();
}
} // namespace WideContext

bool wideWindow(const QWidget *widget) {
    auto *ws = WindowSize::of(widget);
    return ws && ws->known() && ws->isWide();
}
