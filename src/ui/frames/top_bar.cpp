/*
 * Lays out a wide page's top row once, in the TopBar constructor, and afterwards keeps three
 * things in it current: the bell's count, the back button and the search box's width. The count
 * comes from the badges reader, whose changed signal runs updateBell, and that passes the number
 * on to InboxBell::setCount. The back button depends on where the bar stands in the navigation, so
 * updateBack looks again when the bar is reparented or shown. As it also changes the row's
 * margins, it ends by fitting the search box again.
 */
#include "ui/frames/top_bar.h"

#include "core/container.h"
#include "data/readers.h"
#include "ui/kit/metrics.h"
#include "ui/kit/text.h"
#include "ui/router/router.h"
#include "ui/scaffold/screen_style.h"
#include "ui/rows/status.h"
#include "ui/scaffold/theme_apply.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// An inner width of 900 gives 270; 500 would give 150 and is raised to 200, 1200 would give 360
// and is cut to 320.
int searchBoxWidth(int innerWidth) { return qBound(200, int(innerWidth * 0.3), 320); }

QString bellToolTip(int unread) {
    if (unread <= 0) return QStringLiteral("Inbox");
    return QStringLiteral("Inbox, ") + QString::number(unread) + QStringLiteral(" unread");
}

// ---------------------------------------------------------------- TopButton

