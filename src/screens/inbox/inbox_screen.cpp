/*
 * Wraps the notification rows in a screen with a "Mark all read" action. An opened notice's route
 * is pushed on the navigation around the screen, and is dropped when the screen or that navigation
 * is gone.
 */
#include "screens/inbox/inbox_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "screens/inbox/inbox_actions.h"
#include "screens/inbox/inbox_parts.h"
#include "ui/kit/button.h"
#include "ui/kit/layout.h"

#include <QPointer>

namespace {

ScreenParams inboxParams(Container &c) {
    ScreenParams p;
    p.title = QStringLiteral("Inbox");
    p.search = false;
    p.gap = gap::section;
    Container *container = &c;
    // Refreshing only reports the inbox key as changed; the task ends at once and does not wait
    // for new data.
    p.onRefresh = [container]() -> QCoro::Task<void> {
        container->doing().changed({keys::inbox()});
        co_return;
    };
    return p;
}

} // namespace

InboxScreen::InboxScreen(Container &container, QWidget *parent) : Screen(inboxParams(container), parent) {
    QPointer<InboxScreen> self(this);
    Container *c = &container;
    rows_ = new InboxRows(container, [self](const QString &route) {
        if (!self) return;
        if (Navigation *nav = Navigation::of(self)) nav->push(route);
    });
    auto *markAll = new ZdButton(
        QStringLiteral("Mark all read"),
        [self, c] {
            if (self) markAllRead(self, *c);
        },
        Btn::text);
    markAll->setFixedButtonHeight(40);
    setActions({markAll});
    setChildren({rows_});
}
