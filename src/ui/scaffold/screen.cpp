/*
 * Keeps a screen's content widgets and wraps them in replaceable chrome: a phone page, wide page,
 * side pane, slide-over or dialog, or a gate page. Events, signals from the surrounding scope and
 * window, and the setters lead to updateForm, which compares the wanted form with the built one
 * and calls rebuild when they differ. Rebuild first takes the content back under the screen, then
 * deletes the old chrome, runs one builder and restores scroll positions and focus. Setters that
 * need new chrome clear built_ before calling updateForm, as an unchanged form would otherwise be
 * left alone.
 */
#include "ui/scaffold/screen.h"
#include "ui/kit/layout.h"
#include "ui/kit/toast.h"

#include "ui/scaffold/fonts.h"
#include "ui/scaffold/gate_page.h"
#include "ui/scaffold/plain_wide_frame.h"
#include "ui/scaffold/screen_style.h"
#include "ui/scaffold/theme_apply.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using screen_style::Band;
using screen_style::ElideLabel;
using screen_style::Glyph;
using screen_style::IconButton;

namespace {

// The list's scroll area: in `shrink` mode it asks only for its content's height.
class ListScroll : public QScrollArea {
public:
    explicit ListScroll(QWidget *parent = nullptr) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Unfilled, the viewport lets the background of the chrome behind it show through.
        viewport()->setAutoFillBackground(false);
        // Whether the field being typed in stood in view when the user last
        // scrolled: one they scrolled away from stays where they left it.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            // With no field focused the flag goes back to true, so the next field typed in starts
            // out as one to keep in view. A box cut off at an edge counts as out of view.
            QWidget *box = typingBox();
            typingInView_ = !box || viewport()->rect().contains(QRect(box->mapTo(viewport(), QPoint()), box->size()));
        });
    }
    // Maximum makes the size hint an upper limit: a short list leaves the space below it free,
    // while a long one may still be squeezed and scroll. Expanding takes whatever height the
    // parent has.
    void setShrink(bool on) {
        shrink_ = on;
        setSizePolicy(QSizePolicy::Preferred, on ? QSizePolicy::Maximum : QSizePolicy::Expanding);
        updateGeometry();
    }
    bool shrink() const { return shrink_; }
    QSize sizeHint() const override {
        if (!shrink_ || !widget()) return QScrollArea::sizeHint();
        // The height follows from the width because text may wrap. Before the first layout the
        // viewport can have no width, so the content's preferred width stands in.
        const int w = viewport()->width() > 0 ? viewport()->width() : widget()->sizeHint().width();
        const int h = heightAtWidth(widget(), w);
        return {widget()->sizeHint().width(), h};
    }
    // A zero minimum lets the parent press a shrinking list below its content's height, at which
    // point it scrolls.
    QSize minimumSizeHint() const override { return shrink_ ? QSize(0, 0) : QScrollArea::minimumSizeHint(); }
    bool eventFilter(QObject *o, QEvent *e) override {
        // The content changed its size: a shrinking list asks its parents again.
        if (shrink_ && o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        const bool resized = o == widget() && e->type() == QEvent::Resize;
        const bool out = QScrollArea::eventFilter(o, e);
        // This comes after the base class has handled the resize, because that sets the new scroll
        // range; scrolling earlier would be clamped to the old one.
        if (resized) keepTypingInView();
        return out;
    }

private:
    // A field being typed in stays whole in view while the content around it
    // changes size: it grows by a line, or a sent note lands above it.
    void keepTypingInView() {
        // Zero margins move the list no further than it takes to show the box, and not at all when
        // it is already whole in view.
        if (QWidget *box = typingBox(); box && typingInView_) ensureWidgetVisible(box, 0, 0);
    }
    // The focused text field in this list with what stands around it (its frame,
    // its label, a send button): the largest box around it that takes a small
    // part of the view. None when no field of the list is focused.
    QWidget *typingBox() const {
        // The search climbs from the field while the parent is at most a third of the view high.
        // In a view 600 high the limit is 200: with parents of 48, 120 and 400 the box is the one
        // of 120. The list's own content widget is never taken.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !widget() || !widget()->isAncestorOf(focus) || !focus->isVisible()) return nullptr;
        if (!focus->inherits("QPlainTextEdit") && !focus->inherits("QTextEdit") && !focus->inherits("QLineEdit"))
            return nullptr;
        QWidget *box = focus;
        for (QWidget *p = focus->parentWidget(); p && p != widget() && p->height() <= viewport()->height() / 3;
             p = p->parentWidget())
            box = p;
        return box;
    }

    // True at the start, so a field focused before any scrolling is kept in view as well.
    bool typingInView_ = true;

    bool shrink_ = false;
};

