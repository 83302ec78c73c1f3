// The split-view protocol: which paths the detail pane takes, what is pushed
// as a route instead, and how the rows follow the open item.
#include "sample_split.h"
#include "../screen/sample_screen.h"
#include "test_support.h"
#include "ui/kit/card.h"
#include "ui/kit/layout.h"
#include "ui/scaffold/fonts.h"
#include "ui/lists/pane_choice.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/presentations.h"
#include "ui/router/router_view.h"
#include "print_qstring.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fonts, the plain-text guard and the light theme for every test of the binary.
class KitEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        loadFonts();
        installPlainTextGuard();
        applyZdTheme(false);
    }
};
// The initialiser runs before main, which registers the environment ahead of the first test.
// GoogleTest owns the object and deletes it.
const auto *const kitEnvironment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

// Each script runs in order: "=a,b" is the list as it stands now (in its order),
// "choose x" a row the user picked, "close" the pane closed, "view" another view
// or filter chosen, "done" the user's own success in the pane.
TEST(PaneChoice, ThePaneMovesOnlyByTheUsersChoiceOrRightAfterTheirSuccess) {
    // Both shown and gone are compared after the last step only, so a script ends at the moment it
    // is about.
    struct Case {
        const char *name;
        QStringList script;
        const char *shown;
        bool gone;
    };
    // The lists "=a,b" then "=b" show the difference a success makes. Alone they leave a shown and
    // gone, since a live change must not move the pane. With "done" between them the pane moves on
    // to b. With "done" and another "=a,b" the success is used up by that list, and a later loss
    // of a counts as a live change again.
    const Case cases[] = {
        {"the first listed shows at first", {"=a,b"}, "a", false},
        {"a chosen row shows", {"=a,b", "choose b", "=a,b"}, "b", false},
        {"a record that leaves by a live change stays", {"=a,b,c", "choose b", "=a,b,c", "=a,c"}, "b", true},
        {"and stays through later lists", {"=a,b", "=a", "=c,a"}, "a", false},
        {"the first one leaving stays too", {"=a,b", "=b"}, "a", true},
        {"until the user chooses another", {"=a,b", "=b", "choose b", "=b"}, "b", false},
        {"a success moves on once the record left", {"=a,b", "done", "=b"}, "b", false},
        {"also when it left before the answer", {"=a,b", "=b", "done", "=b"}, "b", false},
        {"a success whose record stays moves nothing later", {"=a,b", "done", "=a,b", "=b"}, "a", true},
        {"a closed pane shows the first again", {"=a,b", "choose b", "=a,b", "close", "=a,b"}, "a", false},
        {"another view keeps the chosen row while listed", {"=a,b", "choose b", "=a,b", "view", "=c,b"}, "b", false},
        {"another view without it shows its first", {"=a,b", "choose b", "=a,b", "view", "=c,d"}, "c", false},
        {"a gone record gives way to another view", {"=a,b", "=b", "view", "=c"}, "c", false},
        {"a record opened before the list has it is not gone", {"=a", "choose n", "=a"}, "n", false},
        {"once listed it can leave", {"=a", "choose n", "=a", "=n,a", "=a"}, "n", true},
        {"an empty list shows nothing, then its first", {"=", "=a"}, "a", false},
    };
    for (const Case &c : cases) {
        PaneChoice choice;
        for (const QString &step : c.script) {
            // Skipping empty parts turns a bare "=" into an empty list; otherwise it would hold
            // one empty id.
            if (step.startsWith('='))
                choice.follow(step.mid(1).split(',', Qt::SkipEmptyParts));
            else if (step.startsWith("choose "))
                choice.choose(step.mid(7));
            else if (step == "close")
                choice.close();
            else if (step == "view")
                choice.followList();
            else if (step == "done")
                choice.succeeded();
        }
        EXPECT_EQ(choice.shown(), c.shown) << c.name;
        EXPECT_EQ(choice.gone(), c.gone) << c.name;
    }
}

