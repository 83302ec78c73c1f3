// The real task screen offscreen against the demo company of the in-process
// stand-in: a task worked, handed in, sent back and seen live; one request per
// press; what the screen does with bad answers; deleting from a slide-over.
#include "task_fixture.h"

#include "core/api.h"
#include "screens/task/note_composer.h"
#include "test_support.h"
#include "ui/kit/action_button.h"
#include "ui/kit/field.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/loaded.h"
#include "ui/kit/pills.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/kit/tick.h"
#include "ui/kit/toast.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/status.h"

#include "core/realtime.h"

#include <QApplication>
#include <QJsonDocument>
#include <QScrollBar>
#include <QSqlRecord>
#include <QLabel>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Drives the task screen with clicks and keys in the windows of several people who share one
// in-process server, and checks both what is shown and what reached the server. Faults are set
// before the press they are meant for, and the server's request log then tells what was sent.
// Answers and live changes arrive later, so the tests wait for a visible result before going on. A
// redraw can replace the widgets, which is why buttons and lines are looked up again through the
// helpers instead of being kept. Menus and histories run as tasks that are held while their sheets
// are worked.
class TaskScreenTest : public TaskScreenFixture {
protected:
    // Gives an empty string while no message is up, so waiting for a non-empty one means waiting
    // for the first message to appear.
    static QString snack(const QWidget *w) {
        const SnackBar *s = SnackBar::current(w);
        return s ? s->text() : QString();
    }
    // Returns null while there is no foot bar, so a caller that polls during a redraw has to test
    // the result before using it.
    static ZdButton *footerButton(TaskScreen *s, const QString &label) {
        return s->footBar() ? buttonIn(s->footBar(), label) : nullptr;
    }
    // No foot bar and a foot bar without a note both read as empty. The cast is unchecked and
    // holds only while noteLabel() hands out a QLabel.
    static QString footerNote(TaskScreen *s) {
        return s->footBar() && s->footBar()->noteLabel() ? static_cast<QLabel *>(s->footBar()->noteLabel())->text()
                                                         : QString();
    }
    // Fills the first field of the sheet, whether it has several lines or one. It returns void
    // because ASSERT_NE needs that, and a failed assertion leaves only this helper, not the test
    // that called it.
    static void typeInto(Sheet *sheet, const QString &text) {
        ZdField *f = sheet->findChild<ZdField *>();
        ASSERT_NE(f, nullptr);
        if (f->textEdit())
            f->textEdit()->setPlainText(text);
        else
            f->lineEdit()->setText(text);
        settle();
    }
    // Takes the path without the "/api/v1" that the entries of the request log carry.
    int posts(const QString &path) { return server->faults().count("POST", path); }
    int requests(const QByteArray &method, const QString &path) { return server->faults().count(method, path); }
};

