// The plan tab and the step screen against the in-process demo stand-in: the
// check flow between two people, the client and close steps, the step menu, the
// tab's two layouts, and what the stand-in refuses.
#include "core/api.h"
#include "core/api_error.h"
#include "core/change_keys.h"
#include "core/format.h"
#include "core/keyed_registry.h"
#include "core/upload_file.h"
#include "ui/kit/icon_action.h"
#include "data/readers.h"
#include "plan_fixture.h"
#include "screens/plan/plan_tab.h"
#include "screens/project/project_rules.h"
#include "ui/kit/tabs.h"
#include "ui/scaffold/presentations.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/link_text.h"
#include "ui/kit/loaded.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/foot_bar.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QTest>
#include <QVBoxLayout>

using testing_support::await;
using testing_support::waitUntil;

namespace plan_tests {
namespace {

// Drives real step screens and plan tabs for several people against one in-process server, so that
// what one person does can be checked on another's screen. The helpers find footer widgets and
// split a menu action in two: pickMenu starts it and parks its coroutine, finishMenu waits for its
// end. Between the two calls a test can answer whatever further sheet the action opens.
class PlanFlowTest : public PlanFixture {
protected:
    // Looks the foot bar up afresh on each call, because the bar comes and goes with the step's
    // state. A null result covers a missing screen, a missing bar and a bar without that button,
    // so tests can poll it with waitUntil and also assert that a button is not offered.
    static ZdButton *footerButton(StepScreen *s, const QString &label) {
        return s && s->footBar() ? buttonIn(s->footBar(), label) : nullptr;
    }
    // Gives an empty string when there is no bar or no note. The screen itself must not be null,
    // and the cast is unchecked, so the bar's note widget has to be a QLabel.
    static QString footerNote(StepScreen *s) {
        return s->footBar() && s->footBar()->noteLabel() ? static_cast<QLabel *>(s->footBar()->noteLabel())->text()
                                                         : QString();
    }
    // Picks an entry of the open step menu by its label.
    void pickMenu(PlanPerson &p, const QString &label) {
        // A QCoro task starts running at the call and goes on until it first has to wait. The
        // menu's sheet is therefore looked for right after this line, with no waitUntil between.
        auto menu = p.step->openMenu();
        Sheet *pick = topSheet(p.window.get());
        ASSERT_NE(pick, nullptr);
        bool found = false;
        // The found flag stops at the first row showing the label, so one call makes one click
        // even if the text occurs in a second row.
        for (ZdRow *r : pick->findChildren<ZdRow *>())
            if (!found && shows(r, label)) {
                r->click();
                found = true;
            }
        ASSERT_TRUE(found) << label.toStdString();
        settle();
        // The task is kept rather than awaited, because renaming and removing open a second sheet
        // and the task ends only after that is answered. Awaiting it here would block the test
        // before it could type or press anything.
        pendingMenu_ = std::make_unique<QCoro::Task<void>>(std::move(menu));
    }
    // Waits for the parked menu action to end, then clears the pointer so that the next pickMenu
    // starts clean. With no action parked it does nothing, which is also the case when pickMenu
    // failed an assertion and returned early.
    void finishMenu() {
        if (pendingMenu_) await(std::move(*pendingMenu_));
        pendingMenu_.reset();
    }
    // Counts the requests the server has seen for this method and path. The API prefix is added
    // here, so callers pass the same short path they would give to the API provider, for example
    // "/steps/<id>/attachments/".
    int requests(const QByteArray &method, const QString &path) {
        return server->faults().count(method, "/api/v1" + path);
    }
    // Holds the menu action between pickMenu and finishMenu. Null means that none is under way.
    std::unique_ptr<QCoro::Task<void>> pendingMenu_;
};

// The manager hands in, the checker sends back, the manager hands in again, the
// checker approves; each sees the other's change live, and the next step opens.
TEST_F(PlanFlowTest, HandInSendBackHandInAgainApprove) {
    const QString id = stepId("Lotus cafe fit-out", "Design concept");
    const QString next = stepId("Lotus cafe fit-out", "Client sign-off");
    // Its tasks are done, so nothing stands in the way.
    server->db().run("UPDATE tasks SET status = 'done' WHERE step_id = ? AND status <> 'cancelled'", {id});

    PlanPerson &ravi = as("ravi"); // runs the project
    PlanPerson &asha = as("asha"); // checks it
    // Both screens are open before the first hand-in, so each later change by the other person has
    // to reach a screen that is already loaded.
    StepScreen *mine = ravi.openStep(id);
    ASSERT_TRUE(ravi.stepLoaded());
    StepScreen *theirs = asha.openStep(id);
    ASSERT_TRUE(asha.stepLoaded());
    // Nothing is handed in yet, so the checker has no approval to give.
    EXPECT_EQ(footerButton(theirs, "Approve this step"), nullptr);

    // One full hand-in from Ravi's side, used for both rounds. It ends when his screen shows the
    // step as waiting for check, not merely when the sheet closes, so the code after it can rely
    // on the new state. A failed ASSERT leaves this lambda, not the whole test.
    auto handIn = [&](const QString &note) {
        ASSERT_TRUE(waitUntil([&] { return footerButton(mine, "Hand in for checking") != nullptr; }));
        footerButton(mine, "Hand in for checking")->click();
        Sheet *form = nullptr;
        // The condition stores the sheet as well as testing for it, so form is set once the wait
        // succeeds. The same idiom is used for the other sheets and tabs below.
        ASSERT_TRUE(waitUntil([&] { return (form = topSheet(ravi.window.get())) != nullptr; }));
        EXPECT_TRUE(shows(form, "Note for the checker"));
        typeInto(form, note);
        buttonIn(form, "Hand in")->click();
        ASSERT_TRUE(waitUntil([&] { return topSheet(ravi.window.get()) == nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return mine->step()->state == PlanStep::waitingCheck; }));
    };
    handIn("Drawings attached");
    EXPECT_EQ(server->faults().last("POST", "/api/v1/steps/" + id + "/hand-in/").has_value(), true);
    // One row, no more: handing in tells the checker once about this step.
    EXPECT_EQ(
        server->db()
            .scalar(
                "SELECT COUNT(*) FROM notifications WHERE user_id = ? AND type = 'step_handed_in' AND target_id = ?",
                {asha.id, id})
            .toInt(),
        1);

    // The checker's screen follows live.
    ASSERT_TRUE(waitUntil([&] { return chips(theirs).contains("Waiting for your check"); }, std::chrono::seconds(15)));
    EXPECT_TRUE(shows(theirs, "Ravi handed it in"));
    EXPECT_TRUE(shows(theirs, "Drawings attached"));
    EXPECT_EQ(chips(mine), QStringList{"Waiting for check"});
    ASSERT_TRUE(waitUntil([&] { return footerButton(theirs, "Send back for changes") != nullptr; }));
    footerButton(theirs, "Send back for changes")->click();
    Sheet *ask = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (ask = topSheet(asha.window.get())) != nullptr; }));
    EXPECT_TRUE(shows(ask, "Send back to Ravi"));
    // While the sheet is open the other button waits.
    EXPECT_FALSE(footerButton(theirs, "Approve this step")->isEnabled());
    typeInto(ask, "Redo the counter elevation");
    buttonIn(ask, "Send back for changes")->click();
    ASSERT_TRUE(waitUntil([&] { return snack(theirs) == "Sent back"; }));

    // This news comes from another person's client, not from a write made by this screen, so it
    // gets the longer limit of 15 seconds.
    ASSERT_TRUE(waitUntil([&] { return shows(mine, "Sent back for changes"); }, std::chrono::seconds(15)));
    EXPECT_TRUE(shows(mine, "\u201CRedo the counter elevation\u201D"));
    handIn("Elevation redrawn");
    // Handed in again: the sent-back box goes.
    EXPECT_TRUE(waitUntil([&] { return !shows(mine, "Sent back for changes"); }));

    // All three parts are needed. The button must exist, it must be enabled again after the
    // send-back sheet held it, and the new note must show, which proves that the screen has the
    // second hand-in and not the first.
    ASSERT_TRUE(waitUntil(
        [&] {
            ZdButton *b = footerButton(theirs, "Approve this step");
            return b && b->isEnabled() && shows(theirs, "Elevation redrawn");
        },
        std::chrono::seconds(15)));
    footerButton(theirs, "Approve this step")->click();
    ASSERT_TRUE(waitUntil([&] { return snack(theirs) == "Approved"; }));
    // One approval changes two rows: this step is finished and the one after it goes to work, with
    // no request for the second.
    EXPECT_EQ(stepState(id), "finished");
    EXPECT_EQ(stepState(next), "in_progress");
    ASSERT_TRUE(waitUntil([&] { return shows(theirs, "Approved by Asha"); }));
    // The whole bar goes, not just its buttons, since a finished step has no footer action for the
    // checker.
    EXPECT_EQ(theirs->footBar(), nullptr);

    // The history, newest first, as the stand-in answers it.
    const QJsonValue events = await(asha.c->apiProvider().get(
        "/projects/" + projectId("Lotus cafe fit-out") + "/plan-events/", {{"page_size", "100"}}));
    // Other steps of the project have events too, so the list is cut down to the approved step and
    // the one it opened.
    QStringList seen;
    for (const QJsonValue &e : events.toObject().value("results").toArray()) {
        const QJsonObject o = e.toObject();
        if (o.value("step").toString() == id || o.value("step").toString() == next)
            seen << o.value("type").toString() + ":" + o.value("step_name").toString();
    }
    // The first five entries cover what this test did; older events of these steps may follow and
    // are not compared. Read backwards they are the hand-in, the send-back, the second hand-in,
    // the approval, and last the opening of the next step, which the approval wrote after its own
    // event.
    EXPECT_EQ(seen.mid(0, 5),
              (QStringList{"opened:Client sign-off", "approved:Design concept", "handed_in:Design concept",
                           "sent_back:Design concept", "handed_in:Design concept"}));
}

