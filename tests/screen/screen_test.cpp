/*
 * Shows screens, foot bars and page layers in real windows of exact sizes and measures what comes
 * out. The first tests place a sample screen directly or in a PaneScope and check the form it
 * takes from the scope and the window size. The layer tests measure the slide-over and dialog
 * boxes. The fixture tests put a router and its view in a window and follow focus, Escape, leave
 * and resizing through both. Events have to run after each change of size or content, because
 * layouts are applied from the event loop.
 */
#include "sample_screen.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/scaffold/foot_bar.h"
#include "ui/scaffold/presentations.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window that holds one widget filling it.
struct Window {
    // Owns the window and, through Qt's parent links, the content laid into it. A test must not
    // delete that content itself.
    std::unique_ptr<QWidget> win = std::make_unique<QWidget>();
    // Returns with the window shown and its events handled, so a test may read geometry on the
    // next line.
    explicit Window(QSize size, QWidget *content = nullptr) {
        auto *lay = new QVBoxLayout(win.get());
        lay->setContentsMargins(0, 0, 0, 0);
        if (content) lay->addWidget(content);
        win->resize(size);
        win->show();
        settle();
    }
    void resize(QSize size) {
        win->resize(size);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

// The padding around the list is kept as the margins of its box's layout, so it is read from
// there.
QMargins listPadding(Screen *s) { return s->listBox()->layout()->contentsMargins(); }

struct FormCase {
    const char *name;
    // Empty means the screen goes into the window without a scope and has to judge by the window
    // alone.
    std::optional<PaneKind> scope;
    QSize window;
    Screen::Form form;
    int headerHeight;
    QMargins padding;
    const char *close; // tooltip of the close button, none when absent
};

TEST(Screen, EachPresentationFromOneScreen) {
    // The first three cases sit on the edges. A page is wide from 900 by 480: 899 is too narrow
    // and 479 too low, however large the other side is. The large bottom padding of 96 on the
    // phone leaves room for the floating button.
    const FormCase cases[] = {
        {"phone", std::nullopt, {899, 800}, Screen::Form::phone, 60, {16, 20, 16, 96}, nullptr},
        {"wide", std::nullopt, {900, 480}, Screen::Form::widePage, 64, {32, 28, 32, 40}, nullptr},
        {"page scope", PaneKind::page, {1000, 479}, Screen::Form::phone, 60, {16, 20, 16, 96}, nullptr},
        {"pane", PaneKind::pane, {1200, 800}, Screen::Form::pane, 56, {24, 20, 24, 28}, nullptr},
        {"slide", PaneKind::slide, {1200, 800}, Screen::Form::slide, 56, {24, 20, 24, 28}, "Close"},
        {"dialog", PaneKind::dialog, {1200, 800}, Screen::Form::dialog, 60, {24, 24, 24, 24}, "Close without saving"},
    };
    for (const FormCase &c : cases) {
        SampleScreen s = makeSampleScreen();
        QWidget *content = s.screen;
        // The scope stands between window and screen, so it is what goes into the window; the
        // screen is still the one measured.
        if (c.scope) {
            auto *scope = new PaneScope(*c.scope);
            scope->setContent(s.screen);
            content = scope;
        }
        Window w(c.window, content);
        EXPECT_EQ(s.screen->form(), c.form) << c.name;
        ASSERT_TRUE(s.screen->header()) << c.name;
        EXPECT_EQ(s.screen->header()->height(), c.headerHeight) << c.name;
        EXPECT_EQ(listPadding(s.screen), c.padding) << c.name;
        if (c.close) {
            ASSERT_TRUE(s.screen->closeButton()) << c.name;
            EXPECT_EQ(s.screen->closeButton()->toolTip(), QString(c.close)) << c.name;
        } else if (c.form == Screen::Form::pane) {
            // A pane without a close action must have no button. The phone and wide forms aren't
            // checked for one here.
            EXPECT_FALSE(s.screen->closeButton()) << c.name;
        }
        // The floating create button shows only on the phone page.
        EXPECT_EQ(s.newButton->isVisible(), c.form == Screen::Form::phone) << c.name;
        EXPECT_TRUE(s.field->isVisible()) << c.name;
        EXPECT_TRUE(s.foot->isVisible()) << c.name;
    }
}

TEST(Screen, PhonePaddingWithoutNewButtonAndNoAppBarWithoutTitle) {
    SampleScreen s = makeSampleScreen(false);
    Window w({600, 800}, s.screen);
    // Without the floating button the bottom padding falls from 96 to 28.
    EXPECT_EQ(listPadding(s.screen), QMargins(16, 20, 16, 28));

    ScreenParams p;
    // Asking for search isn't enough to bring up a header; without a title there is none to hold
    // the icon.
    p.search = true;
    p.children = {new QLabel("only content")};
    auto *bare = new Screen(p);
    Window w2({600, 800}, bare);
    EXPECT_EQ(bare->form(), Screen::Form::phone);
    EXPECT_FALSE(bare->header());
    EXPECT_FALSE(bare->menuButton());
}

TEST(Screen, BodyReplacesTheList) {
    ScreenParams p;
    p.title = "Body";
    auto *body = new QLabel("body");
    // Given together with a body, this child is still handed over, but must not show up on the
    // screen.
    auto *child = new QLabel("ignored child");
    p.body = body;
    p.children = {child};
    auto *s = new Screen(p);
    Window w({600, 800}, s);
    EXPECT_TRUE(body->isVisible());
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(s->list()->isVisible());
}

TEST(Screen, AbsentChildrenLeaveNoGap) {
    auto *a = new QLabel("a");
    auto *b = new QLabel("b");
    a->setFixedHeight(30);
    b->setFixedHeight(30);
    ScreenParams p;
    p.title = "Gaps";
    p.gap = 14;
    p.children = {a, nullptr, nullptr, b};
    auto *s = new Screen(p);
    auto *scope = new PaneScope(PaneKind::pane);
    scope->setContent(s);
    Window w({1200, 800}, scope);
    // The two nulls must be skipped before the layout. As empty entries they would each add a gap.
    EXPECT_EQ(s->listBox()->layout()->count(), 2);
    // bottom() is the last pixel inside, hence the 1: if a covers 0 to 29, b has to start at 44,
    // and 44 - 29 - 1 = 14.
    EXPECT_EQ(b->geometry().top() - a->geometry().bottom() - 1, 14);
}

TEST(Screen, ResizeAcrossTheLineKeepsTextFocusAndScroll) {
    // Thirty rows of at least 48 make 1440, enough to scroll in each of the window sizes used.
    SampleScreen s = makeSampleScreen(true, true, 30);
    Window w({800, 600}, s.screen);
    // hasFocus() is true only in the active window, so the window is made active before the focus
    // is set.
    QApplication::setActiveWindow(w.win.get());
    s.field->setFocus();
    s.field->setText("typed before the resize");
    Window::settle();
    s.screen->list()->verticalScrollBar()->setValue(120);
    Window::settle();
    ASSERT_EQ(s.screen->form(), Screen::Form::phone);
    // Makes sure 120 was reached and not clamped, or the comparisons after the resize would mean
    // nothing.
    ASSERT_EQ(s.screen->list()->verticalScrollBar()->value(), 120);
    QLineEdit *field = s.field;

    w.resize({1000, 700});
    EXPECT_EQ(s.screen->form(), Screen::Form::widePage);
    EXPECT_EQ(s.field, field); // the same widget, moved
    EXPECT_EQ(s.field->text(), "typed before the resize");
    EXPECT_EQ(s.screen->list()->verticalScrollBar()->value(), 120);

    // Back under the line by height alone, 470 against 480, with the width still above 900. Two
    // changes of form have now happened, and the focus is checked after both.
    w.resize({1000, 470});
    EXPECT_EQ(s.screen->form(), Screen::Form::phone);
    EXPECT_EQ(s.field->text(), "typed before the resize");
    EXPECT_TRUE(s.field->hasFocus());
    EXPECT_EQ(s.screen->list()->verticalScrollBar()->value(), 120);
}

TEST(Screen, ScopeKindChangeSwitchesButNewCloseActionAlone) {
    SampleScreen s = makeSampleScreen();
    auto *scope = new PaneScope(PaneKind::pane, [] {});
    scope->setContent(s.screen);
    Window w({1200, 800}, scope);
    int changes = 0;
    QObject::connect(s.screen, &Screen::formChanged, [&] { ++changes; });
    // Replacing the action leaves the form as it is, so it must not be announced; listeners would
    // rebuild their chrome for nothing.
    scope->setOnClose([] {});
    EXPECT_EQ(changes, 0);
    scope->setKind(PaneKind::slide);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.screen->form(), Screen::Form::slide);
}

TEST(FootBar, RowFromSevenHundred) {
    // One pixel on each side of the width where the buttons go from a column to a row.
    for (int width : {699, 700}) {
        auto *a = new QPushButton("Save");
        auto *b = new QPushButton("Hand in");
        FootBar bar({a, nullptr, b}, QString("Two files"));
        bar.resize(width, 100);
        bar.show();
        Window::settle();
        // The null between the two isn't counted as a button.
        EXPECT_EQ(bar.buttons().size(), 2);
        EXPECT_EQ(bar.isRow(), width >= 700) << width;
        if (bar.isRow()) {
            EXPECT_EQ(a->geometry().top(), b->geometry().top());
            EXPECT_GE(a->width(), 150);
            // 24 is the side margin in a row: at 700 wide the last pixel of the button is 675.
            EXPECT_EQ(b->geometry().right(), width - 24 - 1);
            EXPECT_EQ(b->geometry().left() - a->geometry().right() - 1, 10); // no gap left by the absent one
        } else {
            EXPECT_GT(b->geometry().top(), a->geometry().bottom());
            // At 699 the margins leave 667, so the limit of 640 applies.
            EXPECT_EQ(a->width(), qMin(640, width - 32)); // stretched across the column, at most 640
            EXPECT_EQ(b->geometry().top() - a->geometry().bottom() - 1, 8);
        }
    }
}

// Long labels never elide: where they do not fit side by side at their full
// width (with room for the note to wrap), the bar stacks them.
TEST(FootBar, ButtonsKeepTheirWholeLabels) {
    // The same 718 stacks with a note and makes a row without one, so the choice depends on
    // content as well as width. 1000 has room for both.
    const struct {
        int width;
        bool note, row;
    } cases[] = {{718, true, false}, {718, false, true}, {1000, true, true}};
    for (const auto &c : cases) {
        auto *approve = new ZdButton("Approve ₹8,901.25", {}, Btn::primary, "check");
        auto *back = new ZdButton("Send back for changes", {}, Btn::outline);
        auto *reject = new ZdButton("Reject", {}, Btn::danger);
        auto *bar = new FootBar({approve, back, reject},
                                c.note ? std::optional<QString>("Nandini checks it before anything is ordered.")
                                       : std::nullopt);
        QWidget host;
        auto *lay = new QVBoxLayout(&host);
        lay->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height, so the bar stands at the bottom with its own height
        // instead of filling the window.
        lay->addStretch(1);
        lay->addWidget(bar);
        host.resize(c.width, 260);
        host.show();
        Window::settle();
        EXPECT_EQ(bar->isRow(), c.row) << c.width << (c.note ? " with a note" : "");
        // The size hint is the width the whole label asks for; a narrower button would have to cut
        // it.
        for (ZdButton *b : {approve, back, reject})
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->label().toStdString() << " at " << c.width;
        // The cast gives null when there is no note label, and the check is then skipped. A
        // wrapped note needs its full height or its last line is cut off.
        if (QLabel *note = qobject_cast<QLabel *>(bar->noteLabel())) {
            EXPECT_GE(note->height(), note->heightForWidth(note->width())) << c.width;
        }
        EXPECT_TRUE(host.grab().save(
            testing_support::outputPath(QString("foot_bar_%1%2.png").arg(c.width).arg(c.note ? "_note" : ""))));
    }
}

TEST(Presentations, SlideOverWidths) {
    struct Case {
        int w;
        int panel;
    };
    // Below 900 the panel fills the window. From 900 it is 560 wide, and from 1200 just 480.
    for (Case c : {Case{899, 899}, Case{900, 560}, Case{1199, 560}, Case{1200, 480}}) {
        QWidget host;
        host.resize(c.w, 700);
        auto *scope = new PaneScope(PaneKind::slide);
        // The host is its parent and is declared first, so the page is destroyed before it. In the
        // other order the host would delete an object that lives on the stack.
        SlideOverPage page(scope, {}, &host);
        host.show();
        Window::settle();
        EXPECT_EQ(SlideOverPage::panelWidth(c.w), c.panel);
        EXPECT_EQ(page.panel()->width(), c.panel) << c.w;
        // The panel ends at the right edge of the window: the last pixel of 900 is 899.
        EXPECT_EQ(page.panel()->geometry().right(), c.w - 1) << c.w;
        EXPECT_EQ(page.panel()->height(), 700);
    }
}

TEST(Presentations, DialogMarginsAndWidth) {
    struct Case {
        QSize window;
        int maxWidth;
        int top;
        int width;
    };
    // The margin above and below changes from 16 to 40 between a height of 700 and 701. The last
    // case asks for 880 in a window of 900: with 16 at each side 868 is left, so the window
    // decides and not the limit.
    const Case cases[] = {
        {{1200, 700}, 560, 16, 560},
        {{1200, 701}, 560, 40, 560},
        {{900, 800}, 880, 40, 868},
    };
    for (const Case &c : cases) {
        QWidget host;
        host.resize(c.window);
        auto *scope = new PaneScope(PaneKind::dialog);
        auto *tall = new QWidget;
        tall->setMinimumHeight(2000); // taller than any window: the box gives up height
        scope->setContent(tall);
        DialogPage page(scope, c.maxWidth, &host);
        host.show();
        Window::settle();
        const QRect box = page.box()->geometry();
        EXPECT_EQ(box.top(), c.top) << c.window.height();
        // The margin below must equal the one above. It is measured from the last pixel of the
        // box, hence the 1.
        EXPECT_EQ(c.window.height() - box.bottom() - 1, c.top) << c.window.height();
        EXPECT_EQ(box.width(), c.width);
        // Centred: 320 at each side for 560 in 1200, and 16 for 868 in 900.
        EXPECT_EQ(box.left(), (c.window.width() - c.width) / 2);
    }
}

TEST(Presentations, DialogFollowsAShortScreen) {
    QWidget host;
    host.resize(1200, 900);
    SampleScreen s = makeSampleScreen(false, false, 1);
    auto *scope = new PaneScope(PaneKind::dialog);
    scope->setContent(s.screen);
    DialogPage page(scope, 560, &host);
    host.show();
    Window::settle();
    EXPECT_EQ(s.screen->form(), Screen::Form::dialog);
    EXPECT_LT(page.box()->height(), 400); // only as tall as its content
    // At least the dialog's header of 60 and one row of 48, so the box hasn't shrunk to nothing
    // either.
    EXPECT_GT(page.box()->height(), 60 + 48);
}

// Counts the parent changes of one widget.
struct ParentChanges : QObject {
    int count = 0;
    explicit ParentChanges(QWidget *w) { w->installEventFilter(this); }
    // Returning false lets each event go on to the widget, so counting doesn't change what it
    // does.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::ParentChange) ++count;
        return false;
    }
};