TEST_F(TaskScreenTest, WorkedTickedHandedInSentBackAndSeenLive) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());

    ZdButton *finish = footerButton(screen, "Mark as finished");
    ASSERT_NE(finish, nullptr);
    // The demo task starts with one of three items done, so two are left and finishing is barred.
    EXPECT_TRUE(finish->disabledLook());
    EXPECT_EQ(footerNote(screen), "Tick the checklist first: 2 items left");

    // Tick the two open items, one after the other as the screen redraws.
    for (int i = 0; i < 2; ++i) {
        // Cleared on each round, so a row found before the last redraw is not clicked again. Rows
        // already ticked, disabled or hidden are passed over.
        TickRow *open = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (TickRow *row : screen->findChildren<TickRow *>())
                if (row->isEnabled() && row->tappable() && !row->findChild<TickBox *>()->ticked() &&
                    row->isVisibleTo(screen))
                    open = row;
            return open != nullptr;
        }));
        open->click();
        // One item was done at the start, so the count must reach 2 after the first click and 3
        // after the second. Waiting here keeps the next round from picking the line just ticked.
        ASSERT_TRUE(waitUntil([&] { return screen->task()->checklistDone == 2 + i; }));
    }
    ASSERT_TRUE(waitUntil([&] {
        ZdButton *b = footerButton(screen, "Mark as finished");
        return b && !b->disabledLook();
    }));
    EXPECT_EQ(footerNote(screen), "");
    footerButton(screen, "Mark as finished")->click();
    // The message and the new status are awaited one by one, since the press is answered before
    // the task on the screen need have been read again.
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "Sent to Asha to check"; }));
    ASSERT_TRUE(waitUntil([&] { return screen->task()->status == "submitted"; }));
    EXPECT_TRUE(waitUntil([&] { return shows(screen, "Finished. Asha checks it"); }));

    // Asha was told, and sees it waiting for her check.
    EXPECT_EQ(
        server->db()
            .scalar(
                "SELECT COUNT(*) FROM notifications WHERE user_id = ? AND type = 'task_submitted' AND target_id = ?",
                {userId("asha"), id})
            .toInt(),
        1);
    // Asha opens the task only after the hand-in, so her screen starts with it; Kabir's stays open
    // to be followed live further down.
    Person &asha = as("asha");
    TaskScreen *check = asha.open(id);
    ASSERT_TRUE(asha.loaded());
    EXPECT_TRUE(shows(check, "Kabir finished it just now"));
    EXPECT_TRUE(shows(check, "Look at the checklist and the photos."));
    ZdButton *sendBack = footerButton(check, "Send back for changes");
    ASSERT_NE(sendBack, nullptr);
    ASSERT_NE(footerButton(check, "Check and complete"), nullptr);
    sendBack->click();
    Sheet *sheet = topSheet(asha.window.get());
    ASSERT_NE(sheet, nullptr);
    // A quick reason fills the field.
    Pills *quick = sheet->findChild<Pills *>();
    ASSERT_NE(quick, nullptr);
    // Remembers that a pill matched; a loop that finds none would otherwise pass without a word.
    bool picked = false;
    for (ZdTappable *pill : quick->findChildren<ZdTappable *>())
        if (pill->accessibleName() == "The photo is not clear" || pill->text() == "The photo is not clear") {
            pill->click();
            picked = true;
        }
    ASSERT_TRUE(picked);
    // Lets the picked reason reach the field before the sheet is sent.
    settle();
    buttonIn(sheet, "Send back for changes")->click();
    ASSERT_TRUE(waitUntil([&] { return snack(check) == "Sent back to Kabir"; }));

    // Kabir's open screen follows live: the notice with the reason in curly quotes.
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Sent back for changes"); }, std::chrono::seconds(15)));
    EXPECT_TRUE(shows(screen, "\u201CThe photo is not clear\u201D"));
    // The footer is back to that of work in progress, so Kabir can hand the task in again.
    EXPECT_NE(footerButton(screen, "Mark as finished"), nullptr);

    // And the history says so.
    auto history = screen->showHistory();
    Sheet *h = topSheet(kabir.window.get());
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return shows(h, "Asha sent it back for changes: \u201CThe photo is not clear\u201D"); }));
    EXPECT_TRUE(shows(h, "Kabir finished it"));
    h->dismiss();
    // Awaited only after the sheet is dismissed, so the test does not wait on a history that still
    // stands open.
    await(std::move(history));
}

