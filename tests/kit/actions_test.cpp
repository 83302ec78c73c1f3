#include "core/api_error.h"
#include "kit_fixture.h"
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/kit/press_grace.h"
#include "ui/kit/view_state.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QTimer>
#include <QCoroTimer>

namespace {

// A window with a host for snack bars.
struct Screen {
    QWidget window;
    Screen() {
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(800, 600);
        window.show();
    }
    QString snack() const {
        SnackBar *s = SnackBar::current(&window);
        return s ? s->text() : QString();
    }
};

QCoro::Task<void> later(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// A stand-in for a reader: a version and a changed() signal.
struct VersionedSource : ObservableBase {
    quint64 v = 1;
    quint64 version() const { return v; }
    void bump() {
        ++v;
        emit changed();
    }
};

// A view that notes when it is painted.
class NotedView : public QWidget {
public:
    explicit NotedView(QStringList &notes) : notes_(notes) { setMinimumSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override { notes_ << QStringLiteral("paint"); }

private:
    QStringList &notes_;
};

} // namespace

using Actions = KitTest;

TEST_F(Actions, AttemptReportsSuccessAndApiErrors) {
    Screen s;
    EXPECT_TRUE(testing_support::await(attempt(
        &s.window, [] { return later(1); }, QString("Saved"))));
    EXPECT_EQ(s.snack(), "Saved");

    auto fails = []() -> QCoro::Task<void> {
        co_await later(1);
        throw ApiError(409, "This task was changed by someone else.");
    };
    EXPECT_FALSE(testing_support::await(attempt(&s.window, fails, QString("Saved"))));
    EXPECT_EQ(s.snack(), "This task was changed by someone else.");
    // The new snack bar replaced the old one at once.
    EXPECT_EQ(OverlayHost::existing(&s.window)->layers(OverlayHost::Snacks).size(), 1);
}

TEST_F(Actions, AttemptKeepsOtherErrorsFromTheEventLoop) {
    Screen s;
    auto broken = []() -> QCoro::Task<void> {
        co_await later(1);
        throw std::runtime_error("bug");
    };
    EXPECT_FALSE(testing_support::await(attempt(&s.window, broken, QString("Saved"))));
    EXPECT_EQ(s.snack(), "");
    // The client still runs: the loop keeps serving.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(testing_support::waitUntil([&] { return ran; }));
}

TEST_F(Actions, AttemptOnAClosedScreenShowsNothingAndStillSucceeds) {
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    auto task = attempt(
        window, [] { return later(20); }, QString("Saved"));
    delete window;
    EXPECT_TRUE(testing_support::await(std::move(task)));
    toast(nullptr, "x"); // nothing happens without a context
}

// How long a snack bar stays is its window's: another window's setting changes nothing.
TEST_F(KitTest, ASnackBarStaysAsLongAsItsWindowSays) {
    Screen quick, other;
    SnackBar::setDuration(&quick.window, std::chrono::milliseconds(50));
    toast(&quick.window, "Saved");
    toast(&other.window, "Sent");
    EXPECT_EQ(quick.snack(), "Saved");
    EXPECT_TRUE(testing_support::waitUntil([&] { return quick.snack().isEmpty(); }));
    EXPECT_EQ(other.snack(), "Sent");
    EXPECT_EQ(SnackBar::duration(&other.window), std::chrono::milliseconds(4000));
}

// A floor is marked where it is made, before it stands in a window: the snack
// bar of that window stands above it, follows it as it grows, and a floor of
// another window moves nothing.
TEST_F(KitTest, SnackBarsStandAboveTheFloorsOfTheirOwnWindow) {
    auto floorIn = [](Window &w, int height) {
        auto *floor = new QWidget;
        floor->setFixedHeight(height);
        markSnackFloor(floor);
        w.window.layout()->setContentsMargins(0, 0, 0, 0);
        w.window.layout()->addWidget(new QWidget);
        return w.host(floor);
    };
    Window a({400, 600}), b({400, 600});
    QWidget *floor = floorIn(a, 60);
    floorIn(b, 400);
    toast(&a.window, "Saved");
    auto snackBottom = [&] {
        const SnackBar *s = SnackBar::current(&a.window);
        return s ? s->mapTo(&a.window, QPoint(0, s->height())).y() : -1;
    };
    ASSERT_TRUE(testing_support::waitUntil([&] { return snackBottom() > 0; }));
    EXPECT_LE(snackBottom(), floor->mapTo(&a.window, QPoint()).y());
    EXPECT_GT(snackBottom(), 600 - 400) << "the other window's floor lifted it";

    floor->setFixedHeight(200);
    ASSERT_TRUE(testing_support::waitUntil([&] { return floor->height() == 200; }));
    EXPECT_TRUE(testing_support::waitUntil([&] { return snackBottom() <= floor->mapTo(&a.window, QPoint()).y(); }));
}

// A client torn down while an action waits ends the call without an answer;
// by then the window and the readers a settle would read are gone.
TEST_F(Actions, AttemptWhoseWindowWentReadsNothingAgain) {
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->show();
    bool readAgain = false;
    auto lost = []() -> QCoro::Task<void> {
        co_await later(20);
        throw ApiError(0, ApiError::noAnswerMessage());
    };
    auto settle = [&readAgain]() -> QCoro::Task<bool> {
        readAgain = true;
        co_return true;
    };
    auto task = attempt(window, lost, QString("Saved"), settle);
    delete window;
    EXPECT_FALSE(testing_support::await(std::move(task)));
    EXPECT_FALSE(readAgain);
}

TEST_F(Actions, ActionButtonRunsOneActionAtATime) {
    Screen s;
    int runs = 0;
    auto *button = new ActionButton(
        "Approve",
        [&]() -> QCoro::Task<void> {
            ++runs;
            co_await later(30);
        },
        Btn::primary, {}, QString("Approved"), &s.window);
    button->click();
    button->click();
    EXPECT_TRUE(button->busy());
    EXPECT_FALSE(button->tappable());
    EXPECT_TRUE(testing_support::waitUntil([&] { return !button->busy(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(s.snack(), "Approved");
    button->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !button->busy(); }));
    EXPECT_EQ(runs, 2);
}

TEST_F(Actions, ActionButtonClearsBusyAfterAFailureAndItsConfirmationOutlivesIt) {
    Screen s;
    auto *button = new ActionButton(
        "Go",
        []() -> QCoro::Task<void> {
            co_await later(5);
            throw std::logic_error("bug");
        },
        Btn::primary, {}, std::nullopt, &s.window);
    button->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !button->busy(); }));

