#include "ui/scaffold/leave.h"

#include "ui/scaffold/screen_scope.h"

#include <QString>

void leave(const QWidget *widget) {
    PaneScope *scope = PaneScope::nearest(widget);
    if (scope && scope->kind() == PaneKind::pane) {
        if (scope->onClose()) scope->onClose()();
        return;
    }
    Navigation *nav = Navigation::of(widget);
    if (!nav) return;
    const quint64 route = nav->routeOf(widget);
    if (route != 0) {
        // Only the screen's own route closes; when the user has moved on and
        // it is gone already, there is nothing to do.
        if (!nav->isOnStack(route)) return;
        if (nav->isFirstRoute(route) && !nav->canPop()) {
            nav->go(QStringLiteral("/home"));
            return;
        }
        nav->close(route);
        return;
    }
    if (nav->canPop())
        nav->close(0);
    else
        nav->go(QStringLiteral("/home"));
}
