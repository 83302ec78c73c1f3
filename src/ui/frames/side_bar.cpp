/*
 * Works out the side bar's entries from the badges and the owner flag, and shows them as a header,
 * a scrolling list and a footer. rebuild gathers what is to be drawn into one Shown value and
 * replaces the content only when that value has changed; a route change takes the lighter path
 * through markActive, which only moves the highlight. Entries and the profile button lead to the
 * router's go, while company switch and sign-out run as coroutines wrapped in guarded. A tap can
 * itself bring about a rebuild, so replaced widgets are deleted later, not on the spot.
 */
#include "ui/frames/side_bar.h"

#include "core/container.h"
#include "core/session.h"
#include "data/readers.h"
#include "ui/kit/divider.h"
#include "ui/kit/marks.h"
#include "ui/kit/text.h"
#include "ui/router/router.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/status.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kStats = QStringLiteral("/stats");

NavEntry entry(const char *label, const char *icon, const char *activeIcon, const char *path, int count = 0) {
    return {QString::fromUtf8(label), QString::fromLatin1(icon), QString::fromLatin1(activeIcon),
            QString::fromLatin1(path), count};
}

// Runs a prompt coroutine on its own; nothing it throws reaches the event loop.
QCoro::Task<void> guarded(QCoro::Task<void> task, const char *what) {
    // The task was moved into this coroutine's own frame, so it lives until it is done even though
    // the callers drop what guarded returns. The text in what is held as a bare pointer all that
    // time, so pass a string literal.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qWarning("%s failed: %s", what, e.what());
    } catch (...) {
        qWarning("%s failed", what);
    }
}

// A round or rounded icon button of the side bar (sign-out, the compact profile).
class BarButton : public ZdTappable {
public:
    BarButton(QSize size, qreal radius, QWidget *parent = nullptr) : ZdTappable(parent), size_(size) {
        setShapeRadius(radius);
        setFixedSize(size);
    }
    QSize sizeHint() const override { return size_; }

protected:
    // Nothing to draw: the glyph or avatar placed on the button as a child is its face.
    void paintFace(QPainter &) override {}

private:
    QSize size_;
};

} // namespace

// ---------------------------------------------------------------- rules

NavGroups sideBarNav(const std::optional<Badges> &badges, bool owner) {
    const Badges b = badges.value_or(Badges{});
    NavGroups g;
    // Home sums up what the other entries count one by one. With 2 to approve, 1 step to check, 3
    // purchases and 4 expenses an owner sees 10, anyone else 3.
    const int home = b.toApprove + b.stepsToCheck + (owner ? b.purchasesToApprove + b.expensesToPay : 0);
    g.main << entry("Home", "home", "home", "/home", home)
           << entry("Tasks", "checklist", "checklist", "/tasks", b.toApprove)
           << entry("Projects", "folder_open", "folder", "/projects")
           << entry("Buying", "shopping_cart", "shopping_cart", "/buying", owner ? b.purchasesToApprove : 0)
           << entry("Expenses", "account_balance_wallet", "account_balance_wallet", "/expenses",
                    owner ? b.expensesToPay : 0);
    if (owner) g.main << entry("Quotations", "description", "description", "/quotations");
    // The same label leads to two paths depending on the role; navActive finds this entry by the
    // label, so the two texts must stay equal.
    g.main << entry("Chat", "chat_bubble_outline", "chat_bubble", "/chat", b.chat)
           << entry("Numbers", "bar_chart", "bar_chart", owner ? "/stats/people" : "/stats/me");
    // The More menu's company entries in its order, but for those the main group
    // already leads to (quotations, everyone's numbers, paying back on the
    // expenses page), so each of their screens is one click away here too.
    g.company << entry("People", "people_outline", "people", "/people", owner ? b.joinRequests : 0);
    if (owner)
        g.company << entry("Money, all projects", "currency_rupee", "currency_rupee", "/money")
                  << entry("Standard steps", "format_list_bulleted", "format_list_bulleted", "/standard-steps");
    g.company << entry("Settings", "settings", "settings", "/profile");
    return g;
}

QString areaOf(const QString &path) {
    // The first matching prefix wins, so a longer one must stand before a shorter one that it
    // begins with: with "/stats" first, "/stats/me" would land in "/stats/people". The match is on
    // plain text, not on path segments, which lets "/project" cover "/projects" as well and sends
    // "/task/new" to "/tasks".
    static const QList<QPair<QString, QString>> rules = {
        {"/home", "/home"},
        {"/project", "/projects"},
        {"/buy", "/buying"},
        {"/purchase", "/buying"},
        {"/chat", "/chat"},
        {"/task", "/tasks"},
        {"/quotation", "/quotations"},
        {"/expenses", "/expenses"},
        {"/stats/me", "/stats/me"},
        {"/stats", "/stats/people"},
        {"/money", "/money"},
        {"/people", "/people"},
        {"/standard-steps", "/standard-steps"},
        {"/profile", "/profile"},
    };
    for (const auto &[prefix, area] : rules)
        if (path.startsWith(prefix)) return area;
    // No area: navActive then lights no entry.
    return {};
}

