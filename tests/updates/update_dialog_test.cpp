/*
 * Drives the update prompts on a real window against a fake server: a test sets what a look finds
 * or how an install ends, starts a look or an offer, and reads back the snack bar, the dialog and
 * the call counts. Gates hold the fake's coroutines halfway, so the state between start and finish
 * can be checked. Flows that stay pending are not awaited; the tests poll for their result while
 * the event loop runs.
 */
#include "core/updates.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/toast.h"
#include "ui/prompts/update_dialog.h"

#include <QAction>
#include <QCoroSignal>
#include <QLayout>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Something the fake server waits on until the test opens it (its trigger is
// the signal, so the test needs no moc; a signal with a private tag would trip
// the sanitizer inside the awaiting).
class Gate : public QAction {
public:
    // Remembers the opening, since a signal is not kept for a later listener: a fake that reaches
    // an open gate must not wait on it.
    bool isOpen = false;
    void open() {
        // Set before the trigger, because the trigger may resume the waiting coroutine within this
        // call.
        isOpen = true;
        trigger();
    }
};

// Stands in for the update server and the download.
class FakeUpdates : public Updates {
public:
    FakeUpdates(UpdatePlatform &platform) : Updates(platform, nullptr, settings()) {}
    // Static, because the base constructor's argument is built before this class's own members
    // exist.
    static UpdateSettings settings() {
        UpdateSettings s;
        s.installedVersion = QStringLiteral("1.0.0");
        return s;
    }

    // Empty means that the look succeeds and finds nothing newer.
    std::optional<Release> found;
    bool checkFails = false;
    // Not owned. The gate is a local of the test and must outlive a look that waits on it.
    Gate *checkGate = nullptr;
    int checks = 0;

    QList<double> steps; // progress reported by the download
    Gate *installGate = nullptr;
    int installs = 0;
    bool refuses = false; // as for a program without a signature

    QCoro::Task<std::optional<Release>> checkForUpdate() override {
        // Counted before the wait and the failure, so this is the number of looks begun, not of
        // those that succeeded.
        ++checks;
        if (checkGate && !checkGate->isOpen) {
            auto opened = qCoro(checkGate, &QAction::triggered);
            co_await std::move(opened);
        }
        // Decided after the gate, so a test can hold a look and still have it fail.
        if (checkFails) throw UpdateError(QStringLiteral("no answer"));
        co_return found;
    }
    // Ends in one of two exceptions, never in success. The steps are reported before the gate, so
    // the last one is what the dialog shows while the install is held.
    QCoro::Task<void> installUpdate(Release, std::function<void(double)> onProgress) override {
        ++installs;
        for (double s : steps) onProgress(s);
        if (installGate && !installGate->isOpen) {
            auto opened = qCoro(installGate, &QAction::triggered);
            co_await std::move(opened);
        }
        if (refuses) throw UpdateRefused(QString::fromLatin1(kUnsignedUpdateRefusal));
        throw UpdateError(QStringLiteral("broken transfer"));
    }
};

// The default notes mix both bullet marks, a blank line and stray spaces, so dialogs built from
// them meet untidy text too.
Release sample(QString notes = QStringLiteral("- Faster lists\n\n* Safer sign-in\n  plain  ")) {
    return Release{"2.1", std::move(notes), "app.zip", "https://u.example.test/app.zip", 100};
}

struct UpdateUi : ::testing::Test {
    // Declared before the updates object, which takes it by reference and must see changes a test
    // makes later, such as the test runner marker.
    FakeUpdatePlatform platform;
    FakeUpdates updates{platform};
    QWidget window;

    void SetUp() override {
        window.resize(1000, 700);
        window.show();
    }
    QString snack() const {
        // With no snack bar up the text is empty, so silence is checked with isEmpty().
        SnackBar *s = SnackBar::current(&window);
        return s ? s->text() : QString();
    }
    UpdateDialog *dialog() const { return UpdateDialog::current(&window); }
};

TEST_F(UpdateUi, StartLooksOnceAndOffersTheRelease) {
    updates.found = sample();
    int contexts = 0;
    auto context = [&]() -> QWidget * {
        ++contexts;
        return &window;
    };
    // The task is dropped and the flow runs on by itself, so the dialog is polled for.
    checkUpdatesOnStart(&updates, context);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(contexts, 1);
    EXPECT_EQ(dialog()->box()->versionLine(), QString::fromUtf8("Version 2.1 \u00b7 you have 1.0.0"));
    EXPECT_TRUE(snack().isEmpty()); // silent

    checkUpdatesOnStart(&updates, context);
    EXPECT_EQ(updates.checks, 1);
    EXPECT_EQ(OverlayHost::of(&window)->layers(OverlayHost::Dialogs).size(), 1);
}