// Made before it knows its window, a screen builds its chrome once it stands in
// its layer: its content is laid into one chrome, not into a guessed one first.
TEST(Screen, PlacedInALayerItBuildsOneChrome) {
    for (const PaneKind kind : {PaneKind::page, PaneKind::dialog}) {
        QWidget host;
        host.resize(1200, 800);
        // Shown before the screen exists, so that the layer is placed in a host that already has
        // its size.
        host.show();
        Window::settle();
        SampleScreen s = makeSampleScreen();
        // Installed after the screen was made, so what the constructor did with the foot bar isn't
        // counted.
        ParentChanges moves(s.foot);
        auto *scope = new PaneScope(kind);
        scope->setContent(s.screen);
        // Declared after the host, so the layer goes first and isn't deleted a second time by its
        // parent.
        std::unique_ptr<PageLayer> layer;
        if (kind == PaneKind::dialog)
            layer = std::make_unique<DialogPage>(scope, 560, &host);
        else
            layer = std::make_unique<FullPage>(scope, false, &host);
        layer->show();
        Window::settle();
        EXPECT_EQ(s.screen->form(), kind == PaneKind::dialog ? Screen::Form::dialog : Screen::Form::widePage);
        // Being laid into the chrome is the one move expected. A second would mean the screen had
        // built a form, dropped it and built another.
        EXPECT_EQ(moves.count, 1) << int(kind);
    }
}

