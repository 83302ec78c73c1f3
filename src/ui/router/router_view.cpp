/*
 * Turns the router's stack into widgets. Each Router::changed runs sync(), which drops the pages
 * whose ids left the stack, builds those that are new and hands over to restack() for
 * front-to-back order and visibility. When the window's size class changes, the same screens move
 * into other layers and keep their state. Closing and branch switching go the other way: they only
 * ask the router, and the widgets follow from its signal. Route ids tie the two sides together.
 */
#include "ui/router/router_view.h"

#include "ui/scaffold/screen.h"
#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// The first property carries a route's id on its PaneScope, where routeOf() finds it; the second
// marks the view and each branch's holder for navigatorHost().
const char *kRouteProperty = "zdRoute";
const char *kNavigatorHost = "zdNavigatorHost";

PaneKind kindFor(RouterView::Shown shown) {
    switch (shown) {
    case RouterView::Shown::slide: return PaneKind::slide;
    case RouterView::Shown::dialog: return PaneKind::dialog;
    case RouterView::Shown::page: break;
    }
    return PaneKind::page;
}
} // namespace

// ---------------------------------------------------------------- NavigationShell

NavigationShell::NavigationShell(RouterView *view, QWidget *parent) : InShell(parent), view_(view) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
}

// Only asks the router; the visible switch comes back through sync(), which calls show(). The
// remembered location includes its query, and the redirect still applies to it.
void NavigationShell::goBranch(int index, bool initialLocation) {
    if (!view_ || index < 0 || index >= routes::branchCount) return;
    Router &r = view_->router();
    // A branch seen before comes back as it was left, unless its root is asked for.
    if (!initialLocation && r.branchVisited(index))
        r.go(r.branchMatch(index).location);
    else
        r.go(Router::branchRoot(index));
}

void NavigationShell::show(int index, const RouteMatch &match) {
    // A branch's screen is made on the first visit and kept, so the match's values count only
    // then; later calls just bring the page forward.
    if (!pages_[index]) {
        auto *holder = new QWidget(this);
        holder->setProperty(kNavigatorHost, true);
        auto *lay = new QVBoxLayout(holder);
        lay->setContentsMargins(0, 0, 0, 0);
        QWidget *screen = view_ ? view_->router().screens().create(match) : nullptr;
        // An empty widget keeps the branch switchable when no screen could be made.
        if (!screen) screen = new QWidget;
        lay->addWidget(screen);
        pages_[index] = holder;
        stack_->addWidget(holder);
    }
    if (current_ == index) return;
    current_ = index;
    stack_->setCurrentWidget(pages_[index]);
    emit currentChanged(index);
}

// ---------------------------------------------------------------- RouterView

RouterView::RouterView(Router &router, QWidget *parent) : QWidget(parent), router_(router) {
    // Navigator and chrome are attached before the sync() below, so they are in place while the
    // first screens are created.
    Navigation::attach(this, this);
    ScreenChrome::attach(this, &router_.screens().chrome());
    setProperty(kNavigatorHost, true);
    connect(&router_, &Router::changed, this, &RouterView::sync);
    connect(WindowSize::of(this), &WindowSize::classChanged, this, &RouterView::windowClassChanged);
    sync();
}

// This body runs before QWidget's destructor deletes the child layers, so the view is detached
// before they go.
RouterView::~RouterView() {
    // The layers hold widgets that may still ask for this navigator while they go.
    Navigation::attach(this, nullptr);
    ScreenChrome::attach(this, nullptr);
}

bool RouterView::event(QEvent *e) {
    if (e->type() == QEvent::ParentChange) {
        // A new window: follow its size classes.
        connect(WindowSize::of(this), &WindowSize::classChanged, this, &RouterView::windowClassChanged,
                Qt::UniqueConnection);
        // The new window may already have another size class, and then no signal would tell of it.
        windowClassChanged();
    }
    return QWidget::event(e);
}

RouterView::Page *RouterView::page(quint64 id) {
    for (Page &p : pages_)
        if (p.id == id) return &p;
    return nullptr;
}

const RouterView::Page *RouterView::page(quint64 id) const {
    for (const Page &p : pages_)
        if (p.id == id) return &p;
    return nullptr;
}

