// The project screen in the whole window, signed in to the demo company of the
// in-process stand-in: the menu's writes, changing people, the purchases tab,
// bad answers, the stand-in's refusals, and pictures of every tab.
#include "core/api.h"
#include "core/api_error.h"
#include "core/change_keys.h"
#include "project_fixture.h"
#include "screens/project/project_overview.h"
#include "screens/project/project_purchase_tab.h"
#include "screens/project/project_screen.h"
#include "screens/project/project_tasks_tab.h"
#include "ui/kit/button.h"
#include "ui/kit/field.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/loaded.h"
#include "ui/kit/notes.h"
#include "ui/kit/pills.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text.h"
#include "ui/kit/tick.h"
#include "ui/kit/toast.h"
#include "ui/lists/swipe_pager.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/theme_apply.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace project_tests;

namespace {

// Adds two steps to the fixture: one pushes a project's route and waits for its screen, the other
// runs a menu entry and lets its effects land. The pushed screen can be null when the wait fails,
// so the tests assert it before use.
class ProjectScreens : public ProjectFixture {
protected:
    // Pushes the project's route and waits for its overview (or its failure).
    ProjectScreen *open(const QString &name, const QString &query = {}, bool waitForData = true) {
        const QString id = projectId(name);
        return push<ProjectScreen>("/project/" + id + query, [id, waitForData](ProjectScreen *s) {
            // The id check keeps the wait from taking a screen of another project, as when one
            // test opens two. Without waitForData the screen counts as soon as it has its id;
            // tests of failing overviews need that, since project() stays empty there.
            return s->id() == id && (!waitForData || s->project());
        });
    }
    // Runs a menu entry as the menu would after it was picked.
    void runEntry(ProjectScreen *s, const QString &value) {
        // Started but not awaited, so control comes back to the test while a sheet opened by the
        // entry still waits for its answer.
        auto run = s->runMenuEntry(value);
        Q_UNUSED(run);
        settle();
    }
};

TEST_F(ProjectScreens, RenameHoldContinueAndOpenAgain) {
    enter();
    ProjectScreen *s = open("Sharma residence");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->tab(), project_tab::overview);
    const QString id = s->id();

    // An emptied name: the server's message under "Project name", the form stays.
    runEntry(s, "rename");
    Sheet *form = topSheet();
    ASSERT_TRUE(form);
    QList<ZdField *> fields = form->findChildren<ZdField *>();
    // The fields are reached by position, 0 for the project's name and 1 for the client, so a
    // field added or moved in the sheet breaks the steps below.
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->text(), "Sharma residence");
    EXPECT_EQ(fields[1]->text(), "Anil Sharma");
    // Blanks instead of an empty text, so the refusal also shows that a name is judged after
    // trimming.
    fields[0]->setText("   ");
    button(form, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return fields[0]->error().has_value(); }));
    EXPECT_EQ(*fields[0]->error(), "Give the project a name.");
    EXPECT_FALSE(form->finished());
    // Read from the database, not from the screen, to show that the refused save wrote nothing.
    EXPECT_EQ(stored("SELECT name FROM projects WHERE id = ?", {id}), "Sharma residence");

    // A good name closes the form; the title follows the announced keys.
    fields[0]->setText("  Sharma house  ");
    fields[1]->setText("Anil and Rekha Sharma");
    button(form, "Save")->click();
    // The new title needs a saved PATCH and a reload of the overview, so waiting for it covers the
    // whole round trip.
    ASSERT_TRUE(waitUntil([&] { return s->phoneTitle() == "Sharma house"; }));
    EXPECT_TRUE(Sheet::open(app).isEmpty());
    // The sent body already has "Sharma house" without the typed spaces, so the trimming happens
    // before the request leaves the client.
    EXPECT_EQ(server->lastBody("PATCH", "/projects/" + id + "/").value("name").toString(), "Sharma house");
    EXPECT_EQ(s->phoneSubtitle(), "Anil and Rekha Sharma");

    // Hold: the snack bar and the grey notice; continue takes it away.
    runEntry(s, "pause");
    ASSERT_TRUE(waitForToast("The project is on hold"));
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "This project is on hold"); }));
    // The menu is worked out from the reloaded status, so while the project is on hold its last
    // entry must be the one that ends the hold.
    EXPECT_EQ(projectMenu(s->project()->status, true).last().value, "run");
    runEntry(s, "run");
    ASSERT_TRUE(waitForToast("The project is running again"));
    ASSERT_TRUE(waitUntil([&] { return !showsText(s, "This project is on hold"); }));

    // A closed project opens again with a reason.
    ProjectScreen *closed = open("Greenfield villa");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(showsText(closed, "This project is closed"));
    runEntry(closed, "reopen");
    Sheet *ask = topSheet();
    ASSERT_TRUE(ask);
    auto *edit = ask->findChild<QPlainTextEdit *>();
    ASSERT_TRUE(edit);
    // The spaces around the reason are there to be trimmed: the plan event checked below must hold
    // the sentence without them.
    edit->setPlainText("  The client wants one more cupboard.  ");
    settle();
    button(ask, "Open again")->click();
    ASSERT_TRUE(waitForToast("The project is open again"));
    ASSERT_TRUE(waitUntil([&] { return closed->project()->status == "active"; }));
    // A plan event reads as "type|note", so this checks both that the reopening was recorded and
    // that the reason became its note.
    EXPECT_EQ(newestPlanEvent(closed->id()), "reopened|The client wants one more cupboard.");
    // Reopening changes more than the project's status: the plan's close step must be in progress
    // again too, or the plan would still count as closed.
    EXPECT_EQ(stored("SELECT state FROM plan_steps WHERE project_id = ? AND kind = 'close'", {closed->id()}),
              "in_progress");
    EXPECT_FALSE(showsText(closed, "This project is closed"));
}

