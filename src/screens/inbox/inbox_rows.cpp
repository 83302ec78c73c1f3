/*
 * Shows the notifications as rows and tells the server which of them are read. A tap leads from
 * row to open, which posts the mark for an unread notice, then works out the route and hands it to
 * onOpen_. markAllRead sends its mark the same way: both go through postRead inside attempt, with
 * only the body differing. After a successful post the inbox key is reported as changed.
 */
#include "screens/inbox/inbox_rows.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/session_values.h"
#include "core/format.h"
#include "data/readers.h"
#include "screens/inbox/inbox_rules.h"
#include "ui/kit/attempt.h"
#include "ui/kit/card.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/section_title.h"
#include "ui/kit/text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Both parameters are taken by value, since a coroutine's references could dangle once it waits.
// The body is {"ids": [id]} for one notice or {"all": true} for the lot. If the post throws, the
// change is not reported.
QCoro::Task<void> postRead(Doing ref, QJsonObject body) {
    auto post = ref.api().post(QStringLiteral("/me/notifications/read/"), body);
    co_await std::move(post);
    ref.changed({keys::inbox()});
}

// The row's end: its time stamp and, while unread, an accent dot under it.
QWidget *stampAndDot(const Notice &n) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *stamp = new ZdText(fmt::stamp(n.createdAt), ts(role(&ZdColors::muted), 16, 12));
    stamp->setWrap(false);
    col->addWidget(stamp, 0, Qt::AlignRight);
    if (!n.isRead)
        col->addWidget(new Dot(role(&ZdColors::accent), 10), 0, Qt::AlignRight);
    return w;
}

} // namespace

InboxRows::InboxRows(Container &container, OnOpen onOpen, QWidget *parent)
    : QWidget(parent), c_(container), onOpen_(std::move(onOpen)), inbox_(inboxProvider(container)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    std::weak_ptr<Reader<PagedNotice>> weak = inbox_;
    loaded_ = loadedOver<PagedNotice>(
        inbox_, [this](const PagedNotice &p) { return build(p); },
        [weak] {
            // The reader may be gone by the time this runs; the lock keeps it alive for the length
            // of the call.
            if (auto r = weak.lock())
                r->invalidate();
        });
    lay->addWidget(loaded_);
}

QWidget *InboxRows::build(const PagedNotice &page) {
    // An empty page gets a note instead of a column with no groups in it.
    if (page.results.isEmpty())
        return new EmptyNote(QStringLiteral("Nothing yet. What happens to your work shows up here."),
                             QStringLiteral("notifications_none"));
    QList<QWidget *> fresh, earlier;
    // Read state alone picks the group; a group left empty gets neither title nor card below.
    for (const Notice &n : page.results)
        (n.isRead ? earlier : fresh) << row(n);
    auto *col = new Col(20);
    if (!fresh.isEmpty())
        col->add(new Col(10, {new SectionTitle(QStringLiteral("New \u00B7 ") + QString::number(fresh.size())),
                              new ListCard(fresh)}));
    if (!earlier.isEmpty())
        col->add(new Col(10, {new SectionTitle(QStringLiteral("Earlier")), new ListCard(earlier)}));
    return col;
}

QWidget *InboxRows::row(const Notice &notice) {
    const NoticeLook look = noticeLook(notice.type);
    RowOptions o;
    o.subtitle = notice.body;
    o.leading = new IconTile(look.icon, look.tone, 36);
    o.trailing = stampAndDot(notice);
    o.titleWeight = notice.isRead ? 500 : 600;
    QPointer<InboxRows> self(this);
    // open is a coroutine that takes its notice by value, so it no longer needs this row once it
    // has started.
    o.onTap = [self, notice] {
        if (self)
            self->open(notice);
    };
    auto *r = new ZdRow(notice.title, o);
    r->setObjectName(QStringLiteral("notice:") + notice.id);
    return r;
}

// The flag covers the wait for the server: a second tap during it, on the same row or another,
// returns at once.
QCoro::Task<void> InboxRows::open(Notice notice) {
    if (opening_)
        co_return;
    QPointer<InboxRows> self(this);
    opening_ = true;
    if (!notice.isRead) {
        // Marked read first; a refusal is shown and the target still opens.
        const Doing doing = c_.doing();
        auto mark = attempt(this, [doing, id = notice.id] { return postRead(doing, QJsonObject{{"ids", QJsonArray{id}}}); });
        co_await std::move(mark);
        // The widget can be destroyed during the wait; from then on no member may be touched,
        // opening_ included.
        if (!self)
            co_return;
    }
    // Cleared before the callback, which may take this widget off the screen; nothing touches a
    // member after it.
    opening_ = false;
    // The owner flag is read after the wait, so the route follows the role as it is now. A notice
    // without a target ends here, marked read but leading nowhere.
    const std::optional<QString> route = noticeTarget(notice, c_.isOwnerProvider().value());
    if (route && onOpen_)
        onOpen_(*route);
}

// Sends no ids, so notices that are not on the loaded page are covered too.
QCoro::Task<void> markAllRead(QWidget *context, Container &container) {
    const Doing doing = container.doing();
    auto run = attempt(context, [doing] { return postRead(doing, QJsonObject{{"all", true}}); });
    co_await std::move(run);
}