TEST(IdIn, TakesOnlyAnIdThatLeavesThePathAsItIs) {
    struct Case {
        const char *location;
        const char *prefix;
        const char *id; // null: none
    };
    // The rest after the prefix must be one plain segment. Escaped separators are refused like
    // plain ones, since %2F stands for a slash and %3F for a question mark. The prefix ends in a
    // slash, so "/tasks" does not match "/task/", and "new" is kept for the screen that makes an
    // item.
    const Case cases[] = {
        {"/task/42", "/task/", "42"},
        {"/stats/person/3", "/stats/person/", "3"},
        {"/quotation/q-7_b", "/quotation/", "q-7_b"},
        {"/task/new", "/task/", nullptr},
        {"/quotation/new", "/quotation/", nullptr},
        {"/task/42/files", "/task/", nullptr},
        {"/task/42?x=1", "/task/", nullptr},
        {"/task/42#top", "/task/", nullptr},
        {"/task/", "/task/", nullptr},
        {"/task/..", "/task/", nullptr},
        {"/task/.", "/task/", nullptr},
        {"/task/..%2Fhome", "/task/", nullptr},
        {"/task/a%3Fb", "/task/", nullptr},
        {"/task/a\\b", "/task/", nullptr},
        {"/tasks", "/task/", nullptr},
        {"/purchase/8", "/task/", nullptr},
    };
    for (const Case &c : cases) {
        const auto got = idIn(QString::fromUtf8(c.location), QString::fromUtf8(c.prefix));
        if (c.id) {
            ASSERT_TRUE(got.has_value()) << c.location;
            EXPECT_EQ(*got, QString::fromUtf8(c.id)) << c.location;
        } else {
            // The streamed text is evaluated only when the check fails, and then got holds a value
            // to read.
            EXPECT_FALSE(got.has_value()) << c.location << " gave " << got->toStdString();
        }
    }
}

// A router shown by a RouterView, whose quotations route is the sample list.
struct SplitFixture : ::testing::Test {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window and its view go before the router, and the router before the registry it was built
    // on.
    ScreenRegistry screens;
    Router router{screens};
    std::unique_ptr<QWidget> window;
    // Owned by the window, through its layout.
    RouterView *view = nullptr;

    void SetUp() override {
        addTitledScreens(screens);
        screens.add("QuotationsScreen", [](const RouteMatch &) { return new SampleSplit(sampleItems()); });
        router.setStatusSource([] { return SessionStatus::ready; });
        window = std::make_unique<QWidget>();
        // With no duration, a push or pop has no animation for the tests to wait out.
        presentations::setDurationScale(window.get(), 0);
        auto *lay = new QVBoxLayout(window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        view = new RouterView(router);
        lay->addWidget(view);
        window->resize(1280, 800);
        window->show();
        router.go("/quotations");
        settle();
    }

    // Searches the whole stack because a pushed route can lie above the list. Gives null when no
    // entry is a SampleSplit; row(), selected() and detail() use the result unchecked, so they
    // need the list to be on the stack.
    SampleSplit *sample() const {
        for (const RouteEntry &e : router.stack())
            if (auto *s = dynamic_cast<SampleSplit *>(view->screenOf(e.id))) return s;
        return nullptr;
    }
    // The table row of sample item i (row 0 is the group heading).
    QWidget *row(int i) const { return sample()->table->rowWidget(i + 1); }
    // The row is looked up on every call, since each path change replaces the row widgets. The
    // cast is unchecked, so i has to be the index of a sample item.
    bool selected(int i) const { return static_cast<ZdTappable *>(row(i))->selectedState(); }
    // Clicks near the left edge at mid-height, then settles, so that the rebuilt rows and the new
    // detail are in place when it returns.
    void tap(QWidget *w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(20, w->height() / 2));
        settle();
    }
    // Null while the pane shows NothingOpen, which tests use to tell an open item from an empty
    // pane.
    Detail *detail() const { return qobject_cast<Detail *>(sample()->split->detail()); }
};

