#include "screens/inbox/inbox_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "screens/inbox/inbox_rows.h"
#include "ui/kit/button.h"
#include "ui/kit/layout.h"
#include "ui/kit/link_text.h"
#include "ui/kit/text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

ScreenParams inboxParams(Container &c) {
    ScreenParams p;
    p.title = QStringLiteral("Inbox");
    p.search = false;
    p.gap = 20;
    Container *container = &c;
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
        if (!self)
            return;
        if (Navigation *nav = Navigation::of(self))
            nav->push(route);
    });
    auto *markAll = new ZdButton(QStringLiteral("Mark all read"), [self, c] {
        if (self)
            markAllRead(self, *c);
    }, Btn::text);
    markAll->setFixedButtonHeight(40);
    setActions({markAll});
    setChildren({rows_});
}

InboxPanel::InboxPanel(Container &container, std::function<void(const QString &)> onOpen, QWidget *parent)
    : QWidget(parent) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 16, 0, 16);
    lay->setSpacing(8);
    auto *head = new QWidget;
    head_ = head;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 0, 12, 0);
    headRow->addWidget(new ZdText(QStringLiteral("Inbox"), ts({}, 26, 20, 600)), 1);
    QPointer<InboxPanel> self(this);
    Container *c = &container;
    headRow->addWidget(new LinkText(QStringLiteral("Mark all read"), [self, c] {
        if (self)
            markAllRead(self, *c);
    }));
    lay->addWidget(head);
    rows_ = new InboxRows(container, std::move(onOpen));
    auto *inner = new QWidget;
    inner_ = inner;
    auto *innerLay = new QVBoxLayout(inner);
    innerLay->setContentsMargins(16, 0, 16, 0);
    innerLay->addWidget(rows_);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    lay->addWidget(scroll, 1);
}

int InboxPanel::heightForWidth(int width) const {
    const QMargins m = layout()->contentsMargins();
    return m.top() + head_->sizeHint().height() + layout()->spacing() + heightAtWidth(inner_, width) + m.bottom();
}
