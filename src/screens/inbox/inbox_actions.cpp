/*
 * Sends the inbox's read marks through attempt and, for a tapped row, then hands its target route
 * to the owner of the rows.
 */
#include "screens/inbox/inbox_actions.h"

#include "core/container.h"
#include "core/session_values.h"
#include "data/me_writes.h"
#include "screens/inbox/inbox_parts.h"
#include "screens/inbox/inbox_rules.h"
#include "ui/kit/attempt.h"

#include <QPointer>

// A second tap while the mark is being sent is ignored. The notice is taken by value because it is
// needed again after the wait, when the row may have changed.
QCoro::Task<void> InboxRows::open(Notice notice) {
    if (opening_) co_return;
    QPointer<InboxRows> self(this);
    opening_ = true;
    if (!notice.isRead) {
        // Marked read first; a refusal is shown and the target still opens.
        const Doing doing = c_.doing();
        auto mark = attempt(this, [doing, id = notice.id] { return me_writes::markRead(doing, {id}); });
        co_await std::move(mark);
        // The rows can be destroyed during the wait.
        if (!self) co_return;
    }
    opening_ = false;
    const std::optional<QString> route = noticeTarget(notice, c_.isOwnerProvider().value());
    if (route && onOpen_) onOpen_(*route);
}

QCoro::Task<void> markAllRead(QWidget *context, Container &container) {
    const Doing doing = container.doing();
    auto run = attempt(context, [doing] { return me_writes::markAllRead(doing); });
    co_await std::move(run);
}