// What the step offers and what its write takes come from one rule: with open
// tasks the step offers no hand-in, and a hand-in sent anyway is refused with
// the reason; once the tasks are done the hand-in is offered.
TEST_F(PlanFlowTest, AStepWithOpenTasksOffersNoHandIn) {
    const QString id = stepId("Lotus cafe fit-out", "Design concept");
    const int open =
        server->db()
            .scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ? AND status NOT IN ('done', 'cancelled')", {id})
            .toInt();
    // With no open task the step would rightly offer the hand-in, and the checks below would test
    // nothing.
    ASSERT_GT(open, 0);
    PlanPerson &ravi = as("ravi");
    StepScreen *mine = ravi.openStep(id);
    ASSERT_TRUE(ravi.stepLoaded());
    EXPECT_FALSE(mine->step()->allowedActions.contains("hand_in"));
    EXPECT_EQ(footerButton(mine, "Hand in for checking"), nullptr);
    EXPECT_TRUE(shows(mine, "Before it can be done"));
    // Posts past the screen, which has no button to press here. The ADD_FAILURE is reached when
    // the server accepts the request, so a missing exception fails the test too.
    try {
        await(ravi.c->apiProvider().post("/steps/" + id + "/hand-in/", QJsonObject{{"note", "x"}}));
        ADD_FAILURE() << "handed in with open tasks";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 409);
        EXPECT_TRUE(e.message.contains("still open")) << e.message.toStdString();
    }
    EXPECT_EQ(stepState(id), "in_progress");

    server->db().run("UPDATE tasks SET status = 'done' WHERE step_id = ? AND status <> 'cancelled'", {id});
    // The tasks were changed straight in the database, which tells no client anything. Announcing
    // the key by hand makes the readers that depend on tasks fetch again, and the button follows
    // from the new answer.
    ravi.c->doing().changed({keys::tasks()});
    ASSERT_TRUE(waitUntil([&] { return footerButton(mine, "Hand in for checking") != nullptr; }));
    EXPECT_TRUE(mine->step()->allowedActions.contains("hand_in"));
    EXPECT_FALSE(shows(mine, "Before it can be done"));
}