// Climbs from the widget to the nearest scope that carries an id. 0 means none was found; router
// ids start at 1, so it can't clash, and close() takes it as the top route.
quint64 RouterView::routeOf(const QWidget *widget) const {
    for (const QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        const QVariant v = w->property(kRouteProperty);
        if (v.isValid()) return v.toULongLong();
    }
    return 0;
}

bool RouterView::isOnStack(quint64 route) const { return router_.find(route) != nullptr; }

bool RouterView::isFirstRoute(quint64 route) const {
    return !router_.stack().empty() && router_.stack().front().id == route;
}

// Closing the top route does nothing when it is the only one, while a route further down is taken
// out without touching those above it.
void RouterView::close(quint64 route) {
    const RouteEntry *top = router_.top();
    if (!top) return;
    if (route == 0 || route == top->id) {
        if (router_.canPop()) router_.pop();
        return;
    }
    router_.remove(route);
}

// Slides and dialogs exist only in wide windows; the shell, plain routes and narrow windows get
// full pages whatever the table says.
RouterView::Shown RouterView::wanted(const RouteEntry &e) const {
    if (e.shell || e.match.def->plain || !wideWindow(this)) return Shown::page;
    switch (e.match.def->how) {
    case PaneKind::slide: return Shown::slide;
    case PaneKind::dialog: return Shown::dialog;
    default: return Shown::page;
    }
}

// The scope goes into the new layer, which is a child of the view. The width matters only to
// dialogs and the animated flag only to full pages.
PageLayer *RouterView::makeLayer(Shown shown, PaneScope *scope, int width, bool animated) {
    switch (shown) {
    case Shown::slide:
        return new SlideOverPage(
            scope,
            [this] {
                if (router_.canPop()) router_.pop();
            },
            this);
    case Shown::dialog: return new DialogPage(scope, width, this);
    case Shown::page: break;
    }
    return new FullPage(scope, animated, this);
}

// The shell comes back without a branch page in it; sync() fills it through show() once the pages
// exist.
QWidget *RouterView::contentFor(const RouteEntry &entry) {
    if (entry.shell) {
        // In the view from the start (hidden until its page shows it), so that
        // the frame made around it knows the window it is for.
        if (!shell_) shell_ = new NavigationShell(this, this);
        QWidget *frame = nullptr;
        if (router_.screens().shell()) frame = router_.screens().shell()(shell_);
        return frame ? frame : shell_.data();
    }
    // An empty widget gives the scope content even when the factory returns nothing.
    QWidget *w = router_.screens().create(entry.match);
    return w ? w : new QWidget;
}

void RouterView::sync() {
    // Building screens can run code that changes the router again; the guard keeps such a nested
    // call from altering pages_ in the middle of the loops.
    if (syncing_) return;
    syncing_ = true;
    const auto &stack = router_.stack();
    auto inStack = [&](quint64 id) {
        for (const RouteEntry &e : stack)
            if (e.id == id) return true;
        return false;
    };
    // Read from pages_, because the router's stack has already changed by now.
    const quint64 oldTop = pages_.empty() ? 0 : pages_.back().id;
    const bool first = pages_.empty();

    // Routes that left: the old top plays its way out when what is below it stays.
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (inStack(it->id)) {
            ++it;
            continue;
        }
        // Copied before the entry is erased, and as a QPointer because the layer may be gone by
        // the time the animation ends.
        QPointer<PageLayer> layer = it->layer;
        // Going from routes 1, 2 to 1 is a pop: 2 was on top and 1 still has its page, so 2
        // animates out. Replacing 2 by 3 is not, since 3 has no page yet, and 2 vanishes at once.
        const bool popped = it->id == oldTop && !stack.empty() && page(stack.back().id) != nullptr;
        it = pages_.erase(it);
        if (!layer) continue;
        if (popped) {
            layer->raise();
            layer->animateOut([layer] {
                if (layer) layer->deleteLater();
            });
        } else {
            layer->hide();
            layer->deleteLater();
        }
    }

    for (const RouteEntry &e : stack) {
        if (page(e.id)) continue;
        Page p;
        p.id = e.id;
        p.shown = wanted(e);
        // Full pages animate only in narrow windows, and nothing animates on the first sync, when
        // there is no earlier page to come from.
        p.animated = !first && p.shown == Shown::page && !wideWindow(this);
        p.content = contentFor(e);
        p.scope = new PaneScope(kindFor(p.shown));
        p.scope->setProperty(kRouteProperty, e.id);
        p.scope->setContent(p.content);
        p.layer = makeLayer(p.shown, p.scope, e.match.def ? e.match.def->width : 720, p.animated);
        p.layer->show();
        // Of several new routes only the one on top moves in.
        if (!first && &e == &stack.back()) p.layer->animateIn();
        pages_.push_back(p);
    }
    // Keep the widgets in the router's order.
    std::vector<Page> ordered;
    // New pages were appended at the end, which is wrong after a replace lower down: with 1, 2, 3
    // and route 2 replaced by 4, pages_ holds 1, 3, 4 and must become 1, 4, 3.
    for (const RouteEntry &e : stack)
        if (Page *p = page(e.id)) ordered.push_back(*p);
    pages_ = ordered;

    // Runs on each sync, as a branch switch keeps the shell's id and so builds no new page; this
    // call is what makes the switch visible.
    for (const RouteEntry &e : stack)
        if (e.shell && shell_) shell_->show(router_.currentBranch(), e.match);
    syncing_ = false;
    restack();
}