TEST_F(SplitFixture, ARowOfItsKindOpensBesideTheListAndTheRouteStays) {
    SampleSplit *s = sample();
    ASSERT_TRUE(s);
    EXPECT_TRUE(qobject_cast<NothingOpen *>(s->split->detail()));

    tap(row(0));
    ASSERT_TRUE(detail());
    EXPECT_EQ(detail()->key(), "1");
    EXPECT_EQ(detail()->kind(), PaneKind::pane);
    auto *screen = qobject_cast<Screen *>(detail()->screen());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->form(), Screen::Form::pane);
    // The Opener took the path, so the router was not asked: its location and its single stack
    // entry are unchanged.
    EXPECT_EQ(router.location(), "/quotations");
    EXPECT_EQ(router.stack().size(), 1u);
    EXPECT_TRUE(selected(0));
    EXPECT_FALSE(selected(1));

    // Another row: a fresh screen for it, and the highlight moves at once.
    tap(row(1));
    EXPECT_EQ(detail()->key(), "2");
    // One screen for each of the two items opened; rebuilding the rows makes no further detail.
    EXPECT_EQ(s->built, 2);
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(1));
    EXPECT_EQ(s->opener->path(), std::optional<QString>("/quotation/2"));
    EXPECT_EQ(router.stack().size(), 1u);
}

TEST_F(SplitFixture, PathsItDoesNotTakeArePushedAsRoutes) {
    SampleSplit *s = sample();
    tap(row(0));
    ASSERT_EQ(detail()->key(), "1");

    // A new item, even beside an open one.
    tap(s->findChild<QWidget *>("create"));
    // The button sits inside the Opener, but idIn refuses "new", so the path goes to the router
    // while item 1 stays open in the pane.
    EXPECT_EQ(router.location(), "/quotation/new");
    EXPECT_EQ(s->split->detailKey(), "1");
    router.pop();

    // Another kind of item.
    tap(row(3));
    // Item 3 has the id "p4", whose path lacks the quotation prefix.
    EXPECT_EQ(router.location(), "/project/4");
    router.pop();
    settle();

    // From inside the pane nothing takes the path: it becomes a route too.
    auto *next = s->split->detail()->findChild<QWidget *>("next");
    ASSERT_TRUE(next);
    tap(next);
    EXPECT_EQ(router.location(), "/quotation/2");
    EXPECT_EQ(s->split->detailKey(), "1");
}

TEST_F(SplitFixture, LeavingThePaneEmptiesItAndKeepsTheRoute) {
    SampleSplit *s = sample();
    tap(row(2));
    ASSERT_TRUE(detail());
    // Turns null when the widget is destroyed, which shows below that the old detail is deleted
    // and not just hidden.
    QPointer<QWidget> old = detail();
    // Called on the inner screen, this reaches the Detail around it, whose callback clears the
    // open id. The Opener's path, the highlight and the pane all follow from that one call.
    leave(detail()->screen());
    settle();
    EXPECT_TRUE(qobject_cast<NothingOpen *>(s->split->detail()));
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(s->opener->path().has_value());
    EXPECT_FALSE(selected(2));
    EXPECT_EQ(router.location(), "/quotations");
    EXPECT_EQ(router.stack().size(), 1u);
}

TEST_F(SplitFixture, WithoutAnOpenerThePathIsPushed) {
    SampleSplit *s = sample();
    // A widget of the page outside the list side.
    openPath(s->split, "/task/5");
    EXPECT_EQ(router.location(), "/task/5");
    EXPECT_EQ(router.stack().size(), 2u);
    // False although the router is at this very path: the answer comes from an Opener, not from
    // the route.
    EXPECT_FALSE(isOpenHere(s->split, "/task/5"));
}