TEST_F(UpdateUi, StartLookIsOnceEvenWhenNothingWasFoundAndSilentOnFailure) {
    updates.checkFails = true;
    await(checkUpdatesOnStart(&updates, [&] { return &window; }));
    updates.checkFails = false;
    updates.found = sample();
    // A release is ready now, but the failed look has used up the one look at start.
    await(checkUpdatesOnStart(&updates, [&] { return &window; }));
    EXPECT_EQ(updates.checks, 1);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(snack().isEmpty());
}

// A window whose opaque children cover all of it is never painted itself:
// their first paint is its first frame.
TEST_F(UpdateUi, StartLookWaitsForTheFirstFrameEvenOfACoveredWindow) {
    // A window of its own, since the fixture's is already shown.
    QWidget covered;
    covered.resize(800, 600);
    auto *cover = new QWidget(&covered);
    cover->setAttribute(Qt::WA_OpaquePaintEvent);
    cover->setGeometry(covered.rect());
    checkUpdatesAfterFirstFrame(&covered, &updates);
    // Gives a look that starts too early the chance to show up while the window is still hidden.
    QCoreApplication::processEvents();
    EXPECT_EQ(updates.checks, 0);
    covered.show();
    EXPECT_TRUE(waitUntil([&] { return updates.checks == 1; }));
}

TEST_F(UpdateUi, UnderTheTestRunnerNothingIsLookedFor) {
    // Set after construction, so the marker has to be read when a look begins. Both kinds of look
    // stop there, but only the requested one tells the user.
    platform.env.insert(QString::fromLatin1(kTestRunnerMarker), QStringLiteral("1"));
    updates.found = sample();
    await(checkUpdatesOnStart(&updates, [&] { return &window; }));
    await(checkUpdatesNow(&updates, &window));
    EXPECT_EQ(updates.checks, 0);
    EXPECT_EQ(snack(), QStringLiteral("Updates work in the installed phone and Windows apps."));
}

TEST_F(UpdateUi, LookOnRequestReports) {
    Gate gate;
    updates.checkGate = &gate;
    // Not awaited: the closed gate holds this look, so its first message can be read.
    checkUpdatesNow(&updates, &window);
    EXPECT_EQ(snack(), QString::fromUtf8("Looking for a new version\u2026"));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return snack().startsWith("You have"); }));
    EXPECT_EQ(snack(), QStringLiteral("You have the latest version (1.0.0)."));

    updates.checkGate = nullptr;
    updates.checkFails = true;
    await(checkUpdatesNow(&updates, &window));
    EXPECT_EQ(snack(), QStringLiteral("Could not check for updates. Check the internet connection."));

    // The same release may be offered again at once.
    updates.checkFails = false;
    updates.found = sample();
    // Twice, because closing the dialog with Later must leave nothing behind that blocks the next
    // offer.
    for (int round = 0; round < 2; ++round) {
        checkUpdatesNow(&updates, &window);
        ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
        EXPECT_TRUE(snack().isEmpty()); // "Looking…" was sent away
        dialog()->box()->laterButton()->click();
        EXPECT_EQ(dialog(), nullptr);
    }
}

TEST_F(UpdateUi, LookOnRequestWhoseScreenWentAwayShowsNothing) {
    Gate gate;
    updates.checkGate = &gate;
    updates.checkFails = true;
    auto *screen = new QWidget(&window);
    screen->show();
    // Kept, so that its end can be awaited after the screen is deleted.
    auto look = checkUpdatesNow(&updates, screen);
    delete screen;
    gate.open();
    await(std::move(look));
    // The first message is still up, which shows that the failure was not reported for the deleted
    // screen.
    EXPECT_EQ(snack(), QString::fromUtf8("Looking for a new version\u2026"));
}

TEST_F(UpdateUi, OfferCompletesWhenLaterIsChosen) {
    bool done = false;
    // A coroutine lambda reaches its captures through the closure, so offer must stay alive while
    // it is suspended.
    auto offer = [&]() -> QCoro::Task<void> {
        auto task = offerUpdate(&updates, &window, sample(), QStringLiteral("1.0.0"));
        co_await std::move(task);
        done = true;
    };
    offer();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(done);
    dialog()->box()->laterButton()->click();
    EXPECT_TRUE(done);
    EXPECT_EQ(updates.installs, 0);
}