TEST_F(ProjectScreens, ARefusedHoldChangesNothing) {
    enter();
    ProjectScreen *s = open("Lotus cafe fit-out");
    ASSERT_TRUE(s);
    // Closed meanwhile, while the menu still shows the status as last loaded.
    server->run("UPDATE projects SET status = 'closed' WHERE id = ?", {s->id()});
    // The database was changed behind the client's back, so the screen still takes the project for
    // active and sends the hold, which the server then refuses.
    runEntry(s, "pause");
    ASSERT_TRUE(waitForToast("This project is closed. Open it again to change it."));
    // The screen and the database differ on purpose here: the refusal leaves the loaded copy as it
    // was and does not write a guessed status into it.
    EXPECT_EQ(s->project()->status, "active");
    EXPECT_EQ(stored("SELECT status FROM projects WHERE id = ?", {s->id()}), "closed");
}

TEST_F(ProjectScreens, ChangingPeople) {
    enter();
    ProjectScreen *s = open("Sharma residence");
    ASSERT_TRUE(s);
    const QString id = s->id();
    const QString path = "/projects/" + id + "/";
    const QString kabir = userIdByFirstName("Kabir");

    // A current helper chosen as manager leaves the helpers sheet and the sent list.
    s->changePeopleNow();
    Sheet *form = nullptr;
    // The form comes up only after the member list has been read, so it cannot be expected right
    // after the call.
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet()) != nullptr; }));
    Pill *kabirAsManager = pill(form, "Manager", "Kabir");
    ASSERT_TRUE(kabirAsManager);
    kabirAsManager->click();
    settle();
    button(form, "Next: helpers")->click();
    Sheet *helpers = nullptr;
    // The helpers sheet opens on top of the form, which stays open below it. Comparing with the
    // form tells the two apart, and the second test rules out the moment when there is no sheet.
    ASSERT_TRUE(waitUntil([&] { return (helpers = topSheet()) != form && helpers; }));
    const QStringList rows = tickRows(helpers);
    for (const QString &r : rows) EXPECT_FALSE(r.startsWith("Kabir")) << r.toStdString();
    EXPECT_TRUE(rows.contains("Meera Iyer+") || rows.join(",").contains("Meera")) << rows.join(",").toStdString();
    button(helpers, "Save")->click();
    // One Save ends both sheets: the helpers sheet and the form below it are gone once the server
    // has accepted the change.
    ASSERT_TRUE(waitUntil([&] { return Sheet::open(app).isEmpty(); }));
    // Manager and helpers travel in one PATCH. Kabir has to be missing from the helper list
    // because the server refuses a manager who is also a helper, as StandinRefusals checks.
    const QJsonObject body = server->lastBody("PATCH", path);
    EXPECT_EQ(body.value("manager_id").toString(), kabir);
    EXPECT_FALSE(body.value("helper_ids").toArray().toVariantList().contains(kabir));
    ASSERT_TRUE(waitUntil([&] { return s->project()->manager.id == kabir; }));
    // Nothing follows the bar, because a change of people is recorded without a note.
    EXPECT_EQ(newestPlanEvent(id), "people|");

    // Dismissing the helpers sheet sends nothing and closes the form too.
    const int sent = server->count("PATCH", path);
    s->changePeopleNow();
    // The last form may still be on its way out: wait for the new one.
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet()) != nullptr && button(form, "Next: helpers"); }));
    button(form, "Next: helpers")->click();
    ASSERT_TRUE(waitUntil([&] { return (helpers = topSheet()) != form && helpers; }));
    helpers->dismiss();
    ASSERT_TRUE(waitUntil([&] { return Sheet::open(app).isEmpty(); }));
    EXPECT_EQ(server->count("PATCH", path), sent);

    // The checker as manager: the server's message under "Checker", the form stays.
    s->changePeopleNow();
    ASSERT_TRUE(waitUntil([&] { return (form = topSheet()) != nullptr; }));
    // The pills go by first name, so only the first word of the full name is used. This needs a
    // demo project that has a checker.
    const QString checkerName = s->project()->checker->fullName.split(' ').first();
    pill(form, "Manager", checkerName)->click();
    settle();
    button(form, "Next: helpers")->click();
    ASSERT_TRUE(waitUntil([&] { return (helpers = topSheet()) != form && helpers; }));
    button(helpers, "Save")->click();
    // Both conditions are needed: the message must stand in the form, and one open sheet means
    // that the helpers sheet has closed and left the form to be corrected.
    ASSERT_TRUE(waitUntil([&] {
        return showsText(form, "The checker cannot be the manager or a helper of the same project.") &&
               Sheet::open(app).size() == 1;
    }));
    EXPECT_FALSE(form->finished());
    form->dismiss();
}