// A tick leaves the keys and the page where they were: the ticked line keeps
// the focus, so Space acts on it again, and a line just above the foot bar
// stays under the pointer, so the next click lands on the line aimed at.
TEST_F(TaskScreenTest, ATickKeepsTheFocusAndThePlaceOnTheTickedLine) {
    const QString id = taskId("Fix the reception desk shutters");
    server->db().run("UPDATE task_checklist SET is_done = 0, done_by = NULL, done_at = NULL WHERE task_id = ?", {id});
    // The ids in order of position, so that index 0 is the top line of the checklist in the
    // helpers below.
    QStringList items;
    for (const QSqlRecord &r :
         server->db().all("SELECT id FROM task_checklist WHERE task_id = ? ORDER BY position", {id}))
        items << r.value(0).toString();
    ASSERT_EQ(items.size(), 3);
    // Asks the database, not the screen, so a tick that was only drawn would not pass.
    const auto done = [&](int i) {
        return server->db().scalar("SELECT is_done FROM task_checklist WHERE id = ?", {items[i]}).toBool();
    };
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());
    // Looks the line up by name at each call, because a tick may replace the row widget. Hidden
    // rows of the same name are skipped, and null means the line is not there at the moment.
    const auto row = [&](int i) -> TickRow * {
        for (TickRow *r : screen->findChildren<TickRow *>("item:" + items[i]))
            if (r->isVisibleTo(screen->window())) return r;
        return nullptr;
    };
    // Also false when the row is missing, so a wait for "not ticked" has to ask for row(0) as
    // well.
    const auto ticked = [&](int i) { return row(i) && row(i)->findChild<TickBox *>()->ticked(); };
    const auto focusedItem = [&] {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    };
    ASSERT_NE(row(0), nullptr);

    // The first line stands just above the foot bar, the second below the fold.
    QScrollBar *bar = screen->list()->verticalScrollBar();
    // The list's viewport is used again after the tick, so the test counts on the list itself
    // outliving the redraw.
    QWidget *view = screen->list()->viewport();
    for (int i = 0; i < 3; ++i) { // the page settles its heights as it comes into view
        settle();
        const int bottom = row(0)->mapTo(view, QPoint(0, row(0)->height())).y();
        bar->setValue(bar->value() + bottom - view->height() + 4);
    }
    settle();
    const int place = bar->value();
    // The place must lie strictly between the two ends; at an end, a page that jumps there would
    // look as if it had stayed.
    ASSERT_LT(place, bar->maximum());
    ASSERT_GT(place, 0);
    // Kept in coordinates of the view, not of the row, so it still names the same spot on the
    // screen if the row moves or is replaced.
    const QPoint aim = row(0)->mapTo(view, QPoint(40, row(0)->height() / 2));
    ASSERT_GT(aim.y(), 0);
    ASSERT_LT(aim.y(), view->height());

    QTest::mouseClick(row(0), Qt::LeftButton, {}, QPoint(40, row(0)->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return ticked(0); }));
    settle();
    EXPECT_EQ(focusedItem(), "item:" + items[0]);
    EXPECT_EQ(bar->value(), place) << "the page stays where it was";
    // childAt() gives the innermost widget at the spot, such as the box or the text, so the loop
    // climbs to the row around it. It ends at null if there is none.
    QWidget *under = view->childAt(aim);
    while (under && !qobject_cast<TickRow *>(under)) under = under->parentWidget();
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->objectName(), "item:" + items[0]) << "the same line stands under the pointer";

    // Space takes the tick off the line that has the focus, and only that one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The key went to whatever widget had the focus, not to row(0), so this line losing its tick
    // shows that the focus really was on it.
    ASSERT_TRUE(waitUntil([&] { return row(0) && !ticked(0); }));
    settle();
    // All three are checked, since a key that landed on a neighbour would have ticked that one.
    EXPECT_FALSE(done(0));
    EXPECT_FALSE(done(1));
    EXPECT_FALSE(done(2));
    EXPECT_EQ(focusedItem(), "item:" + items[0]);
    EXPECT_EQ(bar->value(), place);
}