// Leave, through a router shown by a RouterView.
struct LeaveFixture : ::testing::Test {
    ScreenRegistry screens;
    // Declared between screens, which it takes at construction, and window, whose view uses it.
    // Destruction runs backwards, so the view goes before the router and the router before the
    // screens.
    Router router{screens};
    std::unique_ptr<Window> window;
    RouterView *view = nullptr;

    void SetUp() override {
        addTitledScreens(screens);
        // Fixed at ready, so no redirect interferes with the routes the tests open.
        router.setStatusSource([] { return SessionStatus::ready; });
        view = new RouterView(router);
        window = std::make_unique<Window>(QSize(1200, 800), view);
        // Set on the window once it exists. Without animation time a closing or opening page
        // doesn't hold up the checks.
        presentations::setDurationScale(window->win.get(), 0);
    }
    // Null when the top route's widget isn't a Screen, so tests that depend on it assert it first.
    Screen *top() { return qobject_cast<Screen *>(view->screenOf(router.top()->id)); }
};

TEST_F(LeaveFixture, InAPaneCallsItsCloseOnly) {
    router.go("/home");
    router.push("/project/7");
    int closed = 0;
    auto *scope = new PaneScope(PaneKind::pane, [&] { ++closed; });
    auto *inner = new QLabel("detail");
    scope->setContent(inner);
    // Puts the pane inside the route's own screen. A leave that went on past the pane would find
    // that route and pop it, which is what the test rules out.
    scope->setParent(top());
    leave(inner);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(router.location(), "/project/7");

    // Without a close action the leave still stops at the pane: nothing is closed and the route
    // stays.
    auto *silent = new PaneScope(PaneKind::pane);
    auto *inner2 = new QLabel("detail");
    silent->setContent(inner2);
    silent->setParent(top());
    leave(inner2);
    EXPECT_EQ(router.location(), "/project/7");
}