// A step moved to another project: the screen follows that project's readers,
// and their news shows even when the new reader stands at the old one's version.
TEST_F(PlanFlowTest, StepScreenFollowsTheProjectTheStepNames) {
    const QString id = stepId("Sharma residence", "Client sign-off");
    const QString lotus = projectId("Lotus cafe fit-out");
    PlanPerson &asha = as("asha");
    // The other project's reader is already loaded, at the same version as the first.
    auto held = projectProvider(*asha.c, lotus);
    // The wait makes sure that the second reader has its value before the screen opens, and the
    // held variable keeps that reader in use to the end of the test. Without it the reader would
    // start fresh after the move and the case of equal versions would not arise.
    ASSERT_TRUE(waitUntil([&] { return held->value().has_value(); }));
    StepScreen *screen = asha.openStep(id);
    ASSERT_TRUE(asha.stepLoaded());
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Sharma residence"); }));

    // Only the step's project reference changes. Its name and state stay, so the project name on
    // the screen shows which project's reader is being followed.
    server->db().run("UPDATE plan_steps SET project_id = ? WHERE id = ?", {lotus, id});
    asha.c->doing().changed({keys::projects()});
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Lotus cafe fit-out"); }));
    EXPECT_FALSE(shows(screen, "Sharma residence"));

    // News of the project it names now shows; the project it left is let go.
    server->db().run("UPDATE projects SET name = 'Lotus cafe, phase two' WHERE id = ?", {lotus});
    // The key names this one project, so the new name can appear only if the screen now listens to
    // the project it moved to.
    asha.c->doing().changed({keys::project(lotus)});
    EXPECT_TRUE(waitUntil([&] { return shows(screen, "Lotus cafe, phase two"); }));
}

// Takes a client step through its three situations in turn: held by open tasks, refused by the
// server with the sheet still open, and accepted. At the end the server's own checks are tried
// without a screen.
TEST_F(PlanFlowTest, ClientStepTakesTheDayAndNote) {
    const QString id = stepId("Sharma residence", "Client sign-off");
    PlanPerson &asha = as("asha");
    StepScreen *screen = asha.openStep(id);
    ASSERT_TRUE(asha.stepLoaded());
    // Open tasks hold it: a disabled button with the reason under it and in the body.
    ZdButton *blocked = footerButton(screen, "Mark step as done");
    ASSERT_NE(blocked, nullptr);
    EXPECT_TRUE(blocked->disabledLook());
    // Unlike the hand-in, which is not offered at all while tasks are open, this action stays in
    // view and gives the number of tasks in its way.
    EXPECT_EQ(footerNote(screen), "2 tasks are still open.");
    EXPECT_TRUE(shows(screen, "Before it can be done"));

    server->db().run("UPDATE tasks SET status = 'done' WHERE step_id = ? AND status <> 'cancelled'", {id});
    asha.c->doing().changed({"tasks"});
    ASSERT_TRUE(waitUntil([&] { return footerButton(screen, "The client approved") != nullptr; }));
    EXPECT_FALSE(shows(screen, "Before it can be done"));

    // A refusal under the day keeps the sheet open with the message.
    server->faults().failNext(
        "POST", "/api/v1/steps/" + id + "/finish/", 400,
        R"({"error": {"code": "invalid", "message": "Please check the form.", "fields": {"client_approved_on": ["The day cannot be after today."]}}})");
    // The failure set up above is used by the next matching request alone. The first press of the
    // sheet's button is refused and the second reaches the real handler.
    footerButton(screen, "The client approved")->click();
    Sheet *form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet(asha.window.get())) != nullptr; }));
    EXPECT_TRUE(shows(form, "Client validation"));
    EXPECT_TRUE(shows(form, "Day the client approved"));
    typeInto(form, "Signed by Anil Sharma", 0);
    buttonIn(form, "Mark step as done")->click();
    ASSERT_TRUE(waitUntil([&] { return shows(form, "The day cannot be after today."); }));
    // It is the same sheet object, not a new one opened in its place, so what was typed is still
    // there for the second press.
    EXPECT_EQ(topSheet(asha.window.get()), form);
    EXPECT_EQ(stepState(id), "in_progress");

    // Today goes through.
    buttonIn(form, "Mark step as done")->click();
    ASSERT_TRUE(waitUntil([&] { return topSheet(asha.window.get()) == nullptr; }));
    // Takes the latest matching request, which is the accepted one, and not the refused one before
    // it.
    const auto body = server->faults().last("POST", "/api/v1/steps/" + id + "/finish/");
    ASSERT_TRUE(body);
    const QJsonObject sent = QJsonDocument::fromJson(body->body).object();
    // Today is the company's day (the demo company keeps India's time).
    EXPECT_EQ(sent.value("client_approved_on").toString(), asha.c->today().toString(Qt::ISODate));
    // The note was typed once, before the refusal, so its arrival here also shows that the sheet
    // kept it.
    EXPECT_EQ(sent.value("note").toString(), "Signed by Anil Sharma");
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "The client approved on " + fmt::day(asha.c->today())); }));
    EXPECT_TRUE(shows(screen, "Signed by Anil Sharma"));
    EXPECT_EQ(stepState(id), "finished");

    // The stand-in itself refuses a day after today, and a missing note.
    const QString other = stepId("Lotus cafe fit-out", "Client sign-off");
    // The step is put to work first, so that the answer can be about the fields sent and not about
    // the step's state.
    server->db().run("UPDATE plan_steps SET state = 'in_progress' WHERE id = ?", {other});
    PlanPerson &ravi = as("ravi");
    try {
        // The body is wrong in two ways: the day is tomorrow and there is no note. Both fields are
        // named in the one answer, so the server collects its complaints and does not stop at the
        // first.
        await(ravi.c->apiProvider().post(
            "/steps/" + other + "/finish/",
            QJsonObject{{"client_approved_on", ravi.c->today().addDays(1).toString(Qt::ISODate)}}));
        ADD_FAILURE() << "a future day went through";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 400);
        EXPECT_TRUE(e.field("client_approved_on"));
        EXPECT_TRUE(e.field("note"));
    }
    EXPECT_EQ(stepState(other), "in_progress");
}

