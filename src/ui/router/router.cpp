#include "ui/router/router.h"

#include "core/session_values.h"

#include <QPointer>
#include <QWidget>

QWidget *ScreenRegistry::create(const RouteMatch &match) const {
    if (!match.def) return nullptr;
    auto it = factories_.find(match.def->screen);
    return it == factories_.end() ? nullptr : (*it)(match);
}

Router::Router(ScreenRegistry &screens, QObject *parent) : QObject(parent), screens_(screens) {}

bool Router::include(const RouteDef &def) const { return screens_.has(def.screen); }

RouteMatch Router::resolve(const QString &asked) const {
    QString location = asked;
    // A redirect may lead to another redirect; a handful of hops is plenty.
    for (int hop = 0; hop < 6; ++hop) {
        if (status_) {
            if (auto to = routes::redirect(status_(), routes::pathOf(location))) {
                location = *to;
                continue;
            }
        }
        // The whole table decides what a path means; a route whose screen is
        // not there yet then counts as unknown (so "/project/start" never
        // falls through to the project with the id "start").
        RouteMatch m = routes::match(location);
        if (m && include(*m.def)) return m;
        // An unknown path goes home.
        if (routes::pathOf(location) == QLatin1String(routes::homePath)) return {};
        location = QString::fromLatin1(routes::homePath);
    }
    return {};
}

QString Router::branchRoot(int branch) {
    for (const RouteDef &s : routes::table())
        if (s.branch == branch) return s.pattern;
    return QString::fromLatin1(routes::homePath);
}

void Router::show(const RouteMatch &m, bool asPush) {
    if (m.def->branch >= 0) {
        Branch &b = branches_[m.def->branch];
        b.visited = true;
        b.match = m;
        branch_ = m.def->branch;
        // Keep the shell's entry (and its id) when it is already there.
        RouteEntry shell;
        for (const RouteEntry &e : stack_)
            if (e.shell) shell = e;
        if (!shell.shell) {
            shell.id = nextId_++;
            shell.shell = true;
        }
        shell.match = m;
        stack_.clear();
        stack_.push_back(shell);
    } else {
        RouteEntry e;
        e.id = nextId_++;
        e.match = m;
        if (!asPush) stack_.clear();
        stack_.push_back(e);
    }
    emit changed();
}

void Router::go(const QString &location) {
    RouteMatch m = resolve(location);
    if (m) show(m, false);
}

void Router::push(const QString &location) {
    RouteMatch m = resolve(location);
    if (!m) return;
    // A redirected push lands on a gate screen: that replaces the stack.
    const bool redirected = routes::pathOf(location) != m.path;
    show(m, !redirected);
}

void Router::replace(quint64 id, const QString &location) {
    auto it = stack_.end();
    for (auto e = stack_.begin(); e != stack_.end(); ++e)
        if (e->id == id || (id == 0 && e + 1 == stack_.end())) it = e;
    if (it == stack_.end()) return;
    RouteMatch m = resolve(location);
    if (!m) return;
    const bool redirected = routes::pathOf(location) != m.path;
    if (redirected || m.def->branch >= 0 || it->shell) {
        show(m, false);
        return;
    }
    it->id = nextId_++;
    it->match = m;
    emit changed();
}

void Router::pop() {
    if (!canPop()) return;
    stack_.pop_back();
    emit changed();
}

void Router::remove(quint64 id) {
    for (auto it = stack_.begin(); it != stack_.end(); ++it) {
        if (it->id != id) continue;
        if (stack_.size() == 1) {
            // Something must stay on screen.
            go(QString::fromLatin1(routes::homePath));
            return;
        }
        stack_.erase(it);
        emit changed();
        return;
    }
}

const RouteEntry *Router::find(quint64 id) const {
    for (const RouteEntry &e : stack_)
        if (e.id == id) return &e;
    return nullptr;
}

QString Router::location() const {
    if (stack_.empty()) return {};
    const RouteEntry &top = stack_.back();
    return top.shell ? branches_[branch_].match.location : top.match.location;
}

void Router::refresh() {
    ++changes_;
    if (!status_) return;
    const QString here = stack_.empty() ? QString::fromLatin1(routes::homePath) : location();
    if (stack_.empty() || routes::redirect(status_(), routes::pathOf(here))) go(here);
}

void Router::followSession(SessionProvider &session) {
    QPointer<SessionProvider> s(&session);
    status_ = [s] { return s ? s->status() : SessionStatus::starting; };
    disconnect(sessionLink_);
    sessionLink_ = connect(&session, &SessionProvider::statusChanged, this, [this] { refresh(); });
    // Before start() there is nothing to redirect yet.
    if (!stack_.empty()) refresh();
}