TEST_F(ProjectScreens, MembersThatDoNotLoadOpenNoForm) {
    enter();
    ProjectScreen *s = open("Sharma residence");
    ASSERT_TRUE(s);
    const QString org = container->orgIdProvider().value();
    // One failure is enough, since changing people starts with reading the members of the current
    // company.
    server->failNext("GET", "/orgs/" + org + "/members/", 500);
    s->changePeopleNow();
    ASSERT_TRUE(waitForToast("The server had a problem. Try again in a moment."));
    EXPECT_TRUE(Sheet::open(app).isEmpty());
    // The path is a prefix, so this covers a PATCH to any project, not just the opened one.
    EXPECT_EQ(server->count("PATCH", "/projects/"), 0);
}

TEST_F(ProjectScreens, PurchasesTabGroupsAndStrip) {
    enter();
    ProjectScreen *s = open("Orchid office, 3rd floor", "?tab=money");
    ASSERT_TRUE(s);
    // The address said "money", yet the purchase tab is shown; "?tab=purchase" in the next tests
    // leads to the same tab.
    EXPECT_EQ(s->tab(), project_tab::purchase);
    ProjectPurchaseTab *tab = s->purchaseTab();
    ASSERT_TRUE(waitUntil([&] { return tab->strip() != nullptr; }));
    QStringList labels;
    for (const ProjectPurchaseGroup &g : tab->groups()) labels << g.lamp.label;
    // The order matters as well as the words: the index used below relies on "Received" being
    // third.
    EXPECT_EQ(labels, (QStringList{"Asked", "Ordered", "Received", "Cancelled"}));
    // Amounts are grouped the Indian way, the last three digits first and then pairs: 176450.50
    // becomes 1,76,450.50.
    EXPECT_EQ(tab->groups()[2].total, "₹1,76,450.50");
    EXPECT_EQ(tab->strip()->figures()[0].label, "Order value");

    // The strip opens the money screen.
    tab->strip()->tap();
    ASSERT_TRUE(waitUntil([&] { return view()->router().location() == "/project/" + s->id() + "/money"; }));
}