TEST_F(LeaveFixture, PopsItsOwnRouteOrGoesHome) {
    router.go("/home");
    router.push("/task/5");
    Screen *task = top();
    ASSERT_TRUE(task);
    EXPECT_EQ(view->shownAs(router.top()->id), RouterView::Shown::slide);
    EXPECT_EQ(task->form(), Screen::Form::slide);
    // The click closes the page the button belongs to, so the button is held by a pointer that
    // notices its deletion.
    QPointer<QAbstractButton> close = task->closeButton();
    ASSERT_TRUE(close);
    close->click();
    EXPECT_EQ(router.location(), "/home");

    // go replaces the stack, so this page has nothing beneath it to return to and leaving it must
    // lead home instead.
    router.go("/profile"); // the first and only route
    Screen *profile = top();
    leave(profile);
    EXPECT_EQ(router.location(), "/home");
}

TEST_F(LeaveFixture, EscapeClosesASlideOverButNotADialog) {
    router.go("/home");
    QPointer<QWidget> home = view->screenOf(router.top()->id);
    ASSERT_TRUE(home);
    // Gives the keys a known place before the panel opens, so their return can be checked after it
    // closes.
    home->setFocus();
    router.push("/task/5");
    QApplication::processEvents();
    // The panel has the keys without a click into it first.
    QWidget *focused = window->win->focusWidget();
    ASSERT_TRUE(focused);
    // Either the layer itself or something inside it may hold the focus; both let it receive
    // Escape.
    EXPECT_TRUE(view->layerOf(router.top()->id)->isAncestorOf(focused) || focused == view->layerOf(router.top()->id));
    // Escape with Shift held must not count as the plain key.
    QTest::keyClick(focused, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(router.location(), "/task/5");
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(router.location(), "/home");
    EXPECT_EQ(window->win->focusWidget(), home.data()) << "the keys go back where they were";

    router.push("/buy?lines=a");
    ASSERT_EQ(view->shownAs(router.top()->id), RouterView::Shown::dialog);
    QApplication::processEvents();
    // The key goes straight to the dialog's layer, so the unchanged location shows that the layer
    // ignored it and not that the key missed.
    QTest::keyClick(view->layerOf(router.top()->id), Qt::Key_Escape);
    EXPECT_EQ(router.location(), "/buy?lines=a");
}

// A focused button of the panel that goes (its foot bar replaced after its
// action, or hidden) leaves the keys with the panel, so Escape still closes it.
TEST_F(LeaveFixture, AFocusedControlThatGoesLeavesTheKeysWithItsPanel) {
    QApplication::setActiveWindow(window->win.get());
    // Both ways a focused button can go: deleted when the footer is replaced, or hidden while it
    // still exists.
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "hidden");
        router.go("/home");
        QPointer<QWidget> home = view->screenOf(router.top()->id);
        home->setFocus();
        router.push("/task/5");
        Window::settle();
        PageLayer *layer = view->layerOf(router.top()->id);
        auto *pressed = new ZdButton("Mark step as done", [] {});
        top()->setFooter(new FootBar({pressed}));
        Window::settle();
        pressed->setFocus(Qt::MouseFocusReason);
        // Confirms the starting point. If the button had no focus, its going would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), pressed);
        if (deleted)
            top()->setFooter(new FootBar({new ZdButton("Open it again", [] {})}));
        else
            pressed->hide();
        Window::settle();
        QWidget *focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == layer || layer->isAncestorOf(focused)) << "the keys stay in the panel";
        // With no focus at all the key is sent to the window, so the test reports a failure
        // instead of using a null widget.
        QTest::keyClick(focused ? focused : window->win.get(), Qt::Key_Escape);
        EXPECT_EQ(router.location(), "/home");
    }
}