    bool finished = false;
    QPointer<ActionButton> gone = new ActionButton(
        "Go",
        [&]() -> QCoro::Task<void> {
            co_await later(20);
            finished = true;
        },
        Btn::primary, {}, QString("Done"), &s.window);
    gone->click();
    delete gone;
    EXPECT_TRUE(testing_support::waitUntil([&] { return finished; })); // the action still ran to its end
    // Its confirmation belongs to the window, not to the button.
    EXPECT_TRUE(testing_support::waitUntil([&] { return s.snack() == "Done"; }));
}

// Within the window's grace a press is dropped on a button that has just run
// its action, and on one that has just appeared in a detail pane; elsewhere,
// and in a window without a grace, every press counts.
TEST_F(Actions, ActionButtonDropsPressesWithinTheGrace) {
    Screen s;
    auto *pane = new QWidget(&s.window);
    press_grace::markArrivalArea(pane);
    pane->show();
    int paneRuns = 0, plainRuns = 0;
    auto *inPane = new ActionButton(
        "Approve",
        [&]() -> QCoro::Task<void> {
            ++paneRuns;
            co_return;
        },
        Btn::primary, {}, std::nullopt, pane);
    auto *plain = new ActionButton(
        "Pay",
        [&]() -> QCoro::Task<void> {
            ++plainRuns;
            co_return;
        },
        Btn::primary, {}, std::nullopt, &s.window);
    inPane->show();
    plain->show();

    // No grace set: nothing is dropped.
    EXPECT_FALSE(inPane->inGrace());
    inPane->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return paneRuns == 1 && !inPane->busy(); }));

    press_grace::setGrace(&s.window, std::chrono::hours(1));
    // Just shown in the pane, and just run: dropped. A button outside the pane
    // that has not run yet takes the press.
    EXPECT_TRUE(inPane->inGrace());
    inPane->click();
    EXPECT_FALSE(inPane->busy());
    EXPECT_FALSE(plain->inGrace());
    plain->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return plainRuns == 1 && !plain->busy(); }));
    // Its own success starts the grace: the same press again is dropped.
    EXPECT_TRUE(plain->inGrace());
    plain->click();
    EXPECT_FALSE(plain->busy());
    // A failed run leaves the next press to the user.
    auto *failing = new ActionButton(
        "Retry",
        []() -> QCoro::Task<void> {
            throw ApiError(500, "down");
            co_return;
        },
        Btn::primary, {}, std::nullopt, &s.window);
    failing->show();
    failing->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !failing->busy(); }));
    EXPECT_FALSE(failing->inGrace());

    // Once the grace is over, each counts again.
    press_grace::setGrace(&s.window, std::chrono::milliseconds(0));
    inPane->click();
    plain->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return paneRuns == 2 && plainRuns == 2; }));
}