TEST_F(TaskScreenTest, ANoteIsSentOnceHoweverOftenItIsPressed) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());
    const QString path = "/tasks/" + id + "/comments/";
    NoteComposer *composer = screen->composer();

    // Blanks alone are not sent.
    composer->setText("   ");
    // Called directly, so the blank check has to be in submit() or behind it and not just in the
    // button.
    composer->submit();
    settle();
    EXPECT_EQ(posts(path), 0);

    // Holds the answer back for 400 ms, so the second click and the Return key come while the
    // first send is still under way.
    server->faults().delayNext("POST", path, 400);
    composer->setText("  The hinges came today.  ");
    composer->sendButton()->click();
    composer->sendButton()->click();
    QTest::keyClick(composer->editor(), Qt::Key_Return);
    settle();
    // The field is locked during the send, so the text cannot change under a request that already
    // carries it.
    EXPECT_TRUE(composer->sending());
    EXPECT_TRUE(composer->editor()->isReadOnly());
    ASSERT_TRUE(waitUntil([&] { return !composer->sending(); }));
    EXPECT_EQ(posts(path), 1);
    // The blanks around the note are cut off before it is sent, while those between the words
    // stay.
    EXPECT_EQ(QJsonDocument::fromJson(server->faults().last("POST", path)->body).object().value("body").toString(),
              "The hinges came today.");
    EXPECT_EQ(composer->text(), "");
    EXPECT_FALSE(composer->editor()->isReadOnly());
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "The hinges came today."); }));

    // A failed note stays in the field to send again.
    server->faults().failNext("POST", path, 500);
    composer->setText("Second note");
    composer->submit();
    // Waits for the message and for the end of the send, so the checks below do not depend on
    // which comes first.
    ASSERT_TRUE(waitUntil([&] { return !snack(screen).isEmpty() && !composer->sending(); }));
    EXPECT_EQ(snack(screen), "The server had a problem. Try again in a moment.");
    EXPECT_EQ(composer->text(), "Second note");
}

TEST_F(TaskScreenTest, ANoteWhoseAnswerWasLostIsSentAgainAsTheSameNote) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());
    const QString path = "/tasks/" + id + "/comments/";
    NoteComposer *composer = screen->composer();
    // The keys of the sends in the order they reached the server, collected afresh at each call so
    // that later sends are included.
    auto keys = [&] {
        QList<QByteArray> out;
        for (const LoggedRequest &r : server->faults().log())
            if (r.method == "POST" && r.path == "/api/v1" + path) out << r.header("Idempotency-Key");
        return out;
    };

    // The server gets the request but its answer is lost, so the screen cannot know whether the
    // note was stored. Sending it again under the same key lets the server recognise it.
    server->faults().dropAfterNext("POST", path);
    composer->setText("Shutter springs ordered");
    composer->submit();
    ASSERT_TRUE(waitUntil([&] { return !snack(screen).isEmpty() && !composer->sending(); }));
    EXPECT_EQ(composer->text(), "Shutter springs ordered");
    composer->submit();
    // An emptied field is the sign of success; after the failure above the text had stayed.
    ASSERT_TRUE(waitUntil([&] { return composer->text().isEmpty() && !composer->sending(); }));
    ASSERT_EQ(keys().size(), 2);
    EXPECT_FALSE(keys()[0].isEmpty());
    EXPECT_EQ(keys()[1], keys()[0]) << "the press after a lost answer is the same note";

    // Once a note went, the next one is a note of its own.
    composer->setText("Springs fitted");
    composer->submit();
    // Waits for the third key to be logged before keys()[2] is read, which would otherwise be out
    // of range.
    ASSERT_TRUE(waitUntil([&] { return keys().size() == 3 && !composer->sending(); }));
    EXPECT_NE(keys()[2], keys()[0]);
}

TEST_F(TaskScreenTest, TypedNoteKeepsItsTextAndFocusAcrossALiveChange) {
    const QString id = taskId("Fix the reception desk shutters");
    // Asha's window first, so that Kabir's is the active one while he types.
    Person &asha = as("asha");
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());
    screen->composer()->editor()->setFocus();
    screen->composer()->setText("Half a thought");
    ASSERT_TRUE(waitUntil([&] { return screen->composer()->editor()->hasFocus(); }));
    // Kept only to be compared later, never to be used: the redraw may have deleted it.
    const QWidget *before = screen->loaded()->content();
    // Someone else changes the task: the screen redraws with the new title.
    await(asha.c->apiProvider().patch("/tasks/" + id + "/", QJsonObject{{"title", "Fix the desk shutters"}}));
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Fix the desk shutters"); }, std::chrono::seconds(15)));
    // Proves that the body really was replaced. Without this, a kept text would say nothing about
    // surviving a redraw.
    EXPECT_NE(screen->loaded()->content(), before);
    EXPECT_EQ(screen->composer()->text(), "Half a thought");
    // Focus comes back once the new body is in place.
    EXPECT_TRUE(waitUntil([&] { return screen->composer()->editor()->hasFocus(); }));
}