// A tab not yet handed its project shows nothing, also when the owner flag
// changes meanwhile; given the project, it shows its groups.
TEST_F(ProjectScreens, APurchaseTabWaitsForItsProject) {
    enter();
    const QString id = projectId("Orchid office, 3rd floor");
    // Built on its own, without a ProjectScreen that would hand it the project, so the time before
    // setProject can be held open for as long as the test likes.
    ProjectPurchaseTab tab(*container, id);
    ASSERT_TRUE(container->isOwnerProvider().value());
    const QString other = stored("SELECT id FROM orgs WHERE name = 'Kulkarni Woodworks'", {});
    ASSERT_FALSE(other.isEmpty());
    container->sessionController().chooseOrg(other);
    // Choosing a company where the signed-in user is not the owner turns the flag, which is the
    // change the waiting tab must survive without building anything.
    ASSERT_TRUE(waitUntil([&] { return !container->isOwnerProvider().value(); }));
    settle();
    EXPECT_TRUE(tab.groups().isEmpty());
    EXPECT_EQ(tab.findChild<Loaded *>(), nullptr) << "nothing is built before the project";
    // No finance request either: the tab must not start its readers for a project it has not been
    // given.
    EXPECT_EQ(server->count("GET", "/projects/" + id + "/finance/"), 0);
    container->sessionController().chooseOrg(stored("SELECT id FROM orgs WHERE name = 'Demo Interiors'", {}));
    // The flag must be back before the project is handed over, so that the groups are built for
    // the owner in the right company.
    ASSERT_TRUE(waitUntil([&] { return container->isOwnerProvider().value(); }));
    const QJsonObject overview = await(container->apiProvider().get("/projects/" + id + "/")).toObject();
    tab.setProject(Project::fromJson(overview));
    ASSERT_TRUE(waitUntil([&] { return tab.groups().size() == 4; }));
}

TEST_F(ProjectScreens, FinanceRefusedShowsGroupsWithoutStrip) {
    enter();
    const QString id = projectId("Orchid office, 3rd floor");
    // Refused up to 100 times, so a second read cannot bring the real figures and make the strip
    // appear after all.
    server->failNext("GET", "/projects/" + id + "/finance/", 403, {}, 100);
    ProjectScreen *s = open("Orchid office, 3rd floor", "?tab=purchase");
    ASSERT_TRUE(s);
    ProjectPurchaseTab *tab = s->purchaseTab();
    // Waiting for the groups alone would not do: the strip is also missing before the finance
    // request has gone out, and the check below would then prove nothing.
    ASSERT_TRUE(waitUntil(
        [&] { return tab->groups().size() == 4 && server->count("GET", "/projects/" + id + "/finance/") > 0; }));
    settle();
    EXPECT_EQ(tab->strip(), nullptr);
}

