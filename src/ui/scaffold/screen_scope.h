#pragma once
// How a screen is presented and how it closes: the scopes that hosts put
// above a screen, and the navigation seam that `leave` and the phone app bar
// use to reach the router without depending on it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

enum class PaneKind { page, pane, slide, dialog };

// Placed above a subtree (a split view's detail pane, a slide-over panel, a
// dialog box). Its one content widget fills it.
class PaneScope : public QWidget {
    Q_OBJECT
public:
    explicit PaneScope(PaneKind kind, std::function<void()> onClose = {}, QWidget *parent = nullptr);

    PaneKind kind() const { return kind_; }
    // Emits kindChanged only when the kind differs.
    void setKind(PaneKind kind);
    // A new close action alone notifies nobody.
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    const std::function<void()> &onClose() const { return onClose_; }

    void setContent(QWidget *content);
    QWidget *content() const { return content_; }
    // Hands the content back to the caller (parentless, hidden).
    QWidget *takeContent();

    // The nearest scope above `widget` (the widget itself counts), or null.
    static PaneScope *nearest(const QWidget *widget);
    // Its kind; page when there is none.
    static PaneKind kindOf(const QWidget *widget);

signals:
    void kindChanged(PaneKind kind);

private:
    PaneKind kind_;
    std::function<void()> onClose_;
    QPointer<QWidget> content_;
};

// The mark of the shell's five branches; it has no fields and notifies no one.
class InShell : public QWidget {
    Q_OBJECT
public:
    explicit InShell(QWidget *parent = nullptr);
    static bool of(const QWidget *widget);
};

// What a screen needs of the navigator that shows it. The router's view
// implements it; a widget finds it by walking up its parents.
class Navigation {
public:
    virtual ~Navigation() = default;
    // The route (an id the navigator gave it) that `widget` stands in; 0 for none.
    virtual quint64 routeOf(const QWidget *widget) const = 0;
    virtual bool isOnStack(quint64 route) const = 0;
    // The route is the first one of its navigator (nothing to go back to).
    virtual bool isFirstRoute(quint64 route) const = 0;
    virtual bool canPop() const = 0;
    // Closes this route (with its animation when it is on top).
    virtual void close(quint64 route) = 0;
    virtual void go(const QString &location) = 0;
    virtual void push(const QString &location) = 0;
    // Puts the location in the place of this route: going back skips it. A
    // navigator without a stack of its own closes the route and pushes.
    virtual void replace(quint64 route, const QString &location) {
        close(route);
        push(location);
    }

    // The navigator above `widget`, or null.
    static Navigation *of(const QWidget *widget);
    // Hosts call this on their widget so that `of` finds them.
    static void attach(QWidget *host, Navigation *navigation);
};