TEST_F(TaskScreenTest, EditStartsFromTheLatestTaskAndSendsOnlyWhatChanged) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &asha = as("asha");
    TaskScreen *screen = asha.open(id);
    ASSERT_TRUE(asha.loaded());
    // The owner renames it while Asha looks.
    Person &owner = as("owner");
    // Renamed by someone else after Asha's screen had loaded, so a form filled from the first
    // answer would show the old title.
    await(owner.c->apiProvider().patch("/tasks/" + id + "/", QJsonObject{{"title", "Refit the desk shutters"}}));
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Refit the desk shutters"); }, std::chrono::seconds(15)));

    auto menu = screen->openMenu();
    Sheet *pick = topSheet(asha.window.get());
    ASSERT_NE(pick, nullptr);
    QStringList offered;
    ZdRow *editRow = nullptr;
    for (ZdRow *r : pick->findChildren<ZdRow *>()) {
        for (ZdText *t : r->findChildren<ZdText *>()) offered << t->text();
        // value(0) gives null for a row without texts, where first() or [0] would not be allowed.
        if (r->findChildren<ZdText *>().value(0) && r->findChildren<ZdText *>().value(0)->text() == "Change the task")
            editRow = r;
    }
    EXPECT_EQ(offered, (QStringList{"This task"}.mid(1) << "Change the task"
                                                        << "Give to someone else"
                                                        << "Cancel the task"
                                                        << "What happened so far"));
    ASSERT_NE(editRow, nullptr);
    editRow->click();
    Sheet *form = nullptr;
    // The menu may still be the top sheet for a moment, so the wait goes on until a different one
    // has taken its place.
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet(asha.window.get())) && form != pick; }));
    QLineEdit *title = form->findChild<ZdField *>()->lineEdit();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Refit the desk shutters");

    // Nothing changed: the form closes without a request.
    server->faults().clearLog();
    // The log was cleared just before because the owner's rename was a PATCH to this same path and
    // would be counted as Asha's.
    buttonIn(form, "Save")->click();
    await(std::move(menu));
    EXPECT_EQ(requests("PATCH", "/tasks/" + id + "/"), 0);

    // Only the priority changes, so only the priority is sent.
    auto again = screen->openMenu();
    // The first menu has ended, so its sheet pointer must not be used again.
    pick = topSheet(asha.window.get());
    for (ZdRow *r : pick->findChildren<ZdRow *>())
        if (shows(r, "Change the task")) r->click();
    // The word "Priority" tells the form from the menu, which may still be on top when the wait
    // begins.
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet(asha.window.get())) && shows(form, "Priority"); }));
    Pills *priority = form->findChild<Pills *>();
    ASSERT_NE(priority, nullptr);
    for (ZdTappable *pill : priority->findChildren<ZdTappable *>())
        if (pill->accessibleName() == "Critical" || pill->text() == "Critical") pill->click();
    settle();
    buttonIn(form, "Save")->click();
    await(std::move(again));
    // No PATCH was logged since the log was cleared, so the last one is the save just pressed.
    const auto sent = server->faults().last("PATCH", "/tasks/" + id + "/");
    ASSERT_TRUE(sent);
    // Compares the whole object, so an unchanged title sent along would fail. Sending it would
    // also overwrite a rename made meanwhile.
    EXPECT_EQ(QJsonDocument::fromJson(sent->body).object(), (QJsonObject{{"priority", "critical"}}));
    ASSERT_TRUE(waitUntil([&] {
        for (StatusChip *chip : screen->findChildren<StatusChip *>())
            if (chip->lamp().label == "Critical") return true;
        return false;
    }));
    EXPECT_TRUE(shows(screen, "Refit the desk shutters"));
}