TEST_F(ProjectScreens, BadOverviewAnswers) {
    enter();
    const QString id = projectId("Sharma residence");
    const QString overview = "/projects/" + id + "/overview/";
    // Only the first overview request fails, so "Try again" meets a working server.
    server->failNext("GET", overview, 500);
    ProjectScreen *s = open("Sharma residence", {}, false);
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->loaded()->showing() == Loaded::Showing::error; }));
    // Without an overview there is no name to show, so the title falls back to a general word.
    EXPECT_EQ(s->phoneTitle(), "Project");
    EXPECT_TRUE(shown<IconAction>(s).isEmpty()) << "no chat or more before the overview";
    // Both counts are taken before the retry: this one shows later that no steps were read during
    // the failure, the other is the base for counting the retry.
    const int steps = server->count("GET", "/projects/" + id + "/steps/");
    const int before = server->count("GET", overview);
    ZdButton *retry = button(s->loaded(), "Try again");
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return s->project().has_value(); }));
    // Exactly one more request: a retry that started two reads would fail here.
    EXPECT_EQ(server->count("GET", overview), before + 1);
    EXPECT_EQ(steps, 0) << "the tabs' readers start only with the overview";
    EXPECT_TRUE(waitUntil([&] { return server->count("GET", "/projects/" + id + "/steps/") == 1; }));

    // An overview without its project.
    const QString other = projectId("Lotus cafe fit-out");
    // The status is 200 and the JSON is valid, so this failure arises when the answer is read, not
    // from the transport. It must still end in the error state instead of a half-built screen.
    server->failNext("GET", "/projects/" + other + "/overview/", 200, R"({"lists": {}})", 100);
    ProjectScreen *broken = open("Lotus cafe fit-out", {}, false);
    ASSERT_TRUE(broken);
    ASSERT_TRUE(waitUntil([&] { return broken->loaded()->showing() == Loaded::Showing::error; }));
    EXPECT_TRUE(showsText(broken->loaded(), "Something went wrong on this screen."));
}

TEST_F(ProjectScreens, TasksTabFilterLivesWhileShown) {
    enter();
    ProjectScreen *s = open("Sharma residence", "?tab=tasks");
    ASSERT_TRUE(s);
    ProjectTasksTab *tasks = s->tasksTab();
    ASSERT_TRUE(tasks->active());
    ASSERT_TRUE(waitUntil([&] { return tasks->list() && tasks->list()->showing() == Loaded::Showing::data; }));
    // Set through the shared state and not through the tab's own controls, to show that the tab
    // follows a value changed from elsewhere.
    sharedState(*container, kTaskFilter)->set("done");
    settle();
    EXPECT_EQ(tasks->filter(), "done");
    // The shown tab is a holder of the filter, so the value is still there after the event loop
    // has run.
    EXPECT_TRUE(container->part<SharedState>().isAlive(QString::fromLatin1(kTaskFilter.name)));
    // Another tab shown: the filter goes (one turn after its last holder).
    s->selectTab(project_tab::overview, false);
    settle();
    EXPECT_FALSE(container->part<SharedState>().isAlive(QString::fromLatin1(kTaskFilter.name)));
    s->selectTab(project_tab::tasks, false);
    // A filter made anew starts at "open"; the earlier "done" went away with its last holder.
    EXPECT_EQ(tasks->filter(), "open");
}