// Brings a content widget back under the screen, so that deleting the chrome around it does not
// delete it too. It comes back hidden, and the builder that uses it has to show it again. One
// already under the owner is left as it is, visible or not.
void takeBack(QWidget *owner, QWidget *w) {
    if (!w || w->parentWidget() == owner) return;
    w->hide();
    w->setParent(owner);
}

// A box that centres one widget at most `maxWidth` wide.
QWidget *centred(QWidget *content, int maxWidth) {
    // The layout shares the width beyond the maximum equally between both sides: at 1000 wide with
    // a maximum of 640, 180 stay free left and right. The holder has no parent yet; the caller
    // must put it into a layout.
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(holder);
    inner->setMaximumWidth(maxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(content);
    content->show();
    row->addWidget(inner);
    return holder;
}

ElideLabel *titleLabel(const QString &text, qreal size, int weight, std::function<QColor(const ZdColors &)> role) {
    auto *l = new ElideLabel(text);
    l->setFont(screen_style::font(size, weight));
    l->setRole(std::move(role));
    return l;
}

QColor muted(const ZdColors &c) { return c.muted; }
QColor ink(const ZdColors &c) { return c.ink; }

// Runs a screen's refresh; nothing it throws reaches the event loop.
QCoro::Task<void> runRefresh(std::function<QCoro::Task<void>()> action, QPointer<Screen> screen,
                             std::function<void()> done) {
    try {
        // The action is a parameter taken by value, so the coroutine holds its own copy and the
        // captures live on while it is suspended.
        co_await action();
    } catch (const std::exception &e) {
        qWarning("refresh failed: %s", e.what());
    } catch (...) {
        qWarning("refresh failed");
    }
    // The screen may have been deleted while the action was awaited, and done reaches into it.
    if (screen) done();
}

} // namespace

// ---------------------------------------------------------------- Screen

Screen::Screen(ScreenParams params, QWidget *parent) : QWidget(parent), p_(std::move(params)) {
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    p_.children.removeAll(nullptr);
    // From here on the screen owns the widgets handed in, so they go with it even if no chrome is
    // ever built.
    auto own = [this](QWidget *w) {
        if (w) takeBack(this, w);
    };
    own(p_.titleView);
    own(p_.body);
    own(p_.wideBody);
    own(p_.footer);
    // A snack bar stands above the foot of every screen, wherever it is shown.
    markSnackFloor(p_.footer);
    own(p_.newButton);
    own(p_.leading);
    own(p_.band);
    own(p_.barBottom);
    for (QWidget *a : p_.actions) own(a);
    p_.actions.removeAll(nullptr);

    auto *scroll = new ListScroll(this);
    listArea_ = scroll;
    if (p_.gate) {
        // The column moves between the card and the phone page; the area
        // scrolls the whole page. Its size hint is bounded by its font's line
        // height: with a face the screen already loads, the system's default
        // face is not loaded at start. Everything inside sets its own font.
        scroll->setFont(zdFont(15));
        // In a gate the list box stays outside the scroll area here, since gatePage is given both
        // and puts them together for each form.
        listBox_ = new QWidget(this);
        listBox_->hide();
        listLayout_ = new QVBoxLayout(listBox_);
        listLayout_->setContentsMargins(0, 0, 0, 0);
        listLayout_->setSpacing(int(p_.gap));
        scroll->hide();
        fillList();
        updateForm();
        return;
    }
    auto *holder = new QWidget;
    auto *holderLay = new QVBoxLayout(holder);
    holderLay->setContentsMargins(0, 0, 0, 0);
    holderLay->setSpacing(0);
    // The list at most its width, centred; the spacers take what is left.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    listBox_ = new QWidget(holder);
    listBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    listLayout_ = new QVBoxLayout(listBox_);
    listLayout_->setSpacing(int(p_.gap));
    // The spacers have no stretch and the box has 1, so the box grows first up to the maximum
    // width set by setListPadding; what is left then goes to the spacers in equal parts.
    row->addStretch(0);
    row->addWidget(listBox_, 1);
    row->addStretch(0);
    holderLay->addLayout(row);
    // Takes the height a short list leaves over, which keeps the list at the top.
    holderLay->addStretch(1);
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false);
    scroll->hide();
    // Wheel events reach the viewport and not this widget; eventFilter needs them for pull to
    // refresh.
    scroll->viewport()->installEventFilter(this);
    fillList();

    updateForm();
}