TEST_F(TaskScreenTest, AReasonSheetAnsweredAfterTheScreenClosedSendsNothing) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());
    footerButton(screen, "Put on hold")->click();
    Sheet *sheet = topSheet(kabir.window.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shows(sheet, "Why is it on hold?"));
    // Takes the screen away while its question is still open; whatever runs when the sheet is
    // answered must cope with the screen being gone.
    delete screen;
    settle();
    // Both outcomes are accepted: the sheet may end together with the screen, or stay and be
    // answered. In either case no request may follow.
    if (!sheet->finished()) {
        typeInto(sheet, "Machine not free");
        if (ZdButton *b = buttonIn(sheet, "Put on hold")) b->click();
    }
    QTest::qWait(200); // a late send would have gone by now
    EXPECT_EQ(posts("/tasks/" + id + "/hold/"), 0);
}

TEST_F(TaskScreenTest, AFailedActionLeavesTheTaskAndAnnouncesNothing) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());
    // Tick the remaining items straight on the server so "Mark as finished" is enabled.
    server->db().run("UPDATE task_checklist SET is_done = 1 WHERE task_id = ?", {id});
    screen->loaded()->findChild<QWidget *>(); // keep the screen as it is
    // The ticks were written straight to the database, so the screen has to be told that the task
    // changed before it reads them.
    kabir.c->doing().changed({"task:" + id});
    ASSERT_TRUE(waitUntil([&] {
        ZdButton *b = footerButton(screen, "Mark as finished");
        return b && !b->disabledLook();
    }));
    FootBar *before = screen->footBar();
    // A copy, so the counters are asked for the same task before and after, whatever the screen
    // holds by then.
    const TaskDetail t = *screen->task();
    // What was announced so far is counted before the ticks are taken.
    ASSERT_TRUE(waitUntil([&] { return kabir.c->syncHubProvider().pendingKeys().isEmpty(); }));
    // Taken once nothing is pending; an earlier change counted late would look like one caused by
    // the failed press.
    const QList<quint64> ticks = kabir.ticks(t);
    server->faults().failNext("POST", "/tasks/" + id + "/submit/", 500);
    footerButton(screen, "Mark as finished")->click();
    ASSERT_TRUE(waitUntil([&] { return !snack(screen).isEmpty(); }));
    EXPECT_EQ(snack(screen), "The server had a problem. Try again in a moment.");
    // Anything announced would be pending or counted by now.
    EXPECT_TRUE(kabir.c->syncHubProvider().pendingKeys().isEmpty());
    // Equal counters mean that no other view was told to read the task again after the failure.
    EXPECT_EQ(kabir.ticks(t), ticks);
    // The same foot bar object shows that the footer was not rebuilt.
    EXPECT_EQ(screen->footBar(), before);
    EXPECT_EQ(screen->task()->status, "in_progress");
}

TEST_F(TaskScreenTest, AnUnreadableTaskShowsTheScreenErrorAndTryAgainFetchesIt) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    // The answer has status 200 and is valid JSON but lacks the project, so the request succeeds
    // and reading the task is what fails.
    server->faults().failNext("GET", "/tasks/" + id + "/", 200, R"({"id":"x","title":"No project","status":"todo"})");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(waitUntil([&] { return screen->loaded()->showing() == Loaded::Showing::error; }));
    EXPECT_TRUE(waitUntil([&] { return shows(screen, "Something went wrong on this screen."); }))
        << texts(screen).join(" | ").toStdString();
    // Without a readable task there is nothing to act on, so both the menu button and the footer
    // stay away until the retry works.
    EXPECT_EQ(screen->moreButton(), nullptr);
    EXPECT_EQ(screen->footBar(), nullptr);
    ZdButton *retry = buttonIn(screen, "Try again");
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(kabir.loaded());
    EXPECT_NE(screen->moreButton(), nullptr);
    EXPECT_NE(screen->footBar(), nullptr);
}