TEST_F(PlanFlowTest, CloseStepClosesTheProject) {
    const QString project = projectId("Bloom boutique");
    // These updates bring the project to the point where closing is possible: the other steps
    // finished, the close step at work and no task open. Cancelled tasks are left alone, as they
    // do not count as open.
    server->db().run("UPDATE plan_steps SET state = 'finished' WHERE project_id = ? AND kind <> 'close'", {project});
    server->db().run("UPDATE plan_steps SET state = 'in_progress' WHERE project_id = ? AND kind = 'close'", {project});
    server->db().run("UPDATE tasks SET status = 'done' WHERE project_id = ? AND status <> 'cancelled'", {project});
    // Found by its kind, so the test does not depend on what the close step is called.
    const QString id =
        server->db().scalar("SELECT id FROM plan_steps WHERE project_id = ? AND kind = 'close'", {project}).toString();
    PlanPerson &owner = as("owner");
    StepScreen *screen = owner.openStep(id);
    ASSERT_TRUE(owner.stepLoaded());
    ASSERT_TRUE(waitUntil([&] { return footerButton(screen, "Close the project") != nullptr; }));
    footerButton(screen, "Close the project")->click();
    Sheet *ask = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (ask = topSheet(owner.window.get())) != nullptr; }));
    EXPECT_TRUE(shows(ask, "Close the project?"));
    buttonIn(ask, "Close the project")->click();
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "The project is closed"; }));
    // The step's action reaches past the step: it is the project's own row that has to say closed.
    EXPECT_EQ(server->db().scalar("SELECT status FROM projects WHERE id = ?", {project}).toString(), "closed");
    // Nothing more is offered on a closed project.
    ASSERT_TRUE(waitUntil([&] { return screen->footBar() == nullptr && screen->menuButton() == nullptr; }));

    // A project screen opened after the closing has to show it as well, here on its overview.
    ProjectScreen *ps = owner.openPlan(project, {390, 844}, false, "overview");
    ASSERT_TRUE(waitUntil([&] { return shows(ps, "This project is closed"); }, std::chrono::seconds(15)));
}

// Rename, leave out, turn on again and remove, from a step added on the plan tab.
TEST_F(PlanFlowTest, AddAStepThenChangeItThroughItsMenu) {
    const QString project = projectId("Sharma residence");
    PlanPerson &owner = as("owner");
    ProjectScreen *ps = owner.openPlan(project, {390, 844});
    PlanTab *tab = nullptr;
    // The single equals sign is meant: it stores the tab and tests it for null before loaded() is
    // called on it. Waiting for the data view makes sure that the rows and the add link are there.
    ASSERT_TRUE(waitUntil([&] { return (tab = ps->planTab()) && tab->loaded()->showing() == Loaded::Showing::data; }));
    ZdButton *add = shownChild<ZdButton>(tab, "addStep");
    ASSERT_NE(add, nullptr);
    add->click();
    Sheet *form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet(owner.window.get())) != nullptr; }));
    EXPECT_TRUE(shows(form, "Add a step"));
    // Blank: the server's field message under the name, the sheet stays.
    buttonIn(form, "Add the step")->click();
    ASSERT_TRUE(waitUntil([&] { return shows(form, "Give the step a name."); }));
    typeInto(form, "  Wall panelling  ");
    buttonIn(form, "Add the step")->click();
    ASSERT_TRUE(waitUntil([&] { return topSheet(owner.window.get()) == nullptr; }));
    // The name was typed with blanks at both ends. It is looked up without them, and the event
    // query at the end matches the bare name exactly, so the blanks were not stored.
    const QString id = stepId("Sharma residence", "Wall panelling");
    ASSERT_FALSE(id.isEmpty());
    // Placed before the close step, which stays last.
    EXPECT_EQ(server->db()
                  .scalar("SELECT kind FROM plan_steps WHERE project_id = ? ORDER BY position DESC LIMIT 1", {project})
                  .toString(),
              "close");
    ASSERT_TRUE(waitUntil([&] { return shownChild<QWidget>(tab, "stepRow:" + id) != nullptr; }));

    StepScreen *screen = owner.openStep(id, Form::pane);
    ASSERT_TRUE(owner.stepLoaded());
    bool paneClosed = false;
    // Takes the place of the split view, which would close the pane when asked. The flag is read
    // after the removal.
    owner.scope->setOnClose([&] { paneClosed = true; });
    ASSERT_NE(screen->menuButton(), nullptr);
    EXPECT_EQ(screen->menuButton()->toolTip(), "Change this step");

    pickMenu(owner, "Rename the step");
    // Asks for the text as well as for a sheet, because the menu's own sheet might still be the
    // top one at this moment.
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet(owner.window.get())) != nullptr && shows(form, "Name"); }));
    typeInto(form, "Wall panels");
    buttonIn(form, "Save")->click();
    finishMenu();
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Wall panels"); }));

    pickMenu(owner, "Leave it out of this project");
    // Leaving out asks nothing more, so the action can be awaited straight away. Renaming and
    // removing need their second sheet answered before this call.
    finishMenu();
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "Left out"; }));
    // The message and the step read again can arrive in different turns of the event loop, so each
    // has its own wait.
    ASSERT_TRUE(waitUntil([&] { return screen->step()->state == PlanStep::leftOut; }));
    EXPECT_FALSE(shows(screen, "+ Add a file"));

    pickMenu(owner, "Turn it on again");
    finishMenu();
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "Back in the plan"; }));
    // A step brought back starts again as not started.
    ASSERT_TRUE(waitUntil([&] { return screen->step()->state == "not_started"; }));

    pickMenu(owner, "Remove the step");
    Sheet *ask = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (ask = topSheet(owner.window.get())) != nullptr && shows(ask, "Remove this step?"); }));
    buttonIn(ask, "Remove")->click();
    finishMenu();
    // Removed from a split view's pane: the pane closes.
    ASSERT_TRUE(waitUntil([&] { return paneClosed; }));
    // Closing went through the pane's handler and no route was closed, so the page around the pane
    // stays where it is.
    EXPECT_TRUE(owner.nav.closed.isEmpty());
    // The lookup uses the new name. Under the old one it would come back empty after the rename
    // alone and prove nothing about the removal.
    EXPECT_TRUE(stepId("Sharma residence", "Wall panels").isEmpty());
    // The step's row is gone by now, but its events remain, each under the name the step had at
    // the time. Both names are therefore asked for, and rowid gives the order in which they were
    // written.
    QStringList types;
    for (const QSqlRecord &r : server->db().all(
             "SELECT type FROM plan_events WHERE step_name IN ('Wall panelling', 'Wall panels') ORDER BY rowid"))
        types << r.value(0).toString();
    EXPECT_EQ(types, (QStringList{"added", "renamed", "left_out", "brought_back", "removed"}));
}

