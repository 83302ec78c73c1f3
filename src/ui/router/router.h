#pragma once
// The client's one router: the root stack of routes, the shell's five
// branches (each kept alive once visited) and the redirect that follows the
// session's status. The widgets that show the stack live in RouterView.
#include "ui/router/router_table.h"
#include "ui/scaffold/screen_chrome.h"

#include <QHash>
#include <QObject>
#include <array>
#include <functional>
#include <vector>

class QWidget;
class NavigationShell;
class SessionProvider;

// The screens that routes can show, by screen class name. A route whose
// screen has no factory is left out of the table until one is registered.
class ScreenRegistry {
public:
    using Factory = std::function<QWidget *(const RouteMatch &match)>;
    using ShellFactory = std::function<QWidget *(NavigationShell *shell)>;

    void add(const QString &screen, Factory factory) { factories_.insert(screen, std::move(factory)); }
    bool has(const QString &screen) const { return factories_.contains(screen); }
    QWidget *create(const RouteMatch &match) const;
    // The frame around the branch navigators; without one they are shown bare.
    void setShell(ShellFactory factory) { shell_ = std::move(factory); }
    const ShellFactory &shell() const { return shell_; }
    // What the screens of the router's window build their chrome with; the
    // router view hands it down.
    ScreenChrome &chrome() { return chrome_; }
    const ScreenChrome &chrome() const { return chrome_; }

private:
    QHash<QString, Factory> factories_;
    ShellFactory shell_;
    ScreenChrome chrome_;
};

struct RouteEntry {
    quint64 id = 0; // unique for the run: the page key
    RouteMatch match; // for the shell: the current branch's root route
    bool shell = false;
};

class Router : public QObject {
    Q_OBJECT
public:
    using StatusSource = std::function<SessionStatus()>;

    explicit Router(ScreenRegistry &screens, QObject *parent = nullptr);

    // The session status that the redirect reads (without watching it).
    void setStatusSource(StatusSource source) { status_ = std::move(source); }
    // Follows the session's values for the whole run: the redirect reads their
    // status and runs again at each change of it. They outlive every chain, so a
    // new server address (a new session controller) needs nothing more.
    void followSession(SessionProvider &session);
    // The change signal: the redirect runs again for the current location.
    void refresh();
    // Shows the first location, "/home" (the redirect takes it from there).
    void start() { go(QString::fromLatin1(routes::homePath)); }
    int changeCount() const { return changes_; }

    // Replaces the stack with the location's route (a branch path keeps the
    // shell and its branches, and switches to that branch).
    void go(const QString &location);
    // Puts the location's route on top (a branch path works as go).
    void push(const QString &location);
    // Puts the location's route in the place of the route `id` (the top one
    // when 0), so that going back skips the route it replaced. A branch path
    // works as go; an id not on the stack does nothing.
    void replace(quint64 id, const QString &location);
    bool canPop() const { return stack_.size() > 1; }
    void pop();
    // Removes one route wherever it stands; an unknown id does nothing.
    void remove(quint64 id);

    const std::vector<RouteEntry> &stack() const { return stack_; }
    const RouteEntry *find(quint64 id) const;
    const RouteEntry *top() const { return stack_.empty() ? nullptr : &stack_.back(); }
    // The location shown: the top route's, or the current branch's.
    QString location() const;
    QString path() const { return routes::pathOf(location()); }

    int currentBranch() const { return branch_; }
    bool branchVisited(int branch) const {
        return branch >= 0 && branch < routes::branchCount && branches_[branch].visited;
    }
    const RouteMatch &branchMatch(int branch) const { return branches_[branch].match; }
    // The branch's first location (its root), for the shell's tab taps.
    static QString branchRoot(int branch);

    const ScreenRegistry &screens() const { return screens_; }

signals:
    // After every change of the stack or of the current branch.
    void changed();

private:
    struct Branch {
        bool visited = false;
        RouteMatch match;
    };
    // The route to show for a location after the redirect, or an empty match.
    RouteMatch resolve(const QString &location) const;
    bool include(const RouteDef &def) const;
    void show(const RouteMatch &match, bool asPush);

    ScreenRegistry &screens_;
    StatusSource status_;
    std::vector<RouteEntry> stack_;
    std::array<Branch, routes::branchCount> branches_;
    int branch_ = 0;
    quint64 nextId_ = 1;
    int changes_ = 0;
    QMetaObject::Connection sessionLink_;
};