// A server that answers 100 KB texts: the task's title and the names in its
// facts stop at their lines, and showing the task shapes what those lines hold.
TEST_F(TaskScreenTest, HundredKilobyteTitleAndNamesShowWhatTheirLinesHold) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    const QString path = "/tasks/" + id + "/";
    // Starts from the server's real answer and changes only the texts, so the rest of the task
    // stays readable.
    QJsonObject task = QCoro::waitFor(kabir.c->apiProvider().get(path)).toObject();
    // The phrase has 21 characters and 100000 / 21 gives 4761, so the text is 99981 characters
    // long.
    const QString longText = QStringLiteral("a long name of words ").repeated(100000 / 21);
    task["title"] = longText;
    for (const char *key : {"project", "step"})
        if (task[key].isObject()) {
            // Taking an object out of the task gives a copy, so the changed one has to be put
            // back. A project or step that is null is skipped.
            QJsonObject named = task[key].toObject();
            named["name"] = longText;
            task[key] = named;
        }
    const QByteArray comments =
        QJsonDocument(QCoro::waitFor(kabir.c->apiProvider().get(path + "comments/")).toObject()).toJson();
    // Both real answers were fetched before this, as a read made afterwards would get the prepared
    // one.
    server->faults().answerLate("GET", path + "comments/", 0, 200, comments, 100);
    server->faults().answerLate("GET", path, 0, 200, QJsonDocument(task).toJson(), 100);
    // Read just before opening, so the difference counts what showing this task costs and not the
    // work of earlier tests.
    const qint64 before = shapedCharacters();
    TaskScreen *screen = kabir.open(id, Form::pane);
    ASSERT_TRUE(kabir.loaded());
    settle();
    // Painting the window brings in the shaping that is put off until a text is drawn.
    kabir.window->grab();
    // Lower than the 99981 characters of a single long text, so shaping even one of them in full
    // goes over the limit.
    EXPECT_LT(shapedCharacters() - before, 60000);
    auto *title = screen->findChild<ZdText *>(QStringLiteral("taskTitle"));
    ASSERT_NE(title, nullptr);
    // The title takes its full number of lines at 32 pixels each and is cut off there; the names
    // below may use up to kNameLines lines of 22.
    EXPECT_EQ(title->height(), kRecordTitleLines * 32);
    EXPECT_TRUE(title->elided());
    int names = 0;
    for (ZdText *t : screen->findChildren<ZdText *>())
        if (t->text() == longText && t != title) {
            ++names;
            EXPECT_LE(t->height(), kNameLines * 22);
        }
    // Makes sure that the loop met at least one long name, since with none it would have checked
    // nothing.
    EXPECT_GE(names, 1);
}

// A stand-in that takes uploads of at most 4 KB.
class SmallUploads : public TaskScreenTest {
protected:
    // Set through the fixture's options, so the low limit holds for this class and leaves the
    // other tests alone.
    void adjust(StandinOptions &o) override { o.uploadLimit = 4096; }
};

TEST_F(SmallUploads, FilesGoUpAsProofOrNotAndTooBigIsSaid) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &kabir = as("kabir");
    TaskScreen *screen = kabir.open(id);
    ASSERT_TRUE(kabir.loaded());
    // Removes the files when the test ends, so it has to live as long as the uploads that read
    // them.
    QTemporaryDir files;
    // Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. The
    // file is closed, and so fully written, when f goes out of scope.
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    const QString photo = write("edge.png", "not really a picture");
    // 8192 bytes, twice the limit of 4096, while the photo's few bytes stay well below it.
    const QString big = write("scan.pdf", QByteArray(8192, 'x'));
    const QString path = "/tasks/" + id + "/attachments/";
    const qsizetype had = screen->task()->attachments.size();

    // Cancelled: nothing is sent.
    kabir.picker->answer.reset();
    // A marker that the picker overwrites when it is asked. Without it, zero uploads could also
    // mean that the press never got as far as the picker.
    const QStringList notAsked{"not asked"};
    kabir.picker->asked = notAsked;
    screen->findChild<ZdTappable *>("addPhoto")->click();
    ASSERT_TRUE(waitUntil([&] { return kabir.picker->asked != notAsked; }));
    settle();
    EXPECT_EQ(posts(path), 0);

    kabir.picker->answer = photo;
    screen->findChild<ZdTappable *>("addPhoto")->click();
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "Added"; }));
    // Looks into the raw multipart body: a file added through the photo button must go up marked
    // as proof.
    EXPECT_TRUE(server->faults().last("POST", path)->body.contains("name=\"is_proof\"\r\n\r\ntrue"));
    // Compared with the count from before, so the test does not depend on how many files the demo
    // task has.
    ASSERT_TRUE(waitUntil([&] { return screen->task()->attachments.size() == had + 1; }));

    kabir.picker->answer = big;
    screen->findChild<ZdTappable *>("addFile")->click();
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "This file is too big."; })) << snack(screen).toStdString();
    // The refused file leaves the list as it was after the photo.
    EXPECT_EQ(screen->task()->attachments.size(), had + 1);
}