QString pagePath(const Router &router) {
    // A slide-over or a dialog stands above the page the side bar belongs to:
    // the page underneath names the area.
    const auto &stack = router.stack();
    // Walks from the top of the stack down. With a dialog over a page over the shell, the dialog
    // is passed over and the page's path is returned; with the dialog straight over the shell, the
    // current branch's location is used, cut down to its path. An entry without a definition
    // counts as a page, and the lowest entry is taken whatever its kind, so only an empty stack
    // gives an empty path.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const PaneKind how = it->match.def ? it->match.def->how : PaneKind::page;
        if (it->shell) return routes::pathOf(router.branchMatch(router.currentBranch()).location);
        if (how == PaneKind::page || std::next(it) == stack.rend()) return it->match.path;
    }
    return {};
}

bool navActive(const NavEntry &entry, const QString &area) {
    if (area.isEmpty()) return false;
    if (entry.path == area) return true;
    // An owner's entry leads to "/stats/people", yet it must stay lit on "/stats/me" too, so for
    // this label an area under "/stats" is enough.
    return entry.label == QLatin1String("Numbers") && area.startsWith(kStats);
}

QString navAccessibleName(const NavEntry &entry) {
    // A count of 3 on Chat gives "Chat, 3 waiting"; the compact bar also uses this text as the
    // tooltip, since it paints no label.
    if (entry.count <= 0) return entry.label;
    return entry.label + QStringLiteral(", ") + QString::number(entry.count) + QStringLiteral(" waiting");
}

QString roleLine(const std::optional<Me> &me, bool owner) {
    if (owner) return QStringLiteral("CEO");
    // Trimming is only for the test: a title of nothing but spaces falls through to "Employee",
    // while a real one is returned as stored.
    if (me && !me->jobTitle.trimmed().isEmpty()) return me->jobTitle;
    return QStringLiteral("Employee");
}

// ---------------------------------------------------------------- NavItem