TEST_F(ProjectScreens, PhoneChromeFollowsTheTab) {
    enter();
    // Resized before the screen opens, so it is built as a phone screen with a pager from the
    // start.
    app->resize(390, 844);
    ProjectScreen *s = open("Sharma residence");
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->pager() != nullptr; }));
    // The footer belongs to the tab, not to the screen: the overview has none, while tasks and
    // purchases each bring their own button.
    EXPECT_EQ(s->params().footer, nullptr);
    s->selectTab(project_tab::tasks, false);
    settle();
    ASSERT_TRUE(s->params().footer);
    EXPECT_TRUE(button(s->params().footer, "New task"));
    s->selectTab(project_tab::purchase, false);
    settle();
    EXPECT_TRUE(button(s->params().footer, "Ask to buy"));

    // A sideways drag turns the page; an upright one does not.
    s->selectTab(project_tab::overview, false);
    settle();
    QWidget *target = s->pager()->page(0);
    // Starts 100 right of the middle, so a drag of 200 to the left stays on the page: at a width
    // of 390 it runs from x = 295 to x = 95.
    const QPoint from(target->width() / 2 + 100, 200);
    // Sends events straight to the page, with positions in its own coordinates. The held buttons
    // are passed separately, because on release the left button is the cause but is no longer
    // held.
    auto send = [&](QEvent::Type t, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(t, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Ten moves of 20 each, like a finger on its way, and not one jump to the end.
    for (int dx = 20; dx <= 200; dx += 20) send(QEvent::MouseMove, from - QPoint(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from - QPoint(200, 0), Qt::NoButton);
    ASSERT_TRUE(waitUntil([&] { return s->tab() == project_tab::plan; }));
    // The tab bar must follow a page turned by dragging, not only one chosen through selectTab.
    EXPECT_EQ(s->phoneTabs()->selected(), project_tab::plan);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Each 20 down comes with 5 to the left, so the drag ends 200 down and 50 left. It has some
    // sideways movement, but the upright part is four times as large.
    for (int dy = 20; dy <= 200; dy += 20) send(QEvent::MouseMove, from + QPoint(-dy / 4, dy), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(-50, 200), Qt::NoButton);
    // Nothing should happen, so there is no condition to wait for; the events just get time to
    // take effect before the check.
    settle();
    EXPECT_EQ(s->tab(), project_tab::plan);
}

TEST_F(ProjectScreens, ALiveChangeKeepsThePlace) {
    enter();
    app->resize(390, 700);
    ProjectScreen *s = open("Sharma residence");
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->pager() && s->overviewTab()->workingNowSection(); }));
    auto *page = qobject_cast<QScrollArea *>(s->pager()->page(project_tab::overview));
    ASSERT_TRUE(page);
    // A scroll bar cuts a value to its maximum, so the page must be tall enough before 150 is set,
    // or the place would be lost from the outset.
    ASSERT_TRUE(waitUntil([&] { return page->verticalScrollBar()->maximum() > 150; }));
    page->verticalScrollBar()->setValue(150);
    settle(10);
    ASSERT_EQ(page->verticalScrollBar()->value(), 150);
    const QString id = s->id();
    const int runs = server->count("GET", "/projects/" + id + "/overview/");
    // Announces the project's key though nothing was changed, so the overview is read again and
    // brings the same data. That separates the effect of a reload from that of new content.
    container->doing().changed({keys::project(id)});
    ASSERT_TRUE(waitUntil([&] { return server->count("GET", "/projects/" + id + "/overview/") > runs; }));
    settle(10);
    EXPECT_EQ(page->verticalScrollBar()->value(), 150) << "a refresh alone";
    // The write goes past the client, so the screen learns of it only through the key announced
    // next.
    server->run("UPDATE projects SET client = 'Anil S.' WHERE id = ?", {id});
    container->doing().changed({keys::project(id)});
    // The subtitle shows that the new answer has reached the screen; the scroll position means
    // something only after that.
    ASSERT_TRUE(waitUntil([&] { return s->phoneSubtitle() == "Anil S."; }));
    settle(10);
    EXPECT_EQ(page->verticalScrollBar()->value(), 150) << "with the title bar changed";
    EXPECT_EQ(s->tab(), project_tab::overview);
}

