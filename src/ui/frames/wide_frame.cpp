/*
 * Stacks the parts of a wide page in a column beside an optional side bar, and offers a padded
 * scrolling list for use as a page's body. The column has one slot for the body, at a fixed index,
 * which holds either the body or a stretch; takeBody and setBody swap the two so that a footer
 * stays at the bottom. Frames can be nested: each looks up its parents for one that already shows
 * a side bar and hides its own if so. That check runs again on reparenting and when followWide
 * reports a change.
 */
#include "ui/frames/wide_frame.h"

#include "ui/kit/text.h"
#include "ui/kit/wide.h"
#include "ui/router/router.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

WideFrame::WideFrame(WideServices services, WideFrameParts parts, WideFrameOptions options, QWidget *parent)
    : QWidget(parent), services_(std::move(services)), wantsSideBar_(options.sideBar) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // services was moved from in the initialiser list, so everything from here on reads services_.
    if (wantsSideBar_ && services_.container) {
        side_ =
            new SideBar(*services_.container, services_.router, !WideContext::isFull(this), services_.askSignOut, this);
        row->addWidget(side_);
    }
    auto *rest = new QWidget(this);
    rest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column_ = new QVBoxLayout(rest);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    top_ = new TopBar(services_, parts, rest);
    column_->addWidget(top_);
    if (services_.liveStrip) strip_ = services_.liveStrip(rest);
    if (strip_) column_->addWidget(strip_);
    if (options.subBar) {
        column_->addWidget(options.subBar);
        options.subBar->show();
    }
    // The slot's index is the number of widgets above it: 1 with the top bar alone, 3 with a strip
    // and a sub bar as well. Nothing may be inserted above it later without moving the index.
    bodyIndex_ = column_->count();
    if (parts.body)
        setBody(parts.body);
    else
        column_->addStretch(1);
    if (parts.footer) {
        column_->addWidget(parts.footer);
        parts.footer->show();
    }
    row->addWidget(rest, 1);
    // The side bar is compact below 1200 and follows the window across the line.
    followWide(this, [this] { updatePlacement(); });
}

SideBar *WideFrame::sideBar() const { return side_ && !side_->isHidden() ? side_.data() : nullptr; }

// The caller owns the widget returned. A stretch takes over the slot, and the result is null if
// there is no body or it was destroyed elsewhere.
QWidget *WideFrame::takeBody() {
    QWidget *b = body_;
    if (!b) return nullptr;
    column_->removeWidget(b);
    b->hide();
    b->setParent(nullptr);
    body_ = nullptr;
    column_->insertStretch(bodyIndex_, 1);
    return b;
}

void WideFrame::setBody(QWidget *body) {
    if (body_ == body) return;
    // The old body is deleted here; a caller that wants to keep it calls takeBody first.
    if (body_) delete takeBody();
    // The stretch that kept the place of a missing body.
    if (QLayoutItem *item = column_->itemAt(bodyIndex_); item && item->spacerItem()) delete column_->takeAt(bodyIndex_);
    body_ = body;
    if (!body) {
        column_->insertStretch(bodyIndex_, 1);
        return;
    }
    column_->insertWidget(bodyIndex_, body, 1);
    body->show();
}

void WideFrame::setChromeShown(bool shown) {
    chromeShown_ = shown;
    top_->setVisible(shown);
    if (strip_) strip_->setVisible(shown);
}

void WideFrame::setTitle(const QString &title) {
    // A page with its own title view has no title text, and the call then does nothing.
    if (ZdText *t = top_->titleText()) t->setText(title);
}

bool WideFrame::sideBarAbove(const QWidget *widget) {
    // isHidden is used because isVisible would be false for a side bar whose window is not on
    // screen yet. The walk begins with the widget itself.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *f = qobject_cast<const WideFrame *>(w); f && f->side_ && f->wantsSideBar_ && !f->side_->isHidden())
            return true;
    return false;
}

void WideFrame::updatePlacement() {
    if (!side_) return;
    // A frame inside a frame that has a side bar leaves it to that one.
    const bool show = !sideBarAbove(parentWidget());
    side_->setVisible(show);
    side_->setCompact(!WideContext::isFull(this));
}

bool WideFrame::event(QEvent *e) {
    if (e->type() == QEvent::ParentChange) updatePlacement();
    return QWidget::event(e);
}

void WideFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), zdc(this).page);
}

// ---------------------------------------------------------------- Screen's wide page

void installWideFrame(ScreenRegistry &screens, WideServices services) {
    screens.chrome().wideFrame = [services](const WideFrameParts &parts, QWidget *parent) -> QWidget * {
        WideFrameOptions options;
        // The parent serves only for this check; the frame is returned without a parent. If a
        // frame above has a side bar now, this one never builds its own, even if it is moved
        // later.
        options.sideBar = !WideFrame::sideBarAbove(parent);
        options.subBar = parts.band;
        return new WideFrame(services, parts, options);
    };
}

// ---------------------------------------------------------------- WidePage

WidePage::WidePage(QList<QWidget *> children, qreal gap, std::optional<int> maxWidth, QWidget *parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the viewport and the holder stay unfilled so that the colour behind the page shows
    // through.
    viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(32, 28, 32, 40);
    outer->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    list_ = new QWidget(holder);
    list_->setObjectName("widePageList");
    if (maxWidth) list_->setMaximumWidth(*maxWidth);
    list_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *lay = new QVBoxLayout(list_);
    lay->setContentsMargins(0, 0, 0, 0);
    // The gap is cut to whole pixels: 12.5 becomes 12.
    lay->setSpacing(int(gap));
    for (QWidget *c : children) {
        if (!c) continue;
        lay->addWidget(c);
        c->show();
    }
    line->addWidget(list_, 1);
    // With a maximum width the list keeps to the left.
    if (maxWidth) line->addStretch(0);
    outer->addLayout(line);
    // Takes up the spare height, so a list shorter than the viewport stays at the top.
    outer->addStretch(1);
    setWidget(holder);
    holder->setAutoFillBackground(false); // setWidget turns it on
}