NavItem::NavItem(const NavEntry &entry, bool active, bool compact, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), entry_(entry), active_(active), compact_(compact) {
    setShapeRadius(10);
    setOnTap(std::move(onTap));
    // A slide-over left open (a phone page become one after a resize) dims the
    // side bar; a tap on an entry still goes there.
    presentations::reachThroughDimming(this);
    setAccessibleRole(QAccessible::Button);
    setAccessibleName(navAccessibleName(entry_));
    setSelectedState(active_);
    if (compact_) setToolTip(navAccessibleName(entry_));
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The dot is made once and its number isn't updated afterwards: a changed count makes SideBar
    // build new items.
    if (entry_.count > 0) {
        dot_ = new CountDot(entry_.count, this);
        // Lets a click on the dot reach the item underneath.
        dot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    placeDot();
}

void NavItem::setActive(bool active) {
    // markActive calls this on all items at each router change; only those whose state really
    // changes are repainted.
    if (active == active_) return;
    active_ = active;
    setSelectedState(active);
    update();
}

QSize NavItem::sizeHint() const { return {compact_ ? 44 : 200, rowHeight}; }
QSize NavItem::minimumSizeHint() const { return {44, rowHeight}; }

// The icon is centred in a compact row, so a width of 44 gives x = (44 - 22) / 2 = 11. In a full
// row it keeps a fixed 14 px from the left, so the labels line up.
QRectF NavItem::iconRect() const {
    if (compact_) {
        const qreal s = 22;
        return {(width() - s) / 2.0, (height() - s) / 2.0, s, s};
    }
    return {14, (height() - 20) / 2.0, 20, 20};
}

void NavItem::resizeEvent(QResizeEvent *event) {
    ZdTappable::resizeEvent(event);
    // The dot is placed from the right edge, so a new width moves it.
    placeDot();
}

void NavItem::placeDot() {
    if (!dot_) return;
    const QSize s = dot_->sizeHint();
    dot_->resize(s);
    if (compact_) {
        // Over the icon's top right corner, standing out of it: 2 from the
        // row's top, flush with its right edge.
        dot_->move(width() - s.width(), 2);
    } else {
        dot_->move(width() - 12 - s.width(), (height() - s.height()) / 2);
    }
}

void NavItem::paintFace(QPainter &p) {
    const ZdColors &z = zdc(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (active_) {
        p.setPen(Qt::NoPen);
        p.setBrush(z.fill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QColor color = active_ ? z.ink : z.inkSoft;
    const QRectF icon = iconRect();
    paintGlyph(p, icon, active_ ? entry_.activeIcon : entry_.icon, compact_ ? 22 : 20, color);
    // The compact row ends here, with no marker and no label.
    if (compact_) return;
    if (active_) {
        p.setPen(Qt::NoPen);
        p.setBrush(z.ink);
        p.drawRoundedRect(QRectF(0, 10, 3, height() - 20), 2, 2);
    }
    const qreal left = icon.right() + 12;
    // Room for the label ends 8 px before the dot. At width 220 with a dot 20 wide, right is 220 -
    // 12 - 28 = 180 and left is 14 + 20 + 12 = 46, so the label gets 134 px and is elided beyond
    // that.
    const qreal right = width() - 12 - (dot_ ? dot_->width() + 8 : 0);
    const Ts style = ts(role(&ZdColors::ink), 22, 15, active_ ? 600 : 500);
    const QFont font = style.font();
    p.setFont(font);
    p.setPen(style.colorIn(z));
    const QFontMetricsF fm(font);
    // In a very narrow row right can fall below left; the width is then held at 0.
    const QString text = fm.elidedText(entry_.label, Qt::ElideRight, qMax(0.0, right - left));
    p.drawText(QRectF(left, 0, qMax(0.0, right - left), height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// ---------------------------------------------------------------- company switch

QCoro::Task<void> switchCompany(QWidget *context, Container &container) {
    // The container can be destroyed while the user is still choosing, so it is reached through
    // this guard once the wait is over.
    QPointer<Container> guard(&container);
    // A copy rather than a reference, so a session change during the wait can't alter what is
    // being read here.
    const SessionState state = container.sessionProvider().state();
    QList<Choice<QString>> choices;
    for (const Organisation &o : state.orgs) {
        Choice<QString> c{o.id, o.name, std::nullopt};
        if (o.myRole == Organisation::ownerRole) c.subtitle = QStringLiteral("You own it");
        choices.append(c);
    }
    std::optional<QString> selected;
    if (state.org) selected = state.org->id;
    auto picking = pickOne<QString>(context, choices, QStringLiteral("Which company?"), selected);
    const std::optional<QString> picked = co_await picking;
    // Closing the prompt without a choice leaves the session as it is.
    if (!picked || !guard) co_return;
    // Also for the company already chosen: it reloads and refreshes everything.
    if (SessionController *session = guard->sessionProvider().controller()) session->chooseOrg(*picked);
}

// ---------------------------------------------------------------- SideBar

SideBar::SideBar(Container &container, Router *router, bool compact,
                 std::function<QCoro::Task<void>(QWidget *context)> askSignOut, QWidget *parent)
    : QWidget(parent), container_(container), router_(router), compact_(compact), askSignOut_(std::move(askSignOut)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 1, 0); // the right border
    column_->setSpacing(0);
    badges_ = badgesProvider(container_);
    connect(badges_.get(), &ReaderBase::changed, this, &SideBar::rebuild);
    connect(&container_.sessionProvider(), &SessionProvider::stateChanged, this, &SideBar::rebuild);
    if (router_) connect(router_, &Router::changed, this, &SideBar::markActive);
    // Runs last because it reads the column, the badges and the router. A null router is allowed:
    // nothing is then highlighted and the entries lead nowhere.
    rebuild();
}

void SideBar::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    rebuild();
}

// The result is good only until the next rebuild, which drops the items and has them deleted;
// don't keep it. Null when no entry has this label.
NavItem *SideBar::item(const QString &label) const {
    for (NavItem *i : items_)
        if (i->entry().label == label) return i;
    return nullptr;
}

void SideBar::go(const QString &path) {
    // The side bar replaces the location; nothing is pushed.
    if (router_) router_->go(path);
}

void SideBar::markActive() {
    // Without a router the area is empty, which turns the highlight off on all items.
    const QString area = router_ ? areaOf(pagePath(*router_)) : QString();
    for (NavItem *i : items_) i->setActive(navActive(i->entry(), area));
}

void SideBar::rebuild() {
    const SessionState &state = container_.sessionProvider().state();
    const bool owner = state.isOwner();
    const NavGroups groups = sideBarNav(badges_ ? badges_->value() : std::nullopt, owner);
    // Holds the values the content is drawn from. A newly displayed value has to be added here as
    // well, or a change in it alone would pass the comparison below and never reach the screen.
    // The current area is left out on purpose of that rule, since markActive updates it in place.
    Shown next{compact_,
               groups.main,
               groups.company,
               state.org ? state.org->name : QStringLiteral("Zandrel"),
               state.me ? state.me->fullName : QString(),
               roleLine(state.me, owner),
               state.me ? state.me->id : QString(),
               state.me.has_value(),
               state.orgs.size() >= 2};
    // Session and badge signals often change nothing visible; keeping the widgets then also keeps
    // the list's scroll position.
    if (content_ && shown_ == next) return;
    // Must be set before buildHeader and buildFooter run, as both read it.
    shown_ = std::move(next);
    setFixedWidth(compact_ ? compactWidth : fullWidth);
    // The old parts may be running the tap that led here: let them go later.
    if (content_) {
        // Hidden and taken out of the column at once, so old and new content never share the bar
        // while the deletion is pending.
        content_->hide();
        column_->removeWidget(content_);
        content_->deleteLater();
    }
    // These point into the content that is about to be deleted; markActive must not meet them
    // again.
    items_.clear();
    auto *content = new QWidget(this);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildHeader());

    // New items are created with the right highlight, because no router change follows a rebuild
    // to set it.
    const QString area = router_ ? areaOf(pagePath(*router_)) : QString();

    auto *scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Left unfilled so the surface colour painted by the bar shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    auto *lay = new QVBoxLayout(list);
    const int side = compact_ ? 10 : 12;
    lay->setContentsMargins(side, 8, side, 16);
    lay->setSpacing(2);
    auto add = [&](const NavEntry &e) {
        // The tap gets its own copy of the path, since the groups are gone once rebuild returns.
        auto *item = new NavItem(
            e, navActive(e, area), compact_, [this, path = e.path] { go(path); }, list);
        items_.append(item);
        lay->addWidget(item);
    };
    for (const NavEntry &e : groups.main) add(e);
    lay->addWidget(groupLabel());
    for (const NavEntry &e : groups.company) add(e);
    // Takes up the spare height, so a short list stays at the top.
    lay->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // the scroll area turns it on
    // Compact, a scroll bar would take most of the entries' width; the wheel still scrolls.
    scroll->setVerticalScrollBarPolicy(compact_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    col->addWidget(scroll, 1);
    col->addWidget(buildFooter());

    content_ = content;
    column_->addWidget(content);
    content->show();
}

QWidget *SideBar::buildHeader() {
    const Shown &shown = *shown_;
    auto *h = new ZdTappable;
    header_ = h;
    h->setShapeRadius(0);
    h->setFixedHeight(74);
    h->setAccessibleName(shown.companyName);
    // With fewer than two companies the header gets no tap action, and further down no chevron
    // either.
    if (shown.switchable) {
        // The guard covers a tap that arrives after the bar has gone.
        QPointer<SideBar> self(this);
        h->setOnTap([self] {
            if (self) guarded(switchCompany(self, self->container_), "company switch");
        });
    }
    auto *row = new QHBoxLayout(h);
    row->setSpacing(0);
    if (compact_) {
        row->setContentsMargins(0, 0, 0, 0);
        auto *mark = new AppMark(36, h);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The compact header shows only the mark, so the company's name moves into the tooltip.
        h->setToolTip(shown.companyName);
        row->addStretch(1);
        row->addWidget(mark);
        row->addStretch(1);
        return h;
    }
    row->setContentsMargins(20, 0, 20, 0);
    auto *mark = new AppMark(34, h);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark);
    row->addSpacing(10);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addStretch(1);
    auto *name = new ZdText(shown.companyName, ts(role(&ZdColors::ink), 20, 16, 600), h);
    name->setWrap(false);
    name->setObjectName("companyName");
    auto *brand = new ZdText(QStringLiteral("Zandrel"), ts(role(&ZdColors::muted), 17, 13), h);
    brand->setWrap(false);
    for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(brand)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Ignored tells the layout to disregard the text's own width: a long company name takes
        // the room that is left and doesn't push the chevron out of the fixed-width bar.
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        names->addWidget(w);
    }
    names->addStretch(1);
    row->addLayout(names, 1);
    if (shown.switchable) {
        auto *chevron = new Glyph(QStringLiteral("expand_more"), 20, role(&ZdColors::muted), h);
        chevron->setObjectName("switchChevron");
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
    }
    return h;
}

QWidget *SideBar::groupLabel() {
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setSpacing(0);
    auto line = [](int width) {
        auto *l = new Divider;
        // 0 stands for no fixed width: the line then fills the column, as in the full bar, while
        // the compact bar asks for 28 px.
        if (width > 0) l->setFixedWidth(width);
        return l;
    };
    if (compact_) {
        col->setContentsMargins(0, 8, 0, 8);
        col->addWidget(line(28), 0, Qt::AlignHCenter);
        return box;
    }
    col->setContentsMargins(4, 12, 4, 0);
    col->addWidget(line(0));
    auto *text = new ZdText(QStringLiteral("Company"), ts(role(&ZdColors::muted), 18, 13, 600));
    text->setWrap(false);
    auto *holder = new QWidget;
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(10, 18, 10, 8);
    hl->addWidget(text);
    col->addWidget(holder);
    return box;
}

QWidget *SideBar::buildFooter() {
    const Shown &shown = *shown_;
    // Before a user is known the name is empty, so the avatar is given a question mark in its
    // place.
    const QString avatarName = shown.signedIn ? shown.userName : QStringLiteral("?");
    const QString &id = shown.userId;

    auto *foot = new QWidget;
    foot->setObjectName("sideBarFooter");
    QPointer<SideBar> self(this);
    auto toProfile = [self] {
        if (self) self->go(QStringLiteral("/profile"));
    };

    // Made before the two layouts part ways, because both place this same button.
    auto *signOut = new BarButton({40, 40}, 20, foot);
    signOut_ = signOut;
    signOut->setToolTip(QStringLiteral("Sign out"));
    signOut->setAccessibleName(QStringLiteral("Sign out"));
    auto *logout = new Glyph(QStringLiteral("logout"), 20, role(&ZdColors::danger), signOut);
    logout->setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout manages the glyph, so it is centred by hand: (40 - 20) / 2 = 10.
    logout->setGeometry(10, 10, 20, 20);
    signOut->setOnTap([self] {
        if (!self) return;
        // The callback may be empty; a tap then does nothing.
        if (self->askSignOut_) guarded(self->askSignOut_(self), "sign-out");
    });

    if (compact_) {
        auto *col = new QVBoxLayout(foot);
        col->setContentsMargins(0, 10, 0, 10);
        col->setSpacing(4);
        auto *profile = new BarButton({44, 44}, 22, foot);
        profile_ = profile;
        const QString tip = shown.userName + QStringLiteral(": profile and settings");
        profile->setToolTip(tip);
        profile->setAccessibleName(tip);
        profile->setOnTap(toProfile);
        auto *avatar = new Avatar(avatarName, id, 36, profile);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Centred by hand like the sign-out glyph: (44 - 36) / 2 = 4.
        avatar->setGeometry(4, 4, 36, 36);
        col->addWidget(profile, 0, Qt::AlignHCenter);
        col->addWidget(signOut, 0, Qt::AlignHCenter);
        return foot;
    }
    auto *row = new QHBoxLayout(foot);
    row->setContentsMargins(16, 13, 8, 12); // 1 more above for the top border
    row->setSpacing(0);
    auto *profile = new ZdTappable(foot);
    profile_ = profile;
    profile->setShapeRadius(10);
    profile->setAccessibleName(shown.userName);
    profile->setOnTap(toProfile);
    auto *pr = new QHBoxLayout(profile);
    pr->setContentsMargins(0, 0, 4, 0);
    pr->setSpacing(10);
    auto *avatar = new Avatar(avatarName, id, 38, profile);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    pr->addWidget(avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *name = new ZdText(shown.userName, ts(role(&ZdColors::ink), 22, 15, 600), profile);
    auto *roleText = new ZdText(shown.userRole, ts(role(&ZdColors::muted), 18, 13), profile);
    for (ZdText *t : {name, roleText}) {
        t->setWrap(false);
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        // As in the header, long names must not widen the row, or the sign-out button would be
        // pushed aside.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        names->addWidget(t);
    }
    pr->addLayout(names, 1);
    row->addWidget(profile, 1);
    row->addWidget(signOut);
    return foot;
}

void SideBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const ZdColors &z = zdc(this);
    p.fillRect(rect(), z.surface);
    // Falls into the 1 px the column leaves free on the right, so no child covers it.
    p.fillRect(QRect(width() - 1, 0, 1, height()), z.line);
    // A parent paints before its children and the footer has no fill of its own, so a line drawn
    // here stays visible through it. It stops 1 px short of the right border, and the compact bar
    // goes without it.
    if (!compact_ && content_) {
        // The footer's top border, across the bar.
        if (QWidget *foot = content_->findChild<QWidget *>("sideBarFooter"))
            p.fillRect(QRect(0, foot->mapTo(this, QPoint(0, 0)).y(), width() - 1, 1), z.line);
    }
}