Screen::~Screen() = default;

void Screen::fillList() {
    for (QWidget *c : std::as_const(p_.children)) {
        listLayout_->addWidget(c);
        c->show();
    }
}

QAbstractButton *Screen::closeButton() const { return close_; }
QAbstractButton *Screen::menuButton() const { return menu_; }
QAbstractButton *Screen::backButton() const { return back_; }

// The kind of the surrounding scope comes before the width: a pane stays a pane in a window of any
// size, and just a plain page chooses between wide and phone. A gate ignores the scope and looks
// at the window alone.
Screen::Form Screen::wantedForm() const {
    if (p_.gate) return wideWindow(this) ? Form::widePage : Form::phone;
    switch (PaneScope::kindOf(this)) {
    case PaneKind::dialog: return Form::dialog;
    case PaneKind::slide: return Form::slide;
    case PaneKind::pane: return Form::pane;
    case PaneKind::page: break;
    }
    return WideContext::isWide(this) ? Form::widePage : Form::phone;
}

bool Screen::event(QEvent *e) {
    switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::Show: updateForm(); break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
        // A new parent resolves the palette again and sends this with the same
        // colours: only a change of theme restyles the chrome.
        if (ZdContext::isDark(this) == builtDark_) break;
        [[fallthrough]];
    case QEvent::StyleChange:
        if (built_ && !rebuilding_) {
            // Clearing built_ at once also merges a burst of changes: a second palette or style
            // event finds it false and queues nothing more. The rebuild waits for the next turn so
            // that no chrome is deleted while the event is still being delivered.
            built_ = false; // the chrome's colours follow the palette
            QTimer::singleShot(0, this, [this] { updateForm(); });
        }
        break;
    default: break;
    }
    return QWidget::event(e);
}

// Holds one connection to the nearest scope and one to the window's size, and swaps them when the
// screen has moved. Without the disconnect a former host would go on triggering updates here.
void Screen::follow() {
    PaneScope *scope = PaneScope::nearest(this);
    if (scope != scope_) {
        disconnect(scopeLink_);
        scope_ = scope;
        if (scope) scopeLink_ = connect(scope, &PaneScope::kindChanged, this, [this] { updateForm(); });
    }
    WindowSize *ws = WindowSize::of(this);
    if (ws != window_) {
        disconnect(windowLink_);
        window_ = ws;
        if (ws) windowLink_ = connect(ws, &WindowSize::classChanged, this, [this] { updateForm(); });
    }
}

void Screen::rehost(QWidget *root) {
    if (!root) return;
    // findChildren leaves out the root itself, so it is checked separately; nested screens are
    // found at any depth.
    if (auto *s = qobject_cast<Screen *>(root)) s->updateForm();
    for (Screen *s : root->findChildren<Screen *>()) s->updateForm();
}

// Says what stands before the title: 0 nothing, 1 the caller's own widget, 2 the menu button, 3 a
// back button. The caller's widget wins over the route. On a phone the first route gives 2, or 0
// inside a shell, and later routes give 3; a screen without navigation or route gets 0.
int Screen::leadingKey() const {
    if (p_.gate) return gateCanGoBack() ? 3 : 0;
    // Both forms are asked because updateForm calls this while form_ still names the old chrome:
    // going from wide to phone, wantedForm alone already says phone.
    if (form_ != Form::phone && wantedForm() != Form::phone) return 0;
    if (!p_.title.isEmpty() || p_.titleView) {
        if (p_.leading) return 1;
        Navigation *nav = Navigation::of(this);
        const quint64 route = nav ? nav->routeOf(this) : 0;
        if (!nav || !route) return 0;
        if (nav->isFirstRoute(route)) return InShell::of(this) ? 0 : 2;
        return 3;
    }
    return 0;
}

