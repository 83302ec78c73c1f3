#pragma once
// The window-size classes. One WindowSize object watches each top-level
// window and emits only when a line is crossed (900 x 480 for wide, 1200 for
// full), so a resize inside one class redraws nothing.
#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;

enum class SizeClass { phone, wide, full };

class WindowSize : public QObject {
    Q_OBJECT
public:
    static constexpr int wideWidth = 900;
    static constexpr int wideHeight = 480;
    static constexpr int fullWidth = 1200;

    // The class of a logical window size.
    static SizeClass classify(QSize size);

    // The watcher of the window that `widget` belongs to, made on first use.
    static WindowSize *of(const QWidget *widget);

    // Read from the window's size at the time of the call.
    SizeClass sizeClass() const;
    bool isWide() const { return sizeClass() != SizeClass::phone; }
    bool isFull() const { return sizeClass() == SizeClass::full; }
    // Whether the window has had a size of its own yet (shown or resized).
    bool known() const;
    QWidget *window() const { return window_; }

signals:
    // Emitted only when the class differs from the previous one.
    void classChanged(SizeClass now);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowSize(QWidget *window);
    void recheck();

    QPointer<QWidget> window_;
    SizeClass class_ = SizeClass::phone; // the class last announced
};

namespace WideContext {
// The window is at least 900 wide and 480 high. Callers that must follow the
// window connect to WindowSize::of(widget)->classChanged.
bool isWide(const QWidget *widget);
// Wide and at least 1200 wide.
bool isFull(const QWidget *widget);
} // namespace WideContext

// The same test as WideContext::isWide for one-off choices (which page a
// route gets); false while the window has no size yet.
bool wideWindow(const QWidget *widget);