TEST_F(ProjectScreens, StandinRefusals) {
    enter();
    Api &api = container->apiProvider();
    const QString sharma = projectId("Sharma residence");
    const QString greenfield = projectId("Greenfield villa");
    // Gives the status of a refused call, and 200 for each call that did not throw, whatever
    // success status the server sent.
    auto status = [&](QCoro::Task<QJsonValue> call) {
        try {
            await(std::move(call));
            return 200;
        } catch (const ApiError &e) {
            return e.status;
        }
    };
    // Gives the names of the refused fields joined by commas, "(none)" when the call went through,
    // and an empty text for an error that names no field.
    auto fieldOf = [&](QCoro::Task<QJsonValue> call) {
        try {
            await(std::move(call));
        } catch (const ApiError &e) {
            return e.fields.keys().join(",");
        }
        return QString("(none)");
    };
    const QString kabir = userIdByFirstName("Kabir");
    const QString meera = userIdByFirstName("Meera");
    const QString asha = userIdByFirstName("Asha");
    // The status cannot be set by a plain PATCH; holding, continuing and reopening have their own
    // ways.
    EXPECT_EQ(fieldOf(api.patch("/projects/" + sharma + "/", {{"status", "closed"}})), "status");
    EXPECT_EQ(fieldOf(api.patch("/projects/" + sharma + "/", {{"helper_ids", QJsonArray{}}})), "helper_ids");
    EXPECT_EQ(fieldOf(api.patch("/projects/" + sharma + "/", {{"helper_ids", QJsonArray{asha}}})), "helper_ids")
        << "the manager is no helper";
    // Kabir is already a helper of this project, so making him the checker breaks the rule from
    // the other side.
    EXPECT_EQ(fieldOf(api.patch("/projects/" + sharma + "/", {{"checker_id", kabir}})), "checker_id");
    EXPECT_EQ(fieldOf(api.patch("/projects/" + sharma + "/", {{"manager_id", "nobody"}})), "manager_id");
    EXPECT_EQ(status(api.patch("/projects/" + greenfield + "/", {{"name", "New"}})), 409);
    // The project is not closed, so there is nothing to reopen: a conflict of state, not a bad
    // field.
    EXPECT_EQ(status(api.post("/projects/" + sharma + "/reopen/", QJsonObject{{"reason", "x"}})), 409);
    EXPECT_EQ(fieldOf(api.post("/projects/" + greenfield + "/reopen/", QJsonObject{{"reason", "  "}})), "reason");
    // A valid list passes, which shows that the refusals above came from their values and not from
    // the route or the signed-in user.
    EXPECT_EQ(status(api.patch("/projects/" + sharma + "/", {{"helper_ids", QJsonArray{kabir, meera}}})), 200);

    // Another company's owner is not told the project exists; a member may not change it.
    const auto other = server->tokens(otherCompanyOwner(*server));
    // From here on the calls are made as the other user, so the checks that need the owner must
    // stand above this line.
    await(api.setTokens(other.first, other.second));
    EXPECT_EQ(status(api.patch("/projects/" + sharma + "/", {{"name", "Mine"}})), 404);
    const auto member = server->tokens(kabir);
    await(api.setTokens(member.first, member.second));
    EXPECT_EQ(status(api.patch("/projects/" + sharma + "/", {{"name", "Mine"}})), 403);
    // Refused either way: 404 when the member cannot see the closed project.
    const int reopened = status(api.post("/projects/" + greenfield + "/reopen/", QJsonObject{{"reason", "x"}}));
    EXPECT_TRUE(reopened == 403 || reopened == 404) << reopened;
    EXPECT_EQ(stored("SELECT name FROM projects WHERE id = ?", {sharma}), "Sharma residence");
}

TEST_F(ProjectScreens, Pictures) {
    enter();
    const struct {
        const char *name;
        QSize size;
    } forms[] = {{"phone", {390, 844}}, {"wide", {1280, 800}}};
    for (bool dark : {false, true}) {
        // Applied before the screens are opened, so they are built in the theme that the picture
        // is named after.
        applyZdTheme(dark);
        for (const auto &form : forms) {
            app->resize(form.size);
            ProjectScreen *s = open("Sharma residence");
            ASSERT_TRUE(s);
            for (int tab = 0; tab < 4; ++tab) {
                s->selectTab(tab, false);
                // The purchase tab reads its groups by itself after the project is there, so a
                // picture taken at once would show it still loading.
                if (tab == project_tab::purchase) waitUntil([&] { return s->purchaseTab()->groups().size() > 0; });
                snap(app,
                     QString("project_%1_%2_%3").arg(form.name, project_tab::words()[tab], dark ? "dark" : "light"));
            }
            ProjectScreen *orchid = open("Orchid office, 3rd floor", "?tab=purchase");
            ASSERT_TRUE(orchid);
            waitUntil([&] { return orchid->purchaseTab()->strip() != nullptr; });
            snap(app, QString("project_%1_purchase_full_%2").arg(form.name, dark ? "dark" : "light"));
            ProjectScreen *closed = open("Greenfield villa");
            ASSERT_TRUE(closed);
            snap(app, QString("project_%1_closed_%2").arg(form.name, dark ? "dark" : "light"));
            home();
        }
    }
    // The theme outlives this test, so the light one is put back for whatever runs next in the
    // same process.
    applyZdTheme(false);
}

} // namespace