TEST_F(PlanFlowTest, InlineUnfoldsOneWorkStepAndOpensTheOthers) {
    const QString project = projectId("Sharma residence");
    PlanPerson &asha = as("asha");
    ProjectScreen *ps = asha.openPlan(project, {390, 844});
    PlanTab *tab = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tab = ps->planTab()) && tab->loaded()->showing() == Loaded::Showing::data; }));
    EXPECT_FALSE(tab->fullLayout());
    const QString app = stepId("Sharma residence", "Home automation app");
    const QString material = stepId("Sharma residence", "Material purchase");
    const QString check = stepId("Sharma residence", "Concept check");
    const QString ceiling = stepId("Sharma residence", "False ceiling");
    // The rows as shown now (the ones replaced go a turn later).
    auto head = [&](const QString &id) -> PlanStepHead * {
        // Old and new rows can carry the same object name for a moment, so the first match is not
        // good enough. isVisibleTo asks whether the row would show within its window, which rules
        // out the hidden ones whatever the state of the window itself.
        for (PlanStepHead *h : tab->findChildren<PlanStepHead *>("stepRow:" + id))
            if (h->isVisibleTo(tab->window())) return h;
        return nullptr;
    };
    // Lists the steps whose rows have their tasks open. Comparing the whole list with one id
    // checks two things at once: that this step is open and that no other is.
    auto unfolded = [&]() {
        QStringList out;
        for (PlanStepRow *r : tab->findChildren<PlanStepRow *>())
            if (r->tasks() && r->isVisibleTo(tab->window())) out << r->stepId();
        return out;
    };
    ASSERT_NE(head(app), nullptr);
    // 3 of 4 tasks done: a bar three quarters full.
    EXPECT_EQ(head(app)->subLine(), "3 of 4 tasks");
    ASSERT_TRUE(head(app)->hasProgress());
    EXPECT_DOUBLE_EQ(head(app)->progress(), 0.75);
    // A check step names its checker where a work step counts its tasks, and so it has no bar.
    EXPECT_EQ(head(check)->subLine(), "Nandini checks");
    EXPECT_FALSE(head(check)->hasProgress());
    EXPECT_EQ(head(check)->trailing(), "");
    EXPECT_EQ(head(ceiling)->trailing(), "");
    EXPECT_FALSE(head(ceiling)->tappable());

    head(app)->click();
    ASSERT_TRUE(waitUntil([&] { return unfolded() == QStringList{app}; }));
    EXPECT_EQ(head(app)->trailing(), "expand_more");
    StepTasks *tasks = shownChild<StepTasks>(tab, "stepTasks:" + app);
    ASSERT_NE(tasks, nullptr);
    // All four titles are listed, the three done ones included, in line with the "3 of 4 tasks" on
    // the row.
    ASSERT_TRUE(waitUntil([&] { return tasks->shownTitles().size() == 4; }));
    // Opening a second step folds the first, and a click on the open step folds it again, so at
    // most one is unfolded.
    head(material)->click();
    ASSERT_TRUE(waitUntil([&] { return unfolded() == QStringList{material}; }));
    head(material)->click();
    ASSERT_TRUE(waitUntil([&] { return unfolded().isEmpty(); }));

    // A check step opens its screen instead of unfolding.
    head(check)->click();
    // Nothing is expected to unfold, so there is no condition to wait for. Pending events are let
    // run instead, to give a wrong unfolding the chance to show.
    settle();
    EXPECT_TRUE(unfolded().isEmpty());
    EXPECT_EQ(asha.nav.pushed.value(asha.nav.pushed.size() - 1), "/step/" + check);

    // A left-out step is turned on from its row.
    LinkText *turnOn = nullptr;
    for (LinkText *l : tab->findChildren<LinkText *>("turnOn:" + ceiling))
        if (l->isVisibleTo(tab->window())) turnOn = l;
    ASSERT_NE(turnOn, nullptr);
    turnOn->click();
    ASSERT_TRUE(waitUntil([&] { return snack(tab) == "Back in the plan"; }));
    EXPECT_EQ(stepState(ceiling), "not_started");
    // The row is looked up again on each try, because the list is rebuilt after the change. The
    // null check covers the moment when no such row is visible.
    ASSERT_TRUE(waitUntil([&] { return head(ceiling) && head(ceiling)->tappable(); }, std::chrono::seconds(15)));
}