// A view built again with a record inserted above gives the user's typed text
// and focus back to the row of the record they belong to, also when that row
// moved into another group; positions alone would hand them to another record.
TEST_F(Actions, TypedTextAndFocusFollowTheirRecord) {
    Screen s;
    struct Line {
        QString id, group;
    };
    QList<Line> lines{{"a", "g1"}, {"b", "g1"}};
    quint64 version = 1;
    auto build = [&]() -> QWidget * {
        auto *view = new QWidget;
        auto *col = new QVBoxLayout(view);
        QMap<QString, QVBoxLayout *> groups;
        for (const Line &l : lines) {
            if (!groups.contains(l.group)) {
                auto *g = new QWidget(view);
                groups[l.group] = new QVBoxLayout(g);
                col->addWidget(g);
            }
            auto *field = new QLineEdit;
            field->setObjectName("note");
            auto *row = new ZdRow("line " + l.id, RowOptions{.trailing = field, .record = "line:" + l.id});
            groups[l.group]->addWidget(row);
        }
        return view;
    };
    Loaded loaded([&] { return LoadedState{.hasData = true, .error = {}, .running = false, .dataVersion = version}; },
                  build);
    loaded.setParent(&s.window);
    loaded.show();
    const auto fieldOf = [&](const QString &id) -> QLineEdit * {
        for (ZdRow *row : loaded.findChildren<ZdRow *>())
            if (ViewState::recordOf(row) == "line:" + id && row->isVisibleTo(&s.window)) // the old view goes later
                return row->findChild<QLineEdit *>("note");
        return nullptr;
    };
    QLineEdit *b = fieldOf("b");
    ASSERT_TRUE(b);
    QApplication::setActiveWindow(&s.window);
    b->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), b);
    QTest::keyClicks(b, "two boxes");

    lines = {{"x", "g1"}, {"a", "g1"}, {"b", "g1"}};
    ++version;
    loaded.refresh();
    ASSERT_TRUE(fieldOf("x") && fieldOf("a") && fieldOf("b"));
    EXPECT_EQ(fieldOf("x")->text(), "");
    EXPECT_EQ(fieldOf("a")->text(), "");
    EXPECT_EQ(fieldOf("b")->text(), "two boxes");
    EXPECT_EQ(QApplication::focusWidget(), fieldOf("b"));

    lines = {{"b", "g0"}, {"a", "g1"}};
    ++version;
    loaded.refresh();
    EXPECT_EQ(fieldOf("a")->text(), "");
    EXPECT_EQ(fieldOf("b")->text(), "two boxes");
    EXPECT_EQ(QApplication::focusWidget(), fieldOf("b"));

    // A record that is gone takes its text with it.
    lines = {{"a", "g1"}};
    ++version;
    loaded.refresh();
    EXPECT_EQ(fieldOf("a")->text(), "");
}

// A secondary source is known by its identity and version: swapping it for
// another one at the same version shows again, which adding versions by hand
// could not tell apart.
TEST_F(Actions, LoadedShowsAgainWhenASourceIsSwappedOrChanges) {
    int builds = 0;
    auto first = std::make_shared<VersionedSource>(), second = std::make_shared<VersionedSource>();
    Observable<QString> name(QStringLiteral("Asha"));
    Loaded loaded(
        [] { return LoadedState{.hasData = true, .error = {}, .running = false, .dataVersion = 1}; },
        [&]() -> QWidget * {
            ++builds;
            return new QWidget;
        },
        {},
        {LoadedSource::reader(QStringLiteral("project"), first), LoadedSource::value(QStringLiteral("name"), name)});
    // While data shows, changes are looked at after the paint that is due.
    const auto settled = [&] {
        QCoreApplication::sendPostedEvents(&loaded);
        return builds;
    };
    ASSERT_EQ(builds, 1);
    loaded.refresh();
    EXPECT_EQ(builds, 1); // nothing changed

    loaded.watchReader(QStringLiteral("project"), second); // same version, another reader
    EXPECT_EQ(settled(), 2);
    loaded.watchReader(QStringLiteral("project"), second); // the same one again: nothing to show
    EXPECT_EQ(settled(), 2);
    first->bump(); // let go of: its news is not shown
    EXPECT_EQ(settled(), 2);
    second->bump();
    EXPECT_EQ(settled(), 3);

    name.set(QStringLiteral("Ravi"));
    EXPECT_EQ(settled(), 4);
    name.set(QStringLiteral("Ravi")); // not a change
    EXPECT_EQ(settled(), 4);

    // A name given no reader lets go; the view shows what is left.
    loaded.watchReader(QStringLiteral("project"), std::shared_ptr<VersionedSource>());
    EXPECT_EQ(settled(), 5);
    second->bump();
    EXPECT_EQ(settled(), 5);
}

