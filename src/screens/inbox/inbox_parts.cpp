/*
 * Turns a page of notifications into grouped rows and puts those rows in a scrolling panel with a
 * head. The inbox reader feeds loadedOver, which gets its widgets from build; build makes each
 * row, and a tap on a row hands its notice to open. The panel owns one InboxRows and passes the
 * caller's onOpen through to it, so the panel itself knows nothing of routes. Its height is worked
 * out from the same head, spacing and margins its layout uses, which lets a holder size it to its
 * content.
 */
#include "screens/inbox/inbox_parts.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/session_values.h"
#include "core/format.h"
#include "data/readers.h"
#include "screens/inbox/inbox_actions.h"
#include "screens/inbox/inbox_rules.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/layout.h"
#include "ui/kit/link_text.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/section_title.h"
#include "ui/kit/text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The row's end: its time stamp and, while unread, an accent dot under it.
QWidget *stampAndDot(const Notice &n, const QDateTime &now) {
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(gap::small);
    auto *stamp = new ZdText(fmt::stamp(n.createdAt, now), styles::tag(role(&ZdColors::muted), 400));
    // The stamp stays on one line, so the column is as wide as the whole stamp.
    stamp->setWrap(false);
    col->addWidget(stamp, 0, Qt::AlignRight);
    if (!n.isRead) col->addWidget(new Dot(role(&ZdColors::accent), 10), 0, Qt::AlignRight);
    return w;
}

} // namespace

// The container is kept by reference and must outlive this widget.
InboxRows::InboxRows(Container &container, OnOpen onOpen, QWidget *parent)
    : QWidget(parent), c_(container), onOpen_(std::move(onOpen)), inbox_(inboxProvider(container)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // Held weakly, the reader gains no extra owner from the callback; once its last handle is
    // gone, the callback does nothing.
    std::weak_ptr<Reader<PagedNotice>> weak = inbox_;
    loaded_ = loadedOver<PagedNotice>(
        inbox_, [this](const PagedNotice &p) { return build(p); },
        [weak] {
            if (auto r = weak.lock()) r->invalidate();
        });
    lay->addWidget(loaded_);
}

// Five results of which two are unread give "New · 2" over two rows and "Earlier" over three. The
// number counts the unread rows of this page, not a total from the server.
QWidget *InboxRows::build(const PagedNotice &page) {
    if (page.results.isEmpty())
        return new EmptyNote(QStringLiteral("Nothing yet. What happens to your work shows up here."),
                             QStringLiteral("notifications_none"));
    QList<QWidget *> fresh, earlier;
    // Each row is appended as it is met, so both groups keep the page's order.
    for (const Notice &n : page.results) (n.isRead ? earlier : fresh) << row(n);
    auto *col = new Col(gap::section);
    if (!fresh.isEmpty())
        col->add(new Col(gap::row, {new SectionTitle(QStringLiteral("New \u00B7 ") + QString::number(fresh.size())),
                                    new ListCard(fresh)}));
    if (!earlier.isEmpty())
        col->add(new Col(gap::row, {new SectionTitle(QStringLiteral("Earlier")), new ListCard(earlier)}));
    return col;
}

// The tap gets its own copy of the notice, because the page it comes from is only borrowed while
// build runs.
QWidget *InboxRows::row(const Notice &notice) {
    const NoticeLook look = noticeLook(notice.type);
    RowOptions o;
    o.subtitle = notice.body;
    o.leading = new IconTile(look.icon, look.tone, 36);
    o.trailing = stampAndDot(notice, c_.now());
    o.titleWeight = notice.isRead ? 500 : 600;
    // A tap after the list is gone finds a null pointer and does nothing.
    QPointer<InboxRows> self(this);
    o.onTap = [self, notice] {
        if (self) self->open(notice);
    };
    auto *r = new ZdRow(notice.title, o);
    r->setObjectName(QStringLiteral("notice:") + notice.id);
    return r;
}

InboxPanel::InboxPanel(Container &container, std::function<void(const QString &)> onOpen, QWidget *parent)
    : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, gap::block, 0, gap::block);
    lay->setSpacing(gap::item);
    auto *head = new QWidget;
    head_ = head;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(gap::block, 0, gap::group, 0);
    headRow->addWidget(new ZdText(QStringLiteral("Inbox"), styles::paneTitle()), 1);
    QPointer<InboxPanel> self(this);
    Container *c = &container;
    headRow->addWidget(new LinkText(QStringLiteral("Mark all read"), [self, c] {
        if (self) markAllRead(self, *c);
    }));
    lay->addWidget(head);
    rows_ = new InboxRows(container, std::move(onOpen));
    auto *inner = new QWidget;
    inner_ = inner;
    auto *innerLay = new QVBoxLayout(inner);
    innerLay->setContentsMargins(gap::block, 0, gap::block, 0);
    innerLay->addWidget(rows_);
    // With a resizable inner widget and no horizontal bar, the rows take the viewport's width and
    // only the height scrolls.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the fill on for the widget it is given.
    inner->setAutoFillBackground(false);
    lay->addWidget(scroll, 1);
}

// Adds up the layout from top to bottom: a head of 40 and rows of 300 give 340 plus both
// gap::block margins and one gap::item. The full width goes to inner_ because the panel's side
// margins are 0. Another widget in the layout would need its own term and spacing here.
int InboxPanel::heightForWidth(int width) const {
    const QMargins m = layout()->contentsMargins();
    return m.top() + head_->sizeHint().height() + layout()->spacing() + heightAtWidth(inner_, width) + m.bottom();
}