// Focus that leaves the panel on purpose stays where it went.
TEST_F(LeaveFixture, FocusMovedOutOfAPanelStaysWhereItWent) {
    QApplication::setActiveWindow(window->win.get());
    router.go("/home");
    QPointer<QWidget> home = view->screenOf(router.top()->id);
    router.push("/task/5");
    Window::settle();
    auto *button = new ZdButton("Hand in", [] {});
    top()->setFooter(new FootBar({button}));
    Window::settle();
    button->setFocus(Qt::MouseFocusReason);
    // A child of the window and not of the layer, so focusing it really leaves the panel.
    auto *outside = new QLineEdit(window->win.get());
    outside->show();
    // The button still exists and is visible here. That is the difference from a control that
    // goes, and the panel must not take the keys back.
    outside->setFocus(Qt::MouseFocusReason);
    Window::settle();
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

TEST_F(LeaveFixture, LeaveAfterTheRouteIsGoneDoesNothing) {
    router.go("/home");
    router.push("/task/5");
    QPointer<Screen> task = top();
    router.pop();
    router.push("/task/6");
    ASSERT_TRUE(task); // still playing its way out, or waiting to be deleted
    // The old screen's route is no longer on the stack. Leaving must not pop whatever is on top
    // now, which is /task/6.
    leave(task);
    EXPECT_EQ(router.location(), "/task/6");
}

TEST_F(LeaveFixture, RoutesFollowTheWideLine) {
    router.go("/home");
    router.push("/task/5");
    const quint64 id = router.top()->id;
    QWidget *screen = view->screenOf(id);
    // One pixel too narrow, so the route that was a slide-over becomes a full page in the phone
    // form.
    window->resize({899, 800});
    EXPECT_EQ(view->shownAs(id), RouterView::Shown::page);
    EXPECT_EQ(qobject_cast<Screen *>(screen)->form(), Screen::Form::phone);
    window->resize({900, 480});
    EXPECT_EQ(view->shownAs(id), RouterView::Shown::slide);
    // The same pointer means that what the user has typed or scrolled there isn't lost when the
    // layer around it changes.
    EXPECT_EQ(view->screenOf(id), screen); // the same screen, re-hosted
    EXPECT_EQ(qobject_cast<Screen *>(screen)->form(), Screen::Form::slide);
    // One pixel too low has the same effect as one too narrow.
    window->resize({900, 479});
    EXPECT_EQ(view->shownAs(id), RouterView::Shown::page);

    window->resize({1200, 800});
    router.push("/buy?lines=a");
    EXPECT_EQ(view->shownAs(router.top()->id), RouterView::Shown::dialog);
    auto *dialog = qobject_cast<DialogPage *>(view->layerOf(router.top()->id));
    ASSERT_TRUE(dialog);
    // The width comes from the route table, where /buy has 760.
    EXPECT_EQ(dialog->maxWidth(), 760);
}

TEST_F(LeaveFixture, MenuOnAFirstPageOutsideTheShellOnly) {
    // Narrow enough for the phone form, in which the menu and back buttons are looked for.
    window->resize({600, 800});
    router.go("/profile");
    ASSERT_TRUE(top()->menuButton());
    // With a page beneath it, the new top offers the way back in place of the menu.
    router.push("/people");
    EXPECT_FALSE(top()->menuButton());
    EXPECT_TRUE(top()->backButton());
    router.go("/home"); // the branch root is inside the shell
    // Inside the shell the screen belongs to a branch page, so it is searched for there and not
    // through top().
    auto *home = view->shell()->branchPage(0)->findChild<Screen *>();
    ASSERT_TRUE(home);
    EXPECT_FALSE(home->menuButton());
    EXPECT_FALSE(home->backButton());
}

TEST_F(LeaveFixture, BranchesKeepTheirScreens) {
    router.go("/home");
    QWidget *home = view->shell()->branchPage(0);
    // Branch 2 is /buying; its page is built when the route is first opened and not together with
    // the shell.
    EXPECT_FALSE(view->shell()->branchPage(2)); // not built before its first visit
    router.go("/buying");
    EXPECT_TRUE(view->shell()->branchPage(2)->isVisible());
    // Leaving a branch hides its page and doesn't delete it, so the same widget can return below
    // with its state.
    EXPECT_FALSE(home->isVisible());
    router.go("/home");
    EXPECT_EQ(view->shell()->branchPage(0), home);
    EXPECT_TRUE(home->isVisible());
}

} // namespace