// The one way to a rebuild. It is cheap to call when nothing has changed, so events and signals
// may call it freely. While rebuild runs it returns at once, which keeps a half-built chrome from
// being replaced.
void Screen::updateForm() {
    if (rebuilding_) return;
    // Not yet under a window of known size: the form would be a guess, and the
    // chrome built for it thrown away once the screen is placed (rehost) or shown.
    const QWidget *win = window();
    if (!built_ && !win->testAttribute(Qt::WA_Resized) && !win->isVisible()) return;
    // Comes before the comparison, so the links to the present host are renewed even when the
    // chrome can stay.
    follow();
    const Form want = wantedForm();
    const int lead = want == Form::phone || p_.gate ? leadingKey() : 0;
    // A screen built before it stood under its host builds again with the host's chrome.
    if (built_ && want == form_ && lead == leading_ && ScreenChrome::of(this) == chromeFrom_) return;
    rebuild();
}

// Must run before the chrome is deleted, as a widget still inside would be deleted with it. The
// list's children need no line of their own: they travel in listBox_, which sits in listArea_
// except in a gate, where it is taken back separately.
void Screen::detachContent() {
    takeBack(this, p_.titleView);
    takeBack(this, p_.body);
    takeBack(this, p_.wideBody);
    takeBack(this, p_.footer);
    takeBack(this, p_.newButton);
    takeBack(this, p_.leading);
    takeBack(this, p_.band);
    takeBack(this, p_.barBottom);
    for (QWidget *a : std::as_const(p_.actions)) takeBack(this, a);
    if (p_.gate) takeBack(this, listBox_);
    takeBack(this, listArea_);
    // The search icon is made afresh by the host's factory for each phone bar, so it is dropped
    // and not kept like the caller's widgets.
    if (searchIcon_) delete searchIcon_;
}

void Screen::rebuild() {
    rebuilding_ = true;
    const Form old = form_;
    const bool wasBuilt = built_;

    // What the user was doing: the focused field and every scroll position.
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (focus && !isAncestorOf(focus)) focus = nullptr;
    QList<QPair<QPointer<QScrollBar>, int>> scrolls;
    // The bars are held through QPointer, since areas that belong to the old chrome are deleted
    // below.
    for (QAbstractScrollArea *a : findChildren<QAbstractScrollArea *>()) {
        for (QScrollBar *bar : {a->verticalScrollBar(), a->horizontalScrollBar()})
            if (bar->value() != 0) scrolls.append({bar, bar->value()});
    }

    detachContent();
    delete chrome_;
    header_ = nullptr;
    titleLabel_ = nullptr;
    contentBox_ = nullptr;

    // Set before a builder runs, because buildGate and leadingKey read it.
    form_ = wantedForm();
    chromeFrom_ = ScreenChrome::of(this);
    builtDark_ = ZdContext::isDark(this);
    if (p_.gate)
        chrome_ = buildGate();
    else
        switch (form_) {
        case Form::phone: chrome_ = buildPhone(); break;
        case Form::widePage: chrome_ = buildWide(); break;
        case Form::pane: chrome_ = buildPane(false); break;
        case Form::slide: chrome_ = buildPane(true); break;
        case Form::dialog: chrome_ = buildDialog(); break;
        }
    // Must follow the same rule as in updateForm; otherwise the two values would differ on each
    // check and the chrome would be built again and again.
    leading_ = form_ == Form::phone || p_.gate ? leadingKey() : 0;
    layout()->addWidget(chrome_);
    chrome_->show();
    built_ = true;
    // Cleared before formChanged is emitted, so that a slot which changes the screen gets its own
    // rebuild.
    rebuilding_ = false;

    auto restore = [scrolls, focus] {
        for (const auto &s : scrolls)
            if (s.first) s.first->setValue(s.second);
        // A field the new form does not show, such as one in the body of another form, is not
        // given the focus.
        if (focus && focus->isVisible() && !focus->hasFocus()) focus->setFocus(Qt::OtherFocusReason);
    };
    layout()->activate();
    // Scroll bars clamp to their range: a saved 400 becomes 0 if the content has no height yet.
    // The second pass on the next turn sets 400 again from the saved value.
    restore();
    // The new chrome is laid out on the next turn; the ranges are right then.
    QTimer::singleShot(0, this, restore);
    // Emitted for the first build and for a change of form, not when the same form is merely
    // restyled or gets new parts.
    if (!wasBuilt || old != form_) emit formChanged(form_);
}