// Answers come one after another: while data shows, those that came before the
// next paint build it once, after the view built already is painted. The first
// data, new data of the record itself and data that is gone show at once.
TEST_F(Actions, LoadedBuildsOnceAfterThePaint) {
    LoadedState state;
    QStringList notes;
    VersionedSource own;
    auto a = std::make_shared<VersionedSource>(), b = std::make_shared<VersionedSource>(),
         c = std::make_shared<VersionedSource>();
    QWidget window;
    window.resize(300, 200);
    auto *layout = new QVBoxLayout(&window);
    auto *loaded =
        new Loaded([&] { return state; },
                   [&]() -> QWidget * {
                       notes << QStringLiteral("build");
                       return new NotedView(notes);
                   },
                   {}, {LoadedSource::reader(QStringLiteral("a"), a), LoadedSource::reader(QStringLiteral("b"), b)});
    loaded->follow(&own, &ObservableBase::changed);
    layout->addWidget(loaded);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    state = LoadedState{.hasData = true, .error = {}, .running = false, .dataVersion = 1};
    own.bump();
    EXPECT_EQ(notes, QStringList{"build"});
    a->bump();
    b->bump();
    loaded->watchReader(QStringLiteral("b"), c); // a source swapped for another waits too
    own.bump(); // no new data: only the sources changed
    EXPECT_EQ(notes, QStringList{"build"});
    ASSERT_TRUE(testing_support::waitUntil([&] { return notes.count("build") == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(notes.mid(0, 3), (QStringList{"build", "paint", "build"}));
    EXPECT_EQ(notes.count("build"), 2);

    // New data of its own record shows at once: nobody acts on what it was.
    state.dataVersion = 2;
    own.bump();
    EXPECT_EQ(notes.count("build"), 3);

    state.hasData = false;
    own.bump();
    EXPECT_EQ(loaded->showing(), Loaded::Showing::spinner);
}

TEST_F(Actions, LoadedShowsDataErrorOrSpinner) {
    LoadedState state;
    int builds = 0, retries = 0;
    auto build = [&]() -> QWidget * {
        ++builds;
        return new ZdText("data");
    };
    Loaded withRetry([&] { return state; }, build, [&] { ++retries; });
    Loaded withoutRetry([&] { return state; }, build);

    // First load: spinner.
    state.running = true;
    withRetry.refresh();
    EXPECT_EQ(withRetry.showing(), Loaded::Showing::spinner);

    // First load failed with no answer: the error, "Try again" only with a retry.
    state = {
        .hasData = false, .error = std::make_exception_ptr(ApiError(0, ApiError::noAnswerMessage())), .running = false};
    withRetry.refresh();
    withoutRetry.refresh();
    ASSERT_EQ(withRetry.showing(), Loaded::Showing::error);
    EXPECT_EQ(withRetry.content()->findChild<ZdText *>("zdLoadError")->text(), ApiError::noAnswerMessage());
    EXPECT_EQ(withRetry.content()->findChild<ZdIcon *>()->name(), "wifi_off");
    ZdButton *retry = withRetry.content()->findChild<ZdButton *>();
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->label(), "Try again");
    retry->click();
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(withoutRetry.content()->findChild<ZdButton *>());

    // Running again after the error keeps the error (no spinner).
    state.running = true;
    withRetry.refresh();
    EXPECT_EQ(withRetry.showing(), Loaded::Showing::error);

    // Data arrives; it stays while running again and after a failed run.
    state = {.hasData = true, .error = {}, .running = false, .dataVersion = 1};
    withRetry.refresh();
    EXPECT_EQ(withRetry.showing(), Loaded::Showing::data);
    const int built = builds;
    state.running = true;
    withRetry.refresh();
    state.running = false;
    state.error = std::make_exception_ptr(ApiError(500, ApiError::serverProblemMessage()));
    withRetry.refresh();
    EXPECT_EQ(withRetry.showing(), Loaded::Showing::data);
    EXPECT_EQ(builds, built); // same data: not built again
    state.dataVersion = 2;
    withRetry.refresh();
    EXPECT_EQ(builds, built + 1);

    // Other errors get the screen's own message and the outlined error sign.
    EXPECT_EQ(Loaded::messageOf(std::make_exception_ptr(std::runtime_error("x"))),
              "Something went wrong on this screen.");
    EXPECT_EQ(Loaded::iconOf(std::make_exception_ptr(ApiError(404, "Not found"))), "error_outline");
}