void RouterView::restack() {
    // Front-most last; everything under the top-most opaque page is hidden
    // (kept, with its state).
    int lastOpaque = 0;
    // With four pages of which 0 and 2 are opaque, lastOpaque ends at 2, so 2 and 3 show and 0 and
    // 1 are hidden. With none opaque it stays 0 and all show.
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].layer && pages_[i].layer->opaque()) lastOpaque = int(i);
    for (size_t i = 0; i < pages_.size(); ++i) {
        PageLayer *l = pages_[i].layer;
        if (!l) continue;
        // Raising from the bottom up leaves the last page in front.
        l->raise();
        l->setVisible(int(i) >= lastOpaque);
    }
    // Layers on their way out stay in front while they play.
    for (PageLayer *l : findChildren<PageLayer *>(QString(), Qt::FindDirectChildrenOnly))
        if (l->leaving()) l->raise();
}

// Compares each page's presentation with what wanted() now says and rebuilds only the layers that
// differ.
void RouterView::windowClassChanged() {
    bool moved = false;
    for (Page &p : pages_) {
        const RouteEntry *e = router_.find(p.id);
        if (!e || !p.layer) continue;
        const Shown now = wanted(*e);
        if (now == p.shown) continue;
        // Move the same scope and screen into the new presentation.
        PaneScope *scope = p.layer->takeScope();
        // The scope has been taken out by now, so the old layer goes without the screen.
        p.layer->deleteLater();
        p.layer->hide();
        {
            // Holds back the scope's signals while its kind changes, as it sits in no layer at
            // this point.
            const QSignalBlocker quiet(scope);
            scope->setKind(kindFor(now));
        }
        p.shown = now;
        // Not animated: the screen was already showing and only its frame changes.
        p.layer = makeLayer(now, scope, e->match.def ? e->match.def->width : 720, false);
        p.layer->show();
        Screen::rehost(scope);
        moved = true;
    }
    // A new layer starts in front of its siblings, so the order has to be set again.
    if (moved) restack();
}

// A route without a page counts as a full page; the two lookups below return null for it.
RouterView::Shown RouterView::shownAs(quint64 route) const {
    const Page *p = page(route);
    return p ? p->shown : Shown::page;
}

PageLayer *RouterView::layerOf(quint64 route) const {
    const Page *p = page(route);
    return p ? p->layer.data() : nullptr;
}

QWidget *RouterView::screenOf(quint64 route) const {
    const Page *p = page(route);
    return p ? p->content.data() : nullptr;
}

// Begins with the widget itself and takes the nearest marked one: a branch's holder inside the
// shell, otherwise the view.
QWidget *RouterView::navigatorHost(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property(kNavigatorHost).toBool()) return const_cast<QWidget *>(w);
    return nullptr;
}
