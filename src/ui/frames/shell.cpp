/*
 * Builds the phone frame: the strip, a body that holds the navigation shell, and a bar of
 * hand-painted tab buttons. Badge, owner and branch changes all end in refresh, which works out
 * the tab list anew and hands each button its entry. Taps go the other way, through tap to
 * goBranch, and the highlight moves only when currentChanged comes back. setNavigation and
 * takeNavigation move the navigation shell in and out, while followWindow hides strip and bar on
 * wide windows.
 */
#include "ui/frames/shell.h"

#include "core/container.h"
#include "data/readers.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/icon.h"
#include "ui/kit/toast.h"
#include "ui/frames/live_strip.h"
#include "ui/router/router_view.h"
#include "ui/rows/status.h"
#include "ui/scaffold/theme_apply.h"
#include "ui/scaffold/window_size.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// ---- tabs --------------------------------------------------------------

QList<ShellTab> shellTabs(const std::optional<Badges> &badges, bool owner) {
    const Badges b = badges.value_or(Badges{});
    // The embedded icon set has one face per icon; the selected tab shows the same.
    auto tab = [](const char *label, const char *icon, int count) {
        return ShellTab{QString::fromLatin1(label), QString::fromLatin1(icon), QString::fromLatin1(icon),
                        qMax(0, count)};
    };
    // The position in this list is the branch index: the constructor binds button i to tap(i), and
    // refresh compares i with currentIndex, so a reordered entry would open the wrong branch. With
    // 2 join requests and 1 expense to pay, an owner sees 3 on More and anyone else sees 0.
    return {
        tab("Home", "home", 0),
        tab("Projects", "folder_open", 0),
        tab("Buying", "shopping_cart", owner ? b.purchasesToApprove : 0),
        tab("Chat", "chat_bubble_outline", b.chat),
        tab("More", "menu", owner ? b.joinRequests + b.expensesToPay : 0),
    };
}

QString shellTabAccessibleName(const ShellTab &tab) {
    if (tab.count < 1) return tab.label;
    return tab.label + QStringLiteral(", ") + QString::number(tab.count) + QStringLiteral(" waiting");
}

namespace {
// The column inside a tab button, top to bottom.
constexpr int markerWidth = 44, markerHeight = 3, markerGap = 9;
constexpr int tabIconSize = 24, labelGap = 4, labelHeight = 16, bottomGap = 6;
// 3 + 9 + 24 + 4 + 16 + 6 = 62, which leaves 5 px above and below in a button 72 high.
constexpr int columnHeight = markerHeight + markerGap + tabIconSize + labelGap + labelHeight + bottomGap;
} // namespace

ShellTabButton::ShellTabButton(const ShellTab &tab, bool selected, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent) {
    setShapeRadius(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(Shell::tabBarHeight);
    setMinimumWidth(markerWidth);
    setOnTap(std::move(onTap));
    setTab(tab, selected);
}

void ShellTabButton::setTab(const ShellTab &tab, bool selected) {
    // With no badge this is true even for an unchanged 0, which is harmless: deleting null does
    // nothing and no badge is made. An existing badge is kept while its count stays the same, as
    // when only the selection moves.
    const bool badgeChanged = !badge_ || tab.count != tab_.count;
    tab_ = tab;
    selected_ = selected;
    setAccessibleName(shellTabAccessibleName(tab_));
    setSelectedState(selected);
    if (badgeChanged) {
        // The badge is drawn by the button rather than living inside it, so a
        // screen reader hears the button's one label and nothing else.
        delete badge_;
        badge_ = tab_.count > 0 ? new CountBadge(tab_.count) : nullptr;
        if (badge_) {
            badge_->setAttribute(Qt::WA_DontShowOnScreen);
            // No layout ever sizes this parentless widget, so it gets its size here; badgeRect
            // reads it.
            badge_->resize(badge_->sizeHint());
        }
    }
    update();
}

QRect ShellTabButton::iconRect() const {
    // At height 72 the column starts at 5, so the icon's top is 5 + 3 + 9 = 17.
    const int top = (height() - columnHeight) / 2 + markerHeight + markerGap;
    return {(width() - tabIconSize) / 2, top, tabIconSize, tabIconSize};
}

QRect ShellTabButton::badgeRect() const {
    if (!badge_) return {};
    const QRect icon = iconRect();
    const QSize s = badge_->size();
    // QRect::right() is the last column inside the icon, hence the 1 to reach its edge. With the
    // icon at x 27 and a badge 18 wide, x is 50 + 1 + 10 - 18 = 43; a wider number grows to the
    // left.
    return {icon.right() + 1 + 10 - s.width(), icon.top() - 4, s.width(), s.height()};
}

void ShellTabButton::paintFace(QPainter &p) {
    const ZdColors &z = zdc(this);
    const QColor color = selected_ ? z.ink : z.inkSoft;
    const int top = (height() - columnHeight) / 2;
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_) {
        QPainterPath marker;
        marker.addRoundedRect(QRectF((width() - markerWidth) / 2.0, top, markerWidth, markerHeight), 2, 2);
        p.fillPath(marker, z.ink);
    }
    const QRect icon = iconRect();
    paintGlyph(p, QRectF(icon), selected_ ? tab_.selectedIcon : tab_.icon, tabIconSize, color);
    // bottom() is also the last row inside: an icon from 17 ends at 40, so the label starts at 40
    // + 1 + 4 = 45.
    const QRect label(0, icon.bottom() + 1 + labelGap, width(), labelHeight);
    const QFont font = zdFont(12, selected_ ? 600 : 500);
    p.setFont(font);
    p.setPen(color);
    p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(tab_.label, Qt::ElideRight, width() - 4));
    if (badge_) {
        CountBadge::paintAt(p, badgeRect(), CountBadge::textOf(tab_.count), this);
    }
}