QWidget *Screen::titleFor(int size, int weight, bool muted) {
    if (p_.titleView) {
        p_.titleView->show();
        return p_.titleView;
    }
    // The parameter hides the colour function of the same name, hence the leading colons. With a
    // titleView this point is not reached and titleLabel_ stays null, which setTitle relies on.
    auto *l = titleLabel(p_.title, size, weight, muted ? ::muted : ::ink);
    titleLabel_ = l;
    return l;
}

// The same list box serves one form after another, so a build that shows the list sets all of
// these values anew. The maximum width includes the padding: 640 with 16 on each side leaves 608
// for the children.
void Screen::setListPadding(int l, int t, int r, int b, int maxWidth, bool shrink) {
    listLayout_->setContentsMargins(l, t, r, b);
    listBox_->setMaximumWidth(maxWidth);
    static_cast<ListScroll *>(listArea_)->setShrink(shrink);
}

QWidget *Screen::listOrBody(QWidget *body) {
    if (body) {
        body->show();
        return body;
    }
    listArea_->show();
    return listArea_;
}

QWidget *Screen::buildPhone() {
    auto *chrome = new Band([](const ZdColors &c) { return c.page; }, false, false);
    auto *col = new QVBoxLayout(chrome);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The old buttons went with the old chrome; the branches below set these again if the bar has
    // such a button.
    menu_ = nullptr;
    back_ = nullptr;
    if (!p_.title.isEmpty() || p_.titleView) {
        auto *bar = new Band([](const ZdColors &c) { return c.surface; }, false, true);
        QWidget *rowBox = bar;
        if (p_.barBottom) {
            // The title row over the strip; the bar grows by the strip's height.
            auto *stack = new QVBoxLayout(bar);
            stack->setContentsMargins(0, 0, 0, 1);
            stack->setSpacing(0);
            rowBox = new QWidget(bar);
            rowBox->setFixedHeight(ZdTheme::appBarHeight);
            stack->addWidget(rowBox);
            stack->addWidget(p_.barBottom);
            p_.barBottom->show();
        } else {
            bar->setFixedHeight(ZdTheme::appBarHeight);
        }
        auto *row = new QHBoxLayout(rowBox);
        // One pixel stays free at the foot of the bar; with a strip below, the outer stack already
        // leaves it.
        row->setContentsMargins(4, 0, 0, p_.barBottom ? 0 : 1);
        row->setSpacing(0);
        QWidget *lead = nullptr;
        switch (leadingKey()) {
        case 1: lead = p_.leading; break;
        case 2: {
            auto *b = new IconButton(Glyph::menu, QStringLiteral("Menu"));
            connect(b, &QAbstractButton::clicked, this, [this] {
                // The navigation is looked up at the click, because the screen can be moved to
                // another host after the bar was built.
                if (Navigation *nav = Navigation::of(this)) nav->go(QStringLiteral("/more"));
            });
            menu_ = b;
            lead = b;
            break;
        }
        case 3: {
            auto *b = new IconButton(Glyph::back, QStringLiteral("Back"));
            connect(b, &QAbstractButton::clicked, this, [this] { leave(this); });
            back_ = b;
            lead = b;
            break;
        }
        default: break;
        }
        if (lead) {
            row->addWidget(lead);
            lead->show();
            row->addSpacing(12);
        } else {
            row->addSpacing(12); // 16 from the edge with the bar's own 4
        }
        row->addWidget(titleFor(18, 600, false), 1);
        if (p_.search || !p_.actions.isEmpty()) {
            const ScreenChrome *chrome = ScreenChrome::of(this);
            if (p_.search && chrome && chrome->searchIcon) {
                searchIcon_ = chrome->searchIcon(bar);
                row->addWidget(searchIcon_);
            }
            for (QWidget *a : std::as_const(p_.actions)) {
                row->addWidget(a);
                a->show();
            }
            row->addSpacing(4);
        }
        header_ = bar;
        col->addWidget(bar);
    }

    QWidget *content;
    if (p_.body) {
        content = centred(p_.body, 640);
    } else {
        // With a floating button the list ends 96 above its foot, so the last row can be scrolled
        // clear. A button 56 high with its margin of 16 reaches up to 72, which leaves 24 between
        // them.
        setListPadding(16, 20, 16, p_.newButton ? 96 : 28, 640, false);
        content = listOrBody(nullptr);
    }
    auto *box = new QWidget;
    auto *boxLay = new QVBoxLayout(box);
    boxLay->setContentsMargins(0, 0, 0, 0);
    boxLay->addWidget(content);
    content->show();
    contentBox_ = box;
    col->addWidget(box, 1);
    if (p_.newButton) {
        // The button is a plain child of the box, outside its layout, so it floats over the
        // content. It has to be raised above it and placed by hand on each resize, which the event
        // filter sees to.
        p_.newButton->setParent(box);
        p_.newButton->show();
        p_.newButton->raise();
        box->installEventFilter(this);
        placeNewButton();
    }
    if (p_.footer) {
        col->addWidget(p_.footer);
        p_.footer->show();
    }
    return chrome;
}