TEST_F(TaskScreenTest, MembersThatCannotBeReadSaySoAndNoSheetOpens) {
    const QString id = taskId("Fix the reception desk shutters");
    Person &asha = as("asha");
    TaskScreen *screen = asha.open(id);
    ASSERT_TRUE(asha.loaded());
    // Set after the screen has loaded, so the failure meets the reading of the members and not the
    // opening of the task.
    server->faults().failNext("GET", "/orgs/", 500, {}, 5);
    auto menu = screen->openMenu();
    Sheet *pick = topSheet(asha.window.get());
    ASSERT_NE(pick, nullptr);
    for (ZdRow *r : pick->findChildren<ZdRow *>())
        if (shows(r, "Give to someone else")) r->click();
    await(std::move(menu));
    EXPECT_EQ(snack(screen), "The server had a problem. Try again in a moment.");
    // Checked after the menu's task has ended, so a sheet still to come cannot be missed.
    EXPECT_EQ(topSheet(asha.window.get()), nullptr);
}

TEST_F(TaskScreenTest, DeletingFromASlideOverLeavesAndKeepsTheTaskKeyQuiet) {
    const QString id = taskId("Band the shutter edges");
    Person &asha = as("asha");
    TaskScreen *screen = asha.open(id, Form::slide);
    ASSERT_TRUE(asha.loaded());
    ASSERT_EQ(screen->form(), Screen::Form::slide);
    const TaskDetail t = *screen->task();
    ASSERT_TRUE(waitUntil([&] { return asha.c->syncHubProvider().pendingKeys().isEmpty(); }));
    // Taken once nothing is pending, so the counts further down contain only what follows from the
    // delete.
    const QList<quint64> ticks = asha.ticks(t);
    // The live event of the delete counts "task:<id>" too; keep the live channel out
    // of it, so what is left is what the screen itself announced.
    asha.c->realtimeProvider().stop();

    auto menu = screen->openMenu();
    Sheet *pick = topSheet(asha.window.get());
    ASSERT_NE(pick, nullptr);
    for (ZdRow *r : pick->findChildren<ZdRow *>())
        if (shows(r, "Delete")) r->click();
    Sheet *ask = nullptr;
    // The menu may still be on top at first; the question's own text tells the two sheets apart.
    ASSERT_TRUE(waitUntil([&] { return (ask = topSheet(asha.window.get())) && shows(ask, "Delete this task?"); }));
    EXPECT_TRUE(shows(ask, "It is removed for everyone. This cannot be undone."));
    buttonIn(ask, "Delete")->click();
    await(std::move(menu));
    // Compares the whole list, so leaving twice would fail as well as not leaving.
    EXPECT_EQ(asha.nav.closed, (QList<quint64>{7}));
    EXPECT_EQ(requests("DELETE", "/tasks/" + id + "/"), 1);
    EXPECT_EQ(server->db().scalar("SELECT COUNT(*) FROM tasks WHERE id = ?", {id}).toInt(), 0);
    // Announcements are counted with a delay, so the first counter is awaited before all of them
    // are compared.
    ASSERT_TRUE(waitUntil([&] { return asha.ticks(t)[0] == ticks[0] + 1; }));
    // The first and third counters rise by exactly one and the second does not move, which rules
    // out both a repeated announcement and one too many.
    EXPECT_EQ(asha.ticks(t), (QList<quint64>{ticks[0] + 1, ticks[1], ticks[2] + 1}));
}

} // namespace