TEST(OpenWatch, RowsFollowTheOpenPathAndTheirOpener) {
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    QStringList taken;
    auto *opener = new Opener([&](const QString &p) {
        taken << p;
        return true;
    });
    lay->addWidget(opener);
    auto *list = new QWidget;
    auto *listLay = new QVBoxLayout(list);
    opener->setContent(list);

    // Built before they are placed, as list rows are.
    std::array<bool, 2> open{};
    std::array<int, 2> calls{};
    std::array<QWidget *, 2> rows{};
    for (int i = 0; i < 2; ++i) {
        rows[i] = new QWidget;
        // The row has no parent yet, so no Opener can be found at this point; the watch has to
        // connect once the row is placed. The index is captured by value because the loop variable
        // is gone when the callback runs.
        watchOpenHere(rows[i], QString("/task/%1").arg(i), [&, i](bool on) {
            open[i] = on;
            ++calls[i];
        });
    }
    for (QWidget *r : rows) listLay->addWidget(r);
    window.show();
    settle();

    // Created after the rows have settled, so it counts just the changes made below.
    QSignalSpy spy(opener, &Opener::pathChanged);
    opener->setPath(QString("/task/0"));
    EXPECT_TRUE(open[0]);
    EXPECT_FALSE(open[1]);
    opener->setPath(QString("/task/1"));
    EXPECT_FALSE(open[0]);
    EXPECT_TRUE(open[1]);
    opener->setPath(QString("/task/1")); // the same path notifies nobody
    // Replacing the open function leaves the path as it is, so this emits no pathChanged either.
    opener->setOpen([](const QString &) { return false; });
    // One for task 0 and one for task 1; the repeated path and the new function add nothing.
    EXPECT_EQ(spy.count(), 2);
    // A watcher hears its first state and then only changes of its own state. Row 1 stays closed
    // when task 0 opens, so that step does not call it.
    EXPECT_EQ(calls[1], 2); // false at first, then true
    opener->setPath(std::nullopt);
    EXPECT_FALSE(open[1]);

    openPath(rows[0], "/task/0"); // the new open function answers false, and there is no navigator
    // An entry here would mean that the replaced function was still in use, or that setPath asks
    // the open function, which it does not.
    EXPECT_TRUE(taken.isEmpty());
}

TEST(SplitViewLayout, ListLineAndDetailAtItsWidth) {
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *list = new QWidget;
    auto *nothing = new NothingOpen("Nothing is open.", "inbox");
    auto *split = new SplitView(list, nothing, 360);
    lay->addWidget(split);
    window.resize(1000, 700);
    window.show();
    settle();
    // The detail keeps its 360, the line takes one pixel at x 639, and the list gets the rest:
    // 1000 - 360 - 1 = 639.
    EXPECT_EQ(list->geometry(), QRect(0, 0, 639, 700));
    EXPECT_EQ(nothing->geometry(), QRect(640, 0, 360, 700));
    const QRect note = nothing->note()->geometry();
    EXPECT_EQ(note.width(), NothingOpen::noteWidth);
    // QRect::center() rounds down, to 179 for a width of 360, so the expected value is computed
    // the same way. The vertical check allows one pixel for such rounding.
    EXPECT_EQ(note.center().x(), QRect(0, 0, 360, 700).center().x());
    EXPECT_NEAR(note.center().y(), 350, 1);
}

// A list that keeps its width: the detail, on a card of its own, takes the
// rest without a line, and the card's Detail still names what is open.
TEST(SplitViewLayout, AListThatKeepsItsWidthLeavesTheRestToTheDetail) {
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *list = new QWidget;
    // With Keeps::list the 560 is the list's width; in the test above the number was the detail's.
    auto *split = new SplitView(list, new NothingOpen("Nothing is open.", "inbox"), 560, SplitView::Keeps::list);
    lay->addWidget(split);
    window.resize(1000, 700);
    window.show();
    settle();
    // NothingOpen has no key, so the split reports an empty one.
    EXPECT_EQ(split->detailKey(), "");
    // The Detail is now a child of the pane's widget, not that widget itself, and detailKey() must
    // still find it. Empty margins let it fill the card.
    auto *card = new ZdCard(new Detail("7", new QWidget), QMargins());
    split->setDetail(card);
    settle();
    EXPECT_EQ(list->geometry(), QRect(0, 0, 560, 700));
    // Only gap::hair separates the two, and the card's width is what remains of the 1000.
    EXPECT_EQ(card->geometry(), QRect(560 + gap::hair, 0, 1000 - 560 - gap::hair, 700));
    EXPECT_EQ(split->detailWidth(), card->width());
    EXPECT_EQ(split->detailKey(), "7");
    window.resize(1300, 700);
    settle();
    EXPECT_EQ(list->width(), 560);
    // The extra 300 all go to the card. QRect::right() is x + width - 1, so 1299 is the last pixel
    // of a 1300 wide window.
    EXPECT_EQ(card->geometry().right(), 1299);
}

} // namespace