TEST_F(PlanFlowTest, FullLayoutPanelFollowsTheChoiceAndKeepsItOverARefetch) {
    const QString project = projectId("Sharma residence");
    PlanPerson &asha = as("asha");
    // At 1280 wide the tab shows its list and a panel side by side. At 1000, further down, it does
    // not, so the switch lies between these two widths.
    ProjectScreen *ps = asha.openPlan(project, {1280, 800});
    PlanTab *tab = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tab = ps->planTab()) && tab->loaded()->showing() == Loaded::Showing::data; }));
    ASSERT_TRUE(waitUntil([&] { return shownChild<StepPanel>(tab) != nullptr; }));
    EXPECT_TRUE(tab->fullLayout());
    // Nothing opened: the first work step at work.
    EXPECT_EQ(shownChild<StepPanel>(tab)->stepId(), stepId("Sharma residence", "Material purchase"));
    const QString app = stepId("Sharma residence", "Home automation app");
    shownChild<PlanStepHead>(tab, "stepRow:" + app)->click();
    // The panel may be replaced while the choice changes, so it is tested for null before its step
    // is asked for.
    ASSERT_TRUE(waitUntil([&] { return shownChild<StepPanel>(tab) && shownChild<StepPanel>(tab)->stepId() == app; }));
    auto steps = stepsProvider(*asha.c, project);
    // Taken before the announcement, so that a higher number can only mean a new read. Without
    // that wait the checks below might look at the tab before the refetch had happened and pass
    // for nothing.
    const quint64 before = steps->version();
    asha.c->doing().changed({"project:" + project});
    ASSERT_TRUE(waitUntil([&] { return steps->version() > before; })) << "the plan is read again";
    settle();
    // Checks the stored choice and the panel separately, since the panel also shows a step when
    // nothing is chosen.
    EXPECT_EQ(tab->openStep(), std::optional<QString>(app));
    EXPECT_EQ(shownChild<StepPanel>(tab)->stepId(), app);
    // Narrower: the same choice unfolds its row.
    asha.window->resize(1000, 800);
    ASSERT_TRUE(waitUntil([&] { return !tab->fullLayout() && shownChild<StepPanel>(tab) == nullptr; }));
    PlanStepRow *row = nullptr;
    for (PlanStepRow *r : tab->findChildren<PlanStepRow *>())
        if (r->stepId() == app && r->isVisibleTo(tab->window())) row = r;
    ASSERT_NE(row, nullptr);
    // Having its tasks is what makes a row unfolded in the narrow layout.
    EXPECT_NE(row->tasks(), nullptr);
}

// The open step belongs to the project, not to one tab: a second plan tab of the
// project shows the same step open, another project's tab none; once no plan
// tab of the project is left, it is forgotten.
TEST_F(PlanFlowTest, TheOpenStepIsKeptPerProjectAndForgottenWithItsTabs) {
    const QString project = projectId("Sharma residence");
    const QString app = stepId("Sharma residence", "Home automation app");
    PlanPerson &asha = as("asha");
    ProjectScreen *first = asha.openPlan(project, {390, 844});
    PlanTab *tab = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (tab = first->planTab()) && tab->loaded()->showing() == Loaded::Showing::data; }));
    ASSERT_NE(shownChild<PlanStepHead>(tab, "stepRow:" + app), nullptr);
    shownChild<PlanStepHead>(tab, "stepRow:" + app)->click();
    ASSERT_TRUE(waitUntil([&] { return tab->openStep() == std::optional<QString>(app); }));

    // A second project screen of the same project, beside it in the same window.
    auto *second = new ProjectScreen(*asha.c, project, "plan");
    // Adding a screen to the layout makes it a child of the window. All three screens live side by
    // side, so their tabs can be compared at the same moment.
    asha.window->layout()->addWidget(second);
    auto *other = new ProjectScreen(*asha.c, projectId("Lotus cafe fit-out"), "plan");
    asha.window->layout()->addWidget(other);
    ASSERT_TRUE(waitUntil([&] { return second->planTab() && other->planTab(); }));
    EXPECT_EQ(second->planTab()->openStep(), std::optional<QString>(app));
    EXPECT_EQ(other->planTab()->openStep(), std::nullopt);
    // Folded in one, folded in the other.
    second->planTab()->setOpenStep(std::nullopt);
    // Read without a wait: both tabs look at one shared value, so a change made through one is
    // seen through the other at once.
    EXPECT_EQ(tab->openStep(), std::nullopt);
    tab->setOpenStep(app);
    EXPECT_EQ(second->planTab()->openStep(), std::optional<QString>(app));

    // Goes first so that one tab of the project remains, which must be enough to keep the value.
    // The settle gives a release that runs a turn later the time to happen, otherwise the next
    // check would come too early.
    delete second;
    settle();
    EXPECT_TRUE(asha.c->part<SharedState>().isAlive(QString::fromLatin1(kPlanOpenStep.name), project))
        << "kept while a plan tab of the project is shown";
    // The tab pointer belongs to this screen and must not be used after this line.
    delete first;
    delete other;
    settle();
    EXPECT_FALSE(asha.c->part<SharedState>().isAlive(QString::fromLatin1(kPlanOpenStep.name), project));
    ProjectScreen *again = asha.openPlan(project, {390, 844});
    ASSERT_TRUE(waitUntil([&] { return again->planTab() != nullptr; }));
    // The new tab starts with nothing open, so the earlier choice did not survive anywhere else.
    EXPECT_EQ(again->planTab()->openStep(), std::nullopt);
}