// Each window's screens take the chrome of their own router: two windows side
// by side never share a search icon or a wide frame.
TEST(ScreenChrome, EachWindowBuildsWithItsOwnRouters) {
    struct Side {
        ScreenRegistry screens;
        Router router{screens};
        RouterView *view = nullptr;
        // Declared last, so it is destroyed first and takes the view with it while the router
        // still exists.
        std::unique_ptr<Window> window;
    };
    // Works on the side in place, since the router and the view refer to its members and it must
    // not be copied or moved. The chrome is set before the view and the first route, so the first
    // screen built already finds it.
    auto build = [](Side &side, const QString &name, QSize size) {
        for (const RouteDef &def : routes::table()) {
            side.screens.add(def.screen, [](const RouteMatch &m) {
                ScreenParams p;
                p.title = m.def->screen;
                p.search = true;
                p.children = {new QLabel(m.location)};
                return new Screen(p);
            });
        }
        // The name is copied into the lambda, which is called after build's argument may be gone.
        // As an object name it marks what this side made.
        side.screens.chrome().searchIcon = [name](QWidget *parent) {
            auto *icon = new QLabel(name, parent);
            icon->setObjectName(name);
            return icon;
        };
        side.screens.chrome().wideFrame = [name](const WideFrameParts &parts, QWidget *parent) {
            auto *frame = new QWidget(parent);
            frame->setObjectName(name);
            auto *lay = new QVBoxLayout(frame);
            // The frame has to lay in the body it is given, or the screen's content would have no
            // place in the window.
            lay->addWidget(parts.body);
            return frame;
        };
        side.router.setStatusSource([] { return SessionStatus::ready; });
        side.view = new RouterView(side.router);
        side.window = std::make_unique<Window>(size, side.view);
        presentations::setDurationScale(side.window->win.get(), 0);
        side.router.go("/home");
        side.router.push("/project/7");
        Window::settle();
    };
    // Both are alive at the same time, so a chrome shared between routers would show up as the
    // other's name.
    Side a, b;
    build(a, "chromeA", {600, 800});
    build(b, "chromeB", {1280, 800});
    auto top = [](Side &s) { return qobject_cast<Screen *>(s.view->screenOf(s.router.top()->id)); };
    ASSERT_TRUE(top(a) && top(b));
    EXPECT_EQ(top(a)->form(), Screen::Form::phone);
    // In the phone form this is side A's search icon. Side B is wide, so there the name may come
    // from its frame or its icon.
    EXPECT_TRUE(top(a)->findChild<QLabel *>("chromeA"));
    EXPECT_FALSE(top(a)->findChild<QWidget *>("chromeB"));
    EXPECT_EQ(top(b)->form(), Screen::Form::widePage);
    EXPECT_TRUE(top(b)->findChild<QWidget *>("chromeB"));
    EXPECT_FALSE(top(b)->findChild<QWidget *>("chromeA"));

    // A screen under no router view keeps the plain chrome.
    ScreenParams p;
    p.title = "Alone";
    p.search = true;
    p.children = {new QLabel("alone")};
    auto *alone = new Screen(p);
    // The screen goes into a plain window while both routers still exist, so it could pick up a
    // chrome only if one were shared by all.
    Window w({600, 800}, alone);
    EXPECT_FALSE(alone->findChild<QWidget *>("chromeA"));
    EXPECT_FALSE(alone->findChild<QWidget *>("chromeB"));
}
