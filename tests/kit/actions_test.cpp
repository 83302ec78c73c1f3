#include "core/api_error.h"
#include "kit_fixture.h"
#include "test_support.h"
#include "ui/kit/kit.h"

#include <QPointer>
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

} // namespace

using Actions = KitTest;

TEST_F(Actions, AttemptReportsSuccessAndApiErrors) {
    Screen s;
    EXPECT_TRUE(testing_support::await(attempt(&s.window, [] { return later(1); }, QString("Saved"))));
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
    auto task = attempt(window, [] { return later(20); }, QString("Saved"));
    delete window;
    EXPECT_TRUE(testing_support::await(std::move(task)));
    toast(nullptr, "x");  // nothing happens without a context
}

TEST_F(Actions, ActionButtonRunsOneActionAtATime) {
    Screen s;
    int runs = 0;
    auto *button = new ActionButton("Approve", [&]() -> QCoro::Task<void> {
        ++runs;
        co_await later(30);
    }, Btn::primary, {}, QString("Approved"), &s.window);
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
    auto *button = new ActionButton("Go", []() -> QCoro::Task<void> {
        co_await later(5);
        throw std::logic_error("bug");
    }, Btn::primary, {}, std::nullopt, &s.window);
    button->click();
    EXPECT_TRUE(testing_support::waitUntil([&] { return !button->busy(); }));

    bool finished = false;
    QPointer<ActionButton> gone = new ActionButton("Go", [&]() -> QCoro::Task<void> {
        co_await later(20);
        finished = true;
    }, Btn::primary, {}, QString("Done"), &s.window);
    gone->click();
    delete gone;
    EXPECT_TRUE(testing_support::waitUntil([&] { return finished; }));  // the action still ran to its end
    // Its confirmation belongs to the window, not to the button.
    EXPECT_TRUE(testing_support::waitUntil([&] { return s.snack() == "Done"; }));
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
    state = {.hasData = false, .error = std::make_exception_ptr(ApiError(0, ApiError::noAnswerMessage())), .running = false};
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
    EXPECT_EQ(builds, built);  // same data: not built again
    state.dataVersion = 2;
    withRetry.refresh();
    EXPECT_EQ(builds, built + 1);

    // Other errors get the screen's own message and the outlined error sign.
    EXPECT_EQ(Loaded::messageOf(std::make_exception_ptr(std::runtime_error("x"))), "Something went wrong on this screen.");
    EXPECT_EQ(Loaded::iconOf(std::make_exception_ptr(ApiError(404, "Not found"))), "error_outline");
}