// The open step lives while the plan is the tab shown: at full width, Tasks
// chosen and then Plan again shows the plan as a first visit does.
TEST_F(PlanFlowTest, TheOpenStepIsForgottenOnceAnotherTabIsChosen) {
    const QString project = projectId("Sharma residence");
    const QString app = stepId("Sharma residence", "Home automation app");
    PlanPerson &asha = as("asha");
    ProjectScreen *ps = asha.openPlan(project, {1400, 900});
    PlanTab *tab = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tab = ps->planTab()) && tab->loaded()->showing() == Loaded::Showing::data; }));
    ASSERT_TRUE(waitUntil([&] { return shownChild<StepPanel>(tab) != nullptr; }));
    const QString first = shownChild<StepPanel>(tab)->stepId();
    // The step shown by default has to differ from the one clicked. If they were the same, a
    // forgotten choice could not be told from a kept one.
    ASSERT_NE(first, app);
    // Clicks the real tab button, by the index constants of project_tab, and lets the events that
    // follow the switch run.
    const auto choose = [&](int tabIndex) {
        ps->wideTabs()->buttons().at(tabIndex)->click();
        settle();
    };
    // The second round shows that a choice can be made, kept and forgotten again after the plan
    // has come back, and not just on the first visit.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        shownChild<PlanStepHead>(tab, "stepRow:" + app)->click();
        ASSERT_TRUE(
            waitUntil([&] { return shownChild<StepPanel>(tab) && shownChild<StepPanel>(tab)->stepId() == app; }));
        choose(project_tab::tasks);
        EXPECT_EQ(shownChild<StepPanel>(tab), nullptr);
        // The tab object still exists here and is merely not shown; the loop goes on using it
        // afterwards. So hiding the plan is enough to drop the value, without deleting the tab.
        EXPECT_FALSE(asha.c->part<SharedState>().isAlive(QString::fromLatin1(kPlanOpenStep.name), project));
        choose(project_tab::plan);
        ASSERT_TRUE(
            waitUntil([&] { return shownChild<StepPanel>(tab) && shownChild<StepPanel>(tab)->stepId() == first; }));
        // The panel shows a step while nothing is stored: it is the default for an empty choice,
        // not a choice of its own.
        EXPECT_EQ(tab->openStep(), std::nullopt);
    }
}

// After a footer action on the step's slide-over the pressed button goes; the
// keys stay with the slide-over, so Escape still closes it.
TEST_F(PlanFlowTest, EscapeClosesTheStepSlideOverAfterAFooterAction) {
    const QString id = stepId("Lotus cafe fit-out", "Design concept");
    server->db().run("UPDATE tasks SET status = 'done' WHERE step_id = ? AND status <> 'cancelled'", {id});
    // Puts the step where a hand-in by Ravi would leave it, so that Asha is offered the approval
    // at once.
    server->db().run("UPDATE plan_steps SET state = 'waiting_check', handed_in_by = ? WHERE id = ?",
                     {userId("ravi"), id});
    PlanPerson &asha = as("asha");
    asha.window = std::make_unique<QWidget>();
    testing_support::showsClient(asha.window.get(), *asha.c);
    auto *lay = new QVBoxLayout(asha.window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    // Stands for the page behind the slide-over, which needs something to lie on.
    lay->addWidget(new QWidget);
    asha.window->resize(1400, 900);
    Navigation::attach(asha.window.get(), &asha.nav);
    asha.window->show();
    // Qt reports a focus widget only while a window of the application is active, and the last
    // part of this test depends on it.
    QApplication::setActiveWindow(asha.window.get());
    settle();
    // The screen is set by hand because it goes into a slide-over instead of the window that
    // openStep makes. It has to be set before stepLoaded is asked.
    asha.step = new StepScreen(*asha.c, id);
    auto *scope = new PaneScope(PaneKind::slide);
    scope->setContent(asha.step);
    // Counts instead of setting a flag, so that a second dismissal from the same key would fail
    // the test too.
    int dismissed = 0;
    (new SlideOverPage(
         scope, [&] { ++dismissed; }, asha.window.get()))
        ->show();
    ASSERT_TRUE(asha.stepLoaded());
    ZdButton *approve = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (approve = footerButton(asha.step, "Approve this step")) && approve->isEnabled(); }));
    // Sends a real press and release, which can move the keyboard focus to the button as a
    // person's click does. A plain click() call would leave the focus alone and miss the case
    // tested here.
    QTest::mouseClick(approve, Qt::LeftButton);
    // Waits for the bar to go as well, since it takes the pressed button with it. That is the
    // moment at which the focus could be lost.
    ASSERT_TRUE(waitUntil([&] { return stepState(id) == "finished" && asha.step->footBar() == nullptr; }));
    settle();
    // The key goes to whatever holds the focus now, not to the slide-over directly, so the test
    // fails if the focus ended up outside it.
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "something keeps the keys";
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(PlanFlowTest, BadAnswersShowTheErrorAndChangeNothing) {
    const QString id = stepId("Sharma residence", "Concept check");
    PlanPerson &owner = as("owner");
    // Just the next read of this step fails, so the retry below gets a real answer.
    server->faults().failNext("GET", "/api/v1/steps/" + id + "/", 500);
    StepScreen *screen = owner.openStep(id);
    ASSERT_TRUE(waitUntil([&] { return screen->loaded()->showing() == Loaded::Showing::error; }));
    // With no step loaded there is no project name for the title, so the plain word stands in.
    EXPECT_EQ(screen->params().title, "Step");
    EXPECT_EQ(screen->footBar(), nullptr);
    EXPECT_EQ(screen->menuButton(), nullptr);

    // Try again fetches it; then a refused approval keeps the step as it was.
    screen->loaded()->findChild<ZdButton *>()->click();
    ASSERT_TRUE(owner.stepLoaded());
    ASSERT_TRUE(waitUntil([&] { return screen->params().title == "Sharma residence"; }));
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Step 3 of 8"); }));
    // Makes the server answer as if someone else had moved the step on, although its row stays as
    // it was.
    server->faults().failNext(
        "POST", "/api/v1/steps/" + id + "/approve/", 409,
        R"({"error": {"code": "conflict", "message": "This step has changed. Look at it again.", "fields": {}}})");
    ASSERT_TRUE(waitUntil([&] { return footerButton(screen, "Approve this step") != nullptr; }));
    footerButton(screen, "Approve this step")->click();
    // The server's own message is shown word for word.
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "This step has changed. Look at it again."; }));
    EXPECT_EQ(stepState(id), "waiting_check");
    EXPECT_NE(footerButton(screen, "Send back for changes"), nullptr);
    // A button that waits while an action runs has to come back when the action fails, or the
    // person could not go on without reloading.
    EXPECT_TRUE(footerButton(screen, "Send back for changes")->isEnabled());
}

