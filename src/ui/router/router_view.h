#pragma once
// The widgets that show the router's stack: one layer per route (a full
// page, a slide-over or a dialog by the route's kind and the window size),
// the shell's branch navigators kept alive side by side, and the moves
// between presentations when the window crosses the wide line.
#include "ui/scaffold/presentations.h"
#include "ui/router/router.h"
#include "ui/scaffold/screen_scope.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

class QStackedLayout;
class RouterView;

// The shell's five branch navigators; only the current one is shown, each is
// built on its first visit and kept from then on.
class NavigationShell : public InShell {
    Q_OBJECT
public:
    explicit NavigationShell(RouterView *view, QWidget *parent = nullptr);
    int currentIndex() const { return current_; }
    // Switches to a branch; `initialLocation` sends it back to its root screen.
    void goBranch(int index, bool initialLocation = false);
    QWidget *branchPage(int index) const { return pages_[index]; }

signals:
    void currentChanged(int index);

private:
    friend class RouterView;
    void show(int index, const RouteMatch &match);

    QPointer<RouterView> view_;
    QStackedLayout *stack_;
    std::array<QPointer<QWidget>, routes::branchCount> pages_;
    int current_ = -1;
};

class RouterView : public QWidget, public Navigation {
    Q_OBJECT
public:
    enum class Shown { page, slide, dialog };

    explicit RouterView(Router &router, QWidget *parent = nullptr);
    ~RouterView() override;

    Router &router() const { return router_; }
    NavigationShell *shell() const { return shell_; }

    // Navigation
    quint64 routeOf(const QWidget *widget) const override;
    bool isOnStack(quint64 route) const override;
    bool isFirstRoute(quint64 route) const override;
    bool canPop() const override { return router_.canPop(); }
    void close(quint64 route) override;
    void go(const QString &location) override { router_.go(location); }
    void push(const QString &location) override { router_.push(location); }
    void replace(quint64 route, const QString &location) override { router_.replace(route, location); }

    // How a route is shown now, its layer and its screen (for tests and the frame).
    Shown shownAs(quint64 route) const;
    PageLayer *layerOf(quint64 route) const;
    QWidget *screenOf(quint64 route) const;
    // The widget nearest to `widget` that a sheet covers: a branch's area, else the view.
    static QWidget *navigatorHost(const QWidget *widget);

protected:
    bool event(QEvent *event) override;

private:
    struct Page {
        quint64 id = 0;
        QPointer<QWidget> content;
        QPointer<PaneScope> scope;
        QPointer<PageLayer> layer;
        Shown shown = Shown::page;
        bool animated = false;
    };
    Shown wanted(const RouteEntry &entry) const;
    PageLayer *makeLayer(Shown shown, PaneScope *scope, int width, bool animated);
    void sync();
    void windowClassChanged();
    void restack();
    Page *page(quint64 id);
    const Page *page(quint64 id) const;
    QWidget *contentFor(const RouteEntry &entry);

    Router &router_;
    std::vector<Page> pages_;
    QPointer<NavigationShell> shell_;
    bool syncing_ = false;
};