// Puts the button 16 from the right and bottom edges: in a box of 400 by 600, one of 120 by 48
// stands at 264, 536. When another form holds the button, nothing is moved.
void Screen::placeNewButton() {
    if (!p_.newButton || !contentBox_ || p_.newButton->parentWidget() != contentBox_) return;
    const QSize s = p_.newButton->sizeHint();
    p_.newButton->setGeometry(contentBox_->width() - s.width() - 16, contentBox_->height() - s.height() - 16, s.width(),
                              s.height());
}

bool Screen::eventFilter(QObject *watched, QEvent *e) {
    if (watched == contentBox_ && e->type() == QEvent::Resize) placeNewButton();
    QAbstractScrollArea *pulled = nullptr;
    // The screen's own list counts when there is no body; a body that scrolls by itself is named
    // through setPullArea.
    if (watched == listArea_->viewport() && !p_.body)
        pulled = listArea_;
    else if (pullArea_ && watched == pullArea_->viewport())
        pulled = pullArea_;
    if (pulled && e->type() == QEvent::Wheel && form_ == Form::phone && p_.onRefresh) {
        // Pulling past the top of the list (wheel up while at the top) refreshes.
        auto *we = static_cast<QWheelEvent *>(e);
        if (pulled->verticalScrollBar()->value() == 0 && we->angleDelta().y() > 0) {
            // A usual wheel notch is 120, so three notches upwards at the top reach 360 and start
            // a refresh. Turning down, or any wheel step away from the top, starts the count
            // again. The event is passed on in either case.
            overscroll_ += we->angleDelta().y();
            if (overscroll_ >= 360 && !refreshing_) {
                overscroll_ = 0;
                refreshing_ = true;
                QPointer<Screen> self(this);
                // The callback uses self unchecked because runRefresh calls it only while the
                // screen still exists. Until then refreshing_ keeps a second refresh from
                // starting.
                runRefresh(p_.onRefresh, self, [self] { self->refreshing_ = false; });
            }
        } else {
            overscroll_ = 0;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void Screen::setPullArea(QAbstractScrollArea *area) {
    if (pullArea_) pullArea_->viewport()->removeEventFilter(this);
    pullArea_ = area;
    if (area) area->viewport()->installEventFilter(this);
}

QWidget *Screen::buildWide() {
    menu_ = nullptr;
    back_ = nullptr;
    WideFrameParts parts;
    // A wide title replaces both the plain title and the titleView.
    parts.title = p_.wideTitle.isEmpty() ? p_.title : p_.wideTitle;
    parts.subtitle = p_.subtitle;
    parts.titleView = p_.wideTitle.isEmpty() ? p_.titleView : nullptr;
    parts.actions = p_.actions;
    parts.newButton = p_.newButton;
    // The body for wide windows comes first, then the common body, then the list.
    if (p_.wideBody) {
        parts.body = listOrBody(p_.wideBody);
    } else if (p_.body) {
        parts.body = listOrBody(p_.body);
    } else {
        setListPadding(32, 28, 32, 40, p_.wideListWidth, false);
        parts.body = listOrBody(nullptr);
    }
    parts.footer = p_.footer;
    parts.band = p_.band;
    const ScreenChrome *chrome = ScreenChrome::of(this);
    QWidget *frame = chrome && chrome->wideFrame ? chrome->wideFrame(parts, this) : plainWideFrame(parts, this);
    // Still under the screen, the button was not taken by the frame; hidden, it does not lie loose
    // over the page.
    if (p_.newButton && p_.newButton->parentWidget() == this) p_.newButton->hide();
    header_ = frame->findChild<QWidget *>("topBar");
    return frame;
}

// Serves both the side pane and the slide-over, which differ in the close button. The list has no
// width limit here because the host sets the width.
QWidget *Screen::buildPane(bool withClose) {
    menu_ = nullptr;
    back_ = nullptr;
    auto *chrome = new Band([](const ZdColors &c) { return c.page; }, false, false);
    auto *col = new QVBoxLayout(chrome);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new Band([](const ZdColors &c) { return c.surface; }, false, true);
    head->setFixedHeight(56);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(24, 0, 8, 1);
    row->setSpacing(0);
    row->addWidget(titleFor(15, 400, true), 1);
    for (QWidget *a : std::as_const(p_.actions)) {
        row->addWidget(a);
        a->show();
    }
    close_ = nullptr;
    if (withClose) {
        auto *b = new IconButton(Glyph::close, QStringLiteral("Close"));
        connect(b, &QAbstractButton::clicked, this, [this] { leave(this); });
        row->addWidget(b);
        close_ = b;
    }
    header_ = head;
    col->addWidget(head);
    if (!p_.body) setListPadding(24, 20, 24, 28, QWIDGETSIZE_MAX, false);
    col->addWidget(listOrBody(p_.body), 1);
    if (p_.footer) {
        col->addWidget(p_.footer);
        p_.footer->show();
    }
    return chrome;
}

QWidget *Screen::buildDialog() {
    menu_ = nullptr;
    back_ = nullptr;
    auto *chrome = new QWidget;
    auto *col = new QVBoxLayout(chrome);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new Band(nullptr, false, true);
    head->setFixedHeight(60);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(24, 0, 12, 1);
    row->setSpacing(0);
    QWidget *title = titleFor(18, 600, false);
    title->setMinimumHeight(24);
    row->addWidget(title, 1);
    for (QWidget *a : std::as_const(p_.actions)) {
        row->addWidget(a);
        a->show();
    }
    auto *b = new IconButton(Glyph::close, QStringLiteral("Close without saving"));
    connect(b, &QAbstractButton::clicked, this, [this] { leave(this); });
    row->addWidget(b);
    close_ = b;
    header_ = head;
    col->addWidget(head);
    // Shrinking makes the list ask just for its content's height, so a short form gives a low
    // dialog; a form taller than the room available scrolls.
    if (!p_.body) setListPadding(24, 24, 24, 24, QWIDGETSIZE_MAX, true);
    col->addWidget(listOrBody(p_.body), 1);
    if (p_.footer) {
        col->addWidget(p_.footer);
        p_.footer->show();
    }
    return chrome;
}

QWidget *Screen::buildGate() {
    menu_ = nullptr;
    back_ = nullptr;
    close_ = nullptr;
    // A body takes the whole gate, so header_ and titleLabel_ stay null as rebuild left them.
    if (p_.body) return gateFill(p_.body);
    const GatePage page = gatePage(form_ == Form::widePage, p_.title, leadingKey() == 3, listBox_, listArea_);
    if (page.back) {
        back_ = page.back;
        connect(back_, &QAbstractButton::clicked, this, [this] { gateGoBack(); });
    }
    header_ = page.appBar;
    titleLabel_ = page.title;
    return page.chrome;
}

// Without a title there is no back button. Inside a route, it must not be the first one and the
// stack must be able to pop; outside any route the stack alone decides.
bool Screen::gateCanGoBack() const {
    if (p_.title.isEmpty()) return false;
    Navigation *nav = Navigation::of(this);
    if (!nav) return false;
    const quint64 route = nav->routeOf(this);
    return route != 0 ? !nav->isFirstRoute(route) && nav->canPop() : nav->canPop();
}

void Screen::gateGoBack() {
    Navigation *nav = Navigation::of(this);
    // Asked again at the click, since the stack may have changed after the button was built.
    if (!nav || !nav->canPop()) return;
    if (const quint64 route = nav->routeOf(this)) nav->close(route);
}

// Where a label shows the title, its text is swapped in place and the chrome stays. A wide page
// without such a label, a gate, or a screen built without any title needs new chrome. In the
// remaining cases the text is just kept for the next build.
void Screen::setTitle(const QString &title) {
    p_.title = title;
    if (auto *l = qobject_cast<ElideLabel *>(titleLabel_.data());
        l && (form_ != Form::widePage || p_.wideTitle.isEmpty()))
        l->setFullText(title);
    else if (form_ == Form::widePage || p_.gate || (built_ && !titleLabel_ && !p_.titleView)) {
        built_ = false;
        updateForm();
    }
}

// Other forms do not show this title, so there it is stored and used when the screen next turns
// wide.
void Screen::setWideTitle(const QString &title) {
    p_.wideTitle = title;
    if (form_ == Form::widePage) {
        built_ = false;
        updateForm();
    }
}

void Screen::setSubtitle(const QString &subtitle) {
    p_.subtitle = subtitle;
    if (form_ == Form::widePage) {
        built_ = false;
        updateForm();
    }
}

// Replaces the list without a rebuild. Children in both lists survive; the others are deleted, so
// the caller must not use them afterwards. Deletion is deferred, which lets a child call this from
// its own signal.
void Screen::setChildren(QList<QWidget *> children) {
    children.removeAll(nullptr);
    for (QWidget *old : std::as_const(p_.children))
        if (!children.contains(old)) {
            // Out of the layout, a gate child would stand where it was until it goes.
            if (p_.gate) old->hide();
            old->deleteLater();
        }
    // The kept ones leave the layout too, because fillList appends: left in place, they would not
    // follow the new order.
    for (QWidget *old : std::as_const(p_.children)) listLayout_->removeWidget(old);
    p_.children = children;
    fillList();
}

// Actions missing from the new list are deleted later, the others are reused. Clearing built_
// forces the rebuild that puts them into the bar, as the form itself has not changed.
void Screen::setActions(QList<QWidget *> actions) {
    actions.removeAll(nullptr);
    for (QWidget *old : std::as_const(p_.actions))
        if (!actions.contains(old)) old->deleteLater();
    p_.actions = actions;
    for (QWidget *a : std::as_const(p_.actions)) takeBack(this, a);
    built_ = false;
    updateForm();
}

// The screen takes ownership of the footer and deletes the one it replaces; null removes it. The
// snack floor mark is set for the new footer here, as the constructor did for the first.
void Screen::setFooter(QWidget *footer) {
    if (p_.footer && p_.footer != footer) p_.footer->deleteLater();
    p_.footer = footer;
    if (footer) takeBack(this, footer);
    markSnackFloor(footer);
    built_ = false;
    updateForm();
}

void Screen::setNewButton(NewButton *button) {
    // Without this check, passing the present button again would delete it and then keep using it.
    if (p_.newButton == button) return;
    if (p_.newButton) p_.newButton->deleteLater();
    p_.newButton = button;
    if (button) takeBack(this, button);
    // On a phone the list's bottom padding depends on the button as well, 96 with it and 28
    // without, so the chrome is built again.
    built_ = false;
    updateForm();
}