TopButton::TopButton(const QString &label, std::function<void()> onPressed, QWidget *parent)
    : ZdTappable(parent), label_(label) {
    setShapeRadius(10);
    setOnTap(std::move(onPressed));
    setAccessibleName(label);
    setFixedHeight(metric::control);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The sum follows paintFace from left to right: 14 margin, 20 glyph, 8 gap, the label, 18 margin.
// Change one and the other must follow, or the label is clipped. The label's width is rounded up
// so that no fraction is lost: 61.3 becomes 62 and the button 122 wide.
QSize TopButton::sizeHint() const {
    const QFontMetricsF fm(ts({}, 22, 16, 600).font());
    return {14 + 20 + 8 + int(std::ceil(fm.horizontalAdvance(label_))) + 18, 44};
}

void TopButton::paintFace(QPainter &p) {
    const ZdColors &z = zdc(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(z.inverse);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    paintGlyph(p, QRectF(14, (height() - 20) / 2.0, 20, 20), QStringLiteral("add"), 20, z.onInverse);
    const QFont font = ts({}, 22, 16, 600).font();
    p.setFont(font);
    p.setPen(z.onInverse);
    p.drawText(QRectF(14 + 20 + 8, 0, width() - 14 - 20 - 8 - 18, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

// ---------------------------------------------------------------- InboxBell

InboxBell::InboxBell(QWidget *parent) : ZdTappable(parent) {
    setShapeRadius(22);
    setFixedSize(metric::control, metric::control);
    // count_ starts at -1, so this 0 gets past the equality check in setCount and sets the first
    // tooltip and accessible name.
    setCount(0);
}

QRect InboxBell::iconRect() const { return {10, 10, 24, 24}; }

void InboxBell::setCount(int unread) {
    unread = qMax(0, unread);
    if (unread == count_) return;
    count_ = unread;
    setToolTip(bellToolTip(unread));
    setAccessibleName(bellToolTip(unread));
    // The badge is replaced on each change, not updated, so a pointer obtained from badge() is
    // good only until the next different count.
    delete badge_;
    badge_ = nullptr;
    if (unread > 0) {
        badge_ = new CountBadge(unread, this);
        // Presses on the badge go through to the bell beneath it.
        badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QSize s = badge_->sizeHint();
        // The icon spans 10 to 34, and QRect::right() gives 33, hence the + 1 below. A badge 18
        // wide thus starts at x 22 and ends at 40.
        const QRect icon = iconRect();
        // 4 above the icon's top, 6 beyond its right edge.
        badge_->setGeometry(icon.right() + 1 + 6 - s.width(), icon.top() - 4, s.width(), s.height());
        // A child added to a widget that is already on screen stays hidden until it is shown.
        badge_->show();
    }
}

void InboxBell::paintFace(QPainter &p) {
    paintGlyph(p, QRectF(iconRect()), QStringLiteral("notifications_none"), 24, zdc(this).ink);
}

// ---------------------------------------------------------------- TopBar

TopBar::TopBar(const WideServices &services, const WideFrameParts &parts, QWidget *parent)
    : QWidget(parent), services_(services) {
    setObjectName("topBar");
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    // The 1 at the bottom keeps the row clear of the line that paintEvent draws there.
    row_->setContentsMargins(32, 0, 32, 1);
    row_->setSpacing(0);

    back_ = new screen_style::IconButton(screen_style::Glyph::back, QStringLiteral("Back"), this);
    connect(back_, &QAbstractButton::clicked, this, [this] { leave(this); });
    back_->hide();
    row_->addWidget(back_);
    backGap_ = new QWidget(this);
    backGap_->setFixedWidth(6);
    backGap_->hide();
    row_->addWidget(backGap_);

    titles_ = new QWidget(this);
    // Ignored leaves the title's own width out of the layout, so a long title cannot force the bar
    // wider; the block takes what the other parts leave over.
    titles_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(titles_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addStretch(1);
    if (parts.titleView) {
        // With a title view title_ stays null, so callers of titleText() must expect that.
        parts.titleView->setParent(titles_);
        col->addWidget(parts.titleView);
        parts.titleView->show();
    } else {
        title_ = new ZdText(parts.title, ts(role(&ZdColors::ink), 30, 24, 600), titles_);
        title_->setObjectName("title");
        title_->setWrap(false);
        title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        col->addWidget(title_);
    }
    if (!parts.subtitle.isEmpty()) {
        auto *sub = new ZdText(parts.subtitle, ts(role(&ZdColors::inkSoft), 20, 14), titles_);
        sub->setObjectName("subtitle");
        sub->setWrap(false);
        sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        col->addWidget(sub);
    }
    col->addStretch(1);
    row_->addWidget(titles_, 1);

    if (services_.searchBox) {
        search_ = services_.searchBox(this);
        // The factory may return null; then the gap before the box is left out too.
        if (search_) {
            row_->addSpacing(16);
            row_->addWidget(search_, 0, Qt::AlignVCenter);
        }
    }

    row_->addSpacing(12);
    bell_ = new InboxBell(this);
    QPointer<TopBar> self(this);
    bell_->setOnTap([self] {
        if (!self) return;
        // showInbox takes precedence, and the route is pushed only without it; with neither, a tap
        // does nothing.
        if (self->services_.showInbox)
            self->services_.showInbox(self);
        else if (self->services_.router)
            self->services_.router->push(QStringLiteral("/inbox"));
    });
    row_->addWidget(bell_, 0, Qt::AlignVCenter);

    for (QWidget *a : parts.actions) {
        if (!a) continue;
        row_->addWidget(a, 0, Qt::AlignVCenter);
        a->show();
    }
    if (parts.newButton) {
        parts.newButton->hide(); // the top bar's button stands in for the floating one
        // The label is copied once, but the handler is asked of the hidden button at each tap, so
        // a handler set later still counts. Once that button is destroyed, a tap does nothing.
        QPointer<NewButton> source(parts.newButton);
        topButton_ = new TopButton(
            parts.newButton->label(),
            [source] {
                if (source && source->onPressed()) source->onPressed()();
            },
            this);
        row_->addSpacing(12);
        row_->addWidget(topButton_, 0, Qt::AlignVCenter);
    }

    if (services_.container) {
        badges_ = badgesProvider(*services_.container);
        connect(badges_.get(), &ReaderBase::changed, this, &TopBar::updateBell);
    }
    // The signal reports only later changes, so a value the reader already holds is fetched here.
    updateBell();
    updateBack();
}

void TopBar::updateBell() {
    // While the counters cannot be read, nothing is unread.
    const int unread = badges_ && badges_->value() ? badges_->value()->notifications : 0;
    bell_->setCount(unread);
}

void TopBar::updateBack() {
    bool back = false;
    if (Navigation *nav = Navigation::of(this)) {
        const quint64 route = nav->routeOf(this);
        // Route 0 counts as no route. The button shows only for a page that is on the stack and
        // has another beneath it.
        back = route != 0 && nav->isOnStack(route) && !nav->isFirstRoute(route);
    }
    back_->setVisible(back);
    backGap_->setVisible(back);
    // The margin changes the inner width, so the search box must be fitted afterwards: a bar 1000
    // wide has 936 inside without the back button and 956 with it, giving a box of 280 or 286.
    row_->setContentsMargins(back ? 12 : 32, 0, 32, 1);
    fitSearch();
}

bool TopBar::event(QEvent *e) {
    // ParentChange reaches only the widget whose own parent changed. When a frame around the bar
    // is moved to a new place, it is Show that brings the bar to look again.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) updateBack();
    return QWidget::event(e);
}

void TopBar::fitSearch() {
    if (!search_) return;
    const QMargins m = row_->contentsMargins();
    search_->setFixedWidth(searchBoxWidth(width() - m.left() - m.right()));
}

void TopBar::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    fitSearch();
}

void TopBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZdColors &z = zdc(this);
    p.fillRect(rect(), z.surface);
    p.fillRect(QRect(0, height() - 1, width(), 1), z.line);
}