TEST_F(UpdateUi, NotesShowAtMostFourLinesWithBullets) {
    // Blank lines do not count towards the four, so "five" and "six" are dropped. Only the mark is
    // replaced: "*two" has no space after it and gains none.
    UpdateBox box(&updates, sample(QStringLiteral("- one\n*two\n\n  three  \nfour\nfive\nsix")), "1.0.0");
    EXPECT_TRUE(box.showsNotes());
    EXPECT_EQ(box.noteLines(),
              (QStringList{QString::fromUtf8("\u2022 one"), QString::fromUtf8("\u2022two"), "three", "four"}));
    for (const QString &empty : {QString(), QStringLiteral(" \n  \n")}) {
        UpdateBox plain(&updates, sample(empty), "1.0.0");
        EXPECT_FALSE(plain.showsNotes());
    }
}

TEST(UpdateProgress, Texts) {
    EXPECT_EQ(updateProgressText(0), QString::fromUtf8("Downloading\u2026 0%"));
    // Percentages are rounded: 45.6 gives 46, 12.5 gives 13, and 99.7 already reads 100 while
    // still downloading. Only a value of 1 or more switches to installing.
    EXPECT_EQ(updateProgressText(0.456), QString::fromUtf8("Downloading\u2026 46%"));
    EXPECT_EQ(updateProgressText(0.125), QString::fromUtf8("Downloading\u2026 13%"));
    EXPECT_EQ(updateProgressText(0.997), QString::fromUtf8("Downloading\u2026 100%"));
    EXPECT_EQ(updateProgressText(1), QString::fromUtf8("Installing\u2026"));
    EXPECT_EQ(updateProgressText(1.4), QString::fromUtf8("Installing\u2026"));
}

TEST_F(UpdateUi, InstallShowsProgressThenTheFailureAndOffersAgain) {
    Gate gate;
    updates.installGate = &gate;
    updates.steps = {0.456};
    offerUpdate(&updates, &window, sample(), QStringLiteral("1.0.0"));
    UpdateDialog *d = dialog();
    ASSERT_NE(d, nullptr);
    UpdateBox *box = d->box();
    EXPECT_TRUE(box->showsButtons());
    EXPECT_FALSE(box->error().has_value());

    // The click runs into the fake up to its gate, so the 0.456 step is already on show when it
    // returns.
    box->updateButton()->click();
    EXPECT_FALSE(box->showsButtons());
    EXPECT_EQ(box->statusText(), QString::fromUtf8("Downloading\u2026 46%"));
    box->go(); // a second tap while installing starts nothing
    EXPECT_EQ(updates.installs, 1);

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return box->error().has_value(); }));
    EXPECT_EQ(*box->error(), QStringLiteral("The download did not finish. Try again."));
    EXPECT_TRUE(box->showsButtons());
    EXPECT_FALSE(box->progress().has_value());
    EXPECT_EQ(dialog(), d); // stays open

    updates.installGate = nullptr;
    updates.steps = {};
    // With no gate the fake fails without suspending, so the second error can be read straight
    // after the click.
    box->updateButton()->click();
    EXPECT_EQ(updates.installs, 2);
    EXPECT_TRUE(box->error().has_value()); // failed again, at once
}

TEST_F(UpdateUi, ARefusedInstallShowsItsReason) {
    updates.refuses = true;
    offerUpdate(&updates, &window, sample(), QStringLiteral("1.0.0"));
    UpdateBox *box = dialog()->box();
    box->updateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return box->error().has_value(); }));
    EXPECT_EQ(
        *box->error(),
        QStringLiteral("This copy is not signed, so it cannot check an update. Install the new version by hand."));
    EXPECT_TRUE(box->showsButtons());
}

TEST_F(UpdateUi, DialogIsCentredAndAtMostItsWidth) {
    offerUpdate(&updates, &window, sample(), QStringLiteral("1.0.0"));
    ASSERT_NE(dialog(), nullptr);
    // Placed once its layout has settled: as tall as the layout wants at its width.
    UpdateBox *placed = dialog()->box();
    ASSERT_TRUE(waitUntil([&] {
        const QLayout *l = placed->layout();
        // Where the height depends on the width, the layout has to be asked with the width the box
        // really got.
        const int wanted = l->hasHeightForWidth() ? l->heightForWidth(placed->width()) : placed->sizeHint().height();
        return placed->width() > 0 && placed->height() == wanted;
    }));
    const QRect box = placed->geometry();
    EXPECT_EQ(box.width(), 440 + 44);
    // QRect::center() rounds down: a box 484 wide at x 258 has its right edge at 741 and its
    // centre at 499, one off the middle of a 1000 wide dialog.
    EXPECT_NEAR(box.center().x(), dialog()->width() / 2, 1);
    EXPECT_GT(box.height(), 100);
    window.grab().save(testing_support::outputPath(QStringLiteral("update_dialog.png")));
}

} // namespace