TEST_F(PlanFlowTest, AddAFileToAStepAtWork) {
    const QString id = stepId("Sharma residence", "Material purchase");
    PlanPerson &asha = as("asha");
    StepScreen *screen = asha.openStep(id);
    ASSERT_TRUE(asha.stepLoaded());
    // No file chosen: nothing is sent.
    LinkText *link = shownChild<LinkText>(screen, "addFile");
    ASSERT_NE(link, nullptr);
    link->click();
    settle();
    // The picker has no answer yet, which counts as a cancelled choice, so the request log must
    // stay empty.
    EXPECT_EQ(requests("POST", "/steps/" + id + "/attachments/"), 0);

    QFile file(dir.filePath("quote.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Plywood, 18 mm, 12 sheets");
    // Closing writes out the buffered text, so the upload reads the whole file.
    file.close();
    asha.picker->answer = file.fileName();
    // The link is looked up again and not reused, because the screen may have rebuilt its body
    // since the first click.
    shownChild<LinkText>(screen, "addFile")->click();
    ASSERT_TRUE(waitUntil([&] { return snack(screen) == "File added"; }));
    // The message alone would not show that the step was read again; the attachment in the step's
    // data does.
    ASSERT_TRUE(waitUntil([&] { return screen->step()->attachments.size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return shows(screen, "quote.txt"); }));
    EXPECT_TRUE(shows(screen, "Files"));

    // A finished step takes no more files.
    try {
        await(asha.c->apiProvider().upload("/steps/" + stepId("Sharma residence", "Design concept") + "/attachments/",
                                           UploadFile{"quote.txt", file.fileName()}));
        ADD_FAILURE() << "a finished step took a file";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 409);
    }
}

// The stand-in's side: rights, a step that moved on, and steps with tasks.
TEST_F(PlanFlowTest, StandinRefusesWhatIsNotAllowed) {
    const QString check = stepId("Sharma residence", "Concept check");
    PlanPerson &kabir = as("kabir"); // a helper
    PlanPerson &owner = as("owner");
    // Turns both outcomes into a number, so that each rule below fits on one line. Any success
    // counts as 200, whatever code the server really sent.
    auto status = [](PlanPerson &p, const QString &path, QJsonObject body = {}) {
        try {
            await(p.c->apiProvider().post(path, body));
            return 200;
        } catch (const ApiError &e) {
            return e.status;
        }
    };
    // The order of these calls matters. The first three are refused and must leave the step
    // waiting for check, because the approval after them succeeds only from that state.
    EXPECT_EQ(status(kabir, "/steps/" + check + "/approve/"), 403);
    EXPECT_EQ(status(kabir, "/steps/" + check + "/return/", {{"reason", "no"}}), 403);
    // The owner has the right to send back, so this refusal is about the reason: two blanks count
    // as none.
    EXPECT_EQ(status(owner, "/steps/" + check + "/return/", {{"reason", "  "}}), 400);
    EXPECT_EQ(status(owner, "/steps/" + check + "/approve/"), 200);
    // The second approval of the same hand-in finds it moved on.
    EXPECT_EQ(status(owner, "/steps/" + check + "/approve/"), 409);

    // A step with tasks is never offered for removal, nor removed.
    const QString carpentry = stepId("Sharma residence", "Carpentry");
    const QJsonValue step = await(owner.c->apiProvider().get("/steps/" + carpentry + "/"));
    // Reads the list from the raw answer. A step with tasks can still be left out of the plan, but
    // not removed, and the delete below checks that the server holds to what it offered.
    EXPECT_FALSE(step.toObject().value("allowed_actions").toArray().contains("remove"));
    EXPECT_TRUE(step.toObject().value("allowed_actions").toArray().contains("leave_out"));
    try {
        await(owner.c->apiProvider().del("/steps/" + carpentry + "/"));
        ADD_FAILURE() << "removed a step with tasks";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 409);
    }
    // The refused delete must also have left the row in place.
    EXPECT_FALSE(stepId("Sharma residence", "Carpentry").isEmpty());
    // Finishing with open tasks is refused with the reason.
    const QString material = stepId("Sharma residence", "Material purchase");
    try {
        // The owner is used here, so the refusal comes from the open tasks and not from a lack of
        // rights.
        await(owner.c->apiProvider().post("/steps/" + material + "/finish/", QJsonObject{}));
        ADD_FAILURE() << "finished with open tasks";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 409);
        EXPECT_TRUE(e.message.contains("still open")) << e.message.toStdString();
    }
    // A helper may not add a step.
    try {
        await(kabir.c->apiProvider().post("/projects/" + projectId("Sharma residence") + "/steps/",
                                          QJsonObject{{"name", "X"}, {"track", "common"}}));
        ADD_FAILURE() << "a helper added a step";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 403);
    }
}

} // namespace
} // namespace plan_tests