// The badge has no parent that would delete it, so the button does.
ShellTabButton::~ShellTabButton() { delete badge_; }

// ---- shell -------------------------------------------------------------

namespace {
// Paints the bar's surface and a 1 px line along its top. The line stays visible because Shell
// makes the bar 1 px higher than the buttons and gives its row a top margin of 1.
class TabBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZdColors &z = zdc(this);
        p.fillRect(rect(), z.surface);
        p.fillRect(QRect(0, 0, width(), 1), z.line);
    }
};
} // namespace

Shell::Shell(Container &container, NavigationShell *navigation, QWidget *parent)
    : QWidget(parent), container_(container) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    strip_ = new LiveStrip(container_);
    outer->addWidget(strip_);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    outer->addLayout(body_, 1);

    bar_ = new TabBar;
    markSnackFloor(bar_);
    bar_->setFixedHeight(tabBarHeight + 1);
    auto *row = new QHBoxLayout(bar_);
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    const QList<ShellTab> initial = shellTabs(std::nullopt, false);
    for (int i = 0; i < initial.size(); ++i) {
        auto *b = new ShellTabButton(initial[i], false, [this, i] { tap(i); });
        buttons_.append(b);
        row->addWidget(b, 1);
    }
    outer->addWidget(bar_);

    badges_ = badgesProvider(container_);
    connect(badges_.get(), &ReaderBase::changed, this, &Shell::refresh);
    container_.isOwnerProvider().onChange(this, [this](bool) { refresh(); });

    // Comes after the buttons and badges are made, since setNavigation runs refresh, which reads
    // both. Given null it returns early, and the buttons keep the tabs they were built with.
    setNavigation(navigation);
    followWindow();
}

Shell::~Shell() = default;

void Shell::setNavigation(NavigationShell *navigation) {
    if (navigation == navigation_) return;
    if (navigation_) takeNavigation();
    navigation_ = navigation;
    if (!navigation_) return;
    body_->addWidget(navigation_, 1);
    // takeNavigation hides the shell explicitly, and Qt doesn't show such a child along with its
    // parent, so it must be shown again here.
    navigation_->setVisible(true);
    branchLink_ = connect(navigation_, &NavigationShell::currentChanged, this, &Shell::refresh);
    refresh();
}

NavigationShell *Shell::takeNavigation() {
    NavigationShell *nav = navigation_;
    if (!nav) return nullptr;
    // Cut before the shell leaves, so branch changes made in another frame no longer refresh these
    // tabs.
    disconnect(branchLink_);
    body_->removeWidget(nav);
    nav->hide();
    nav->setParent(nullptr);
    // Cleared before refresh, which then finds no current branch and deselects the tabs.
    navigation_ = nullptr;
    refresh();
    return nav;
}

QList<ShellTab> Shell::tabs() const {
    const std::optional<Badges> &value = badges_->value();
    return shellTabs(value, container_.isOwnerProvider().value());
}

void Shell::tap(int index) {
    if (!navigation_) return;
    navigation_->goBranch(index, index == navigation_->currentIndex());
}

void Shell::refresh() {
    const QList<ShellTab> now = tabs();
    // -1 equals no button index, so without a navigation shell no tab is selected.
    const int current = navigation_ ? navigation_->currentIndex() : -1;
    for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setTab(now[i], i == current);
}

void Shell::followWindow() {
    // Wide windows bring their own frame: the branches alone, no strip, no tabs.
    const bool phone = !WideContext::isWide(this);
    strip_->setVisible(phone);
    bar_->setVisible(phone);
    // Asked for again after each change of parent, as the frame may now stand in another window.
    // The unique connection keeps repeated calls within one window from adding up.
    connect(WindowSize::of(this), &WindowSize::classChanged, this, &Shell::followWindow, Qt::UniqueConnection);
}

bool Shell::event(QEvent *e) {
    if (e->type() == QEvent::ParentChange) followWindow();
    return QWidget::event(e);
}
