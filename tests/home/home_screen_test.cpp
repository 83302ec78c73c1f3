// The dashboard and the new-task form against the in-process demo stand-in:
// what each person sees, the task given through the form, and pictures.
#include "core/api.h"
#include "core/container.h"
#include "core/format.h"
#include "core/shared_state.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "data/readers.h"
#include "screens/home/home_screen.h"
#include "screens/task_new/new_task_screen.h"
#include "screen_testing.h"
#include "standin.h"
#include "demo_company.h"
#include "test_support.h"
#include "ui/kit/action_button.h"
#include "ui/kit/button.h"
#include "ui/kit/field.h"
#include "ui/kit/loaded.h"
#include "ui/kit/link_text.h"
#include "ui/kit/pills.h"
#include "ui/kit/switch_row.h"
#include "ui/kit/icon.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::outputPath;
using testing_support::waitUntil;

namespace {

using testing_support::FakeNavigation;
using testing_support::settle;

using Person = testing_support::DemoPerson;

// QStringList::contains matches whole entries, so "Late" is not found inside a longer text. A test
// that looks for part of a text joins the list into one string first, as
// BadAnswersDropOnlyTheirOwnRows does.
QStringList texts(const QWidget *root) { return testing_support::shownTexts(root); }

// Shows one screen for one signed-in person, so that a test starts from a loaded page. The window
// is kept in the Person, which means that showing a second screen for the same person replaces the
// first window. A pointer to the earlier screen must not be used after that.
class HomeFixture : public testing_support::DemoCompanyTest<> {
protected:
    // Takes a newly made screen and returns it under its own type, so a test can call the methods
    // of HomeScreen or NewTaskScreen without a cast. What the screen does to navigation is
    // recorded in p.nav. Nothing here empties those records, so a test that shows two forms for
    // one person has to allow for the entries of the first.
    template <typename S> S *show(Person &p, S *screen, bool wide, bool dark = false) {
        using testing_support::Form;
        // Only the window is kept from the helper's result. It has to stay alive for as long as
        // the caller uses the returned screen.
        p.window = testing_support::showInForm(screen, wide ? Form::wide : Form::phone, &p.nav, dark).window;
        return screen;
    }
    // Unlike show(), this waits until the page has its data, so a test that wants to see the error
    // state must call show() itself.
    HomeScreen *home(Person &p, bool wide, bool dark = false) {
        auto *s = show(p, new HomeScreen(*p.c), wide, dark);
        // A gtest ASSERT can only stand in a function that returns void. Here a page that never
        // loads is recorded as a failure, and the caller still gets the screen.
        EXPECT_TRUE(waitUntil([&] { return s->loaded()->showing() == Loaded::Showing::data; }));
        // Data on the main page does not mean that each section has come. Tests that need a
        // heading such as "Projects" therefore wait for it again after home() returns.
        settle();
        return s;
    }
    // Only the writing of the file is checked, and nothing compares the pixels. A picture that
    // looks wrong still passes, but an output folder that cannot be written fails the test.
    void picture(Person &p, const QString &name) {
        testing_support::settleForPicture(p.window.get());
        EXPECT_TRUE(p.window->grab().toImage().save(outputPath(name + ".png"))) << name.toStdString();
    }
};

TEST_F(HomeFixture, AnEmployeeSeesTheirWorkAndWhatTheyGave) {
    Person &asha = as("asha");
    HomeScreen *s = home(asha, false);
    const QStringList shown = texts(s);
    EXPECT_TRUE(shown.contains("Late"));
    EXPECT_TRUE(shown.contains("For today"));
    EXPECT_TRUE(shown.contains("Not started"));
    EXPECT_FALSE(shown.contains("Waiting for you"));
    EXPECT_FALSE(shown.contains("Team today"));
    EXPECT_TRUE(shown.contains("Tasks you gave")) << shown.join(" | ").toStdString();
    // The tiles are found by object name. An employee on a phone has "tiles3", while the test of
    // the owner on a wide window expects none.
    EXPECT_NE(s->findChild<QWidget *>("tiles3"), nullptr);
    // Nothing widens the phone page past its window.
    EXPECT_LE(s->loaded()->minimumSizeHint().width(), 390);
}

// "Tasks you gave" lists the giver's tasks that someone declined, never the
// user's own declines: Kabir declined a task Ravi gave.
TEST_F(HomeFixture, ADeclinedTaskShowsToWhoGaveItOnly) {
    const QString task =
        server->db()
            .scalar("SELECT id FROM tasks WHERE is_declined = 1 AND status = 'todo' AND assignee_id = ?",
                    {userId("kabir")})
            .toString();
    ASSERT_FALSE(task.isEmpty());
    // The two sides of this test need different people as giver and decliner. If the demo data
    // changed here, the checks below would no longer be about Ravi and Kabir, so the test stops at
    // once.
    ASSERT_EQ(server->db().scalar("SELECT created_by FROM tasks WHERE id = ?", {task}).toString(), userId("ravi"));
    // Reads the "declined" part of a person's own /me/work/ and returns the task ids in it. On the
    // way it checks that the count beside the list equals the number of tasks listed, so a list
    // cut short would be noticed for either person.
    const auto declined = [&](Person &p) {
        QStringList ids;
        const QJsonObject work = await(p.c->apiProvider().get("/me/work/")).toObject();
        for (const QJsonValue &t : work.value("declined").toObject().value("tasks").toArray())
            ids << t.toObject().value("id").toString();
        EXPECT_EQ(work.value("declined").toObject().value("count").toInt(), ids.size());
        return ids;
    };
    Person &kabir = as("kabir");
    Person &ravi = as("ravi");
    EXPECT_FALSE(declined(kabir).contains(task));
    EXPECT_TRUE(declined(ravi).contains(task));
    // The same rule is asked of a second address, the task list filtered by bucket, since the two
    // answers could differ. The lambda is called on the spot, so the finished list can be const.
    const QStringList bucket = [&] {
        QStringList ids;
        for (const QJsonValue &t : await(kabir.c->apiProvider().get("/me/tasks/", {{"bucket", "declined"}}))
                                       .toObject()
                                       .value("results")
                                       .toArray())
            ids << t.toObject().value("id").toString();
        return ids;
    }();
    EXPECT_FALSE(bucket.contains(task));

    HomeScreen *his = home(kabir, false);
    EXPECT_FALSE(texts(his).contains("Kabir cannot do this")) << texts(his).join(" | ").toStdString();
    HomeScreen *giver = home(ravi, false);
    // The page may have its data before this row is drawn, so the giver's side is waited for.
    // Kabir keeps his own window meanwhile, because each Person holds one.
    ASSERT_TRUE(waitUntil([&] { return texts(giver).contains("Kabir cannot do this"); }))
        << texts(giver).join(" | ").toStdString();
    EXPECT_TRUE(texts(giver).contains("Tasks you gave"));
}

TEST_F(HomeFixture, TheOwnerSeesWhatWaitsTheProjectsAndTheTeamOnWideWindows) {
    Person &owner = as("owner");
    HomeScreen *s = home(owner, true);
    // The three headings need not arrive together, so they are awaited in a single condition that
    // reads the texts afresh each round. Checking them one after another without waiting would
    // depend on which answer came first.
    ASSERT_TRUE(waitUntil([&] {
        const QStringList t = texts(s);
        return t.contains("Waiting for you") && t.contains("Projects") && t.contains("Team today");
    })) << texts(s).join(" | ").toStdString();
    EXPECT_EQ(s->findChild<QWidget *>("tiles3"), nullptr);
    // On a phone there is no "Team today".
    HomeScreen *phone = home(owner, false);
    // "Projects" can come after the first data. Waiting for it gives the page time to fill before
    // the absence of "Team today" is read. The wide window was replaced when this phone page was
    // shown, so s is no longer valid here.
    ASSERT_TRUE(waitUntil([&] { return texts(phone).contains("Projects"); }));
    EXPECT_FALSE(texts(phone).contains("Team today"));
}

TEST_F(HomeFixture, TheFilterShowsEveryoneAndIsRemembered) {
    Person &asha = as("asha");
    // Anything stored but "all" reads as "mine".
    asha.c->prefsProvider().set("home_whose", "something");
    HomeScreen *s = home(asha, false);
    // The test takes the same shared value that the dashboard reads and sets it directly, without
    // tapping a control. What is checked is that both the page and the stored preference follow
    // the value.
    auto whose = sharedState(*asha.c, kHomeWhose);
    EXPECT_EQ(whose->value(), "mine");
    whose->set("all");
    ASSERT_TRUE(waitUntil([&] { return s->findChild<QWidget *>("everyonesTasks") != nullptr; }));
    EXPECT_EQ(asha.c->prefsProvider().value("home_whose"), "all");
    // The section appears before its tasks do, so this second wait asks for loaded data and at
    // least one row. The section is looked up again in each round, so no pointer is held while the
    // page changes.
    ASSERT_TRUE(waitUntil([&] {
        auto *l = s->findChild<Loaded *>("everyonesTasks");
        return l && l->showing() == Loaded::Showing::data && l->findChild<TaskRow *>();
    }));
    // Kept for the whole run: the next dashboard opens on everyone's tasks.
    asha.window.reset();
    // Lets go of the test's own handle after the window, so that nothing held by the test carries
    // "all" over to the next dashboard.
    whose.reset();
    settle();
    HomeScreen *again = home(asha, false);
    ASSERT_TRUE(waitUntil([&] { return again->findChild<QWidget *>("everyonesTasks") != nullptr; }));
    sharedState(*asha.c, kHomeWhose)->set("mine");
    // The way back is checked too: with "mine" the section is removed from the page and not merely
    // left empty, since the lookup must return null.
    ASSERT_TRUE(waitUntil([&] { return again->findChild<QWidget *>("everyonesTasks") == nullptr; }));
    EXPECT_EQ(asha.c->prefsProvider().value("home_whose"), "mine");
}

// The greeting and the day are the client's clock's, not the computer's.
TEST_F(HomeFixture, TheGreetingAndTheDayFollowTheClientsClock) {
    struct Case {
        QTime time;
        QString greeting;
    };
    const QDate day(2026, 3, 9);
    for (const Case &k : {Case{QTime(8, 30), "Good morning"}, Case{QTime(18, 0), "Good evening"}}) {
        SCOPED_TRACE(k.greeting.toStdString());
        const QDateTime moment(day, k.time);
        // Drops the person of the earlier round, so that this round's asha is made with this
        // round's clock. References taken from as() before this line are no longer valid.
        people.clear();
        // The clock captures the moment by value and returns the same instant on each call, so the
        // greeting cannot change while the page loads.
        Person &asha = as("asha", {.clock = [moment] { return moment; }});
        HomeScreen *s = home(asha, false);
        auto *greeting = s->findChild<ZdText *>("greeting");
        ASSERT_NE(greeting, nullptr);
        // The comma and the space belong to the check: a greeting is followed by more text, which
        // is not compared here. The screen's wideTitle must begin in the same way.
        EXPECT_TRUE(greeting->text().startsWith(k.greeting + ", ")) << greeting->text().toStdString();
        EXPECT_TRUE(texts(s).contains(fmt::longDay(day))) << texts(s).join(" | ").toStdString();
        EXPECT_TRUE(s->params().wideTitle.startsWith(k.greeting + ", "));
    }
}

// A reader that failed drops only what it shows; /me/work/ failing is the
// whole page's error with "Try again".
TEST_F(HomeFixture, BadAnswersDropOnlyTheirOwnRows) {
    {
        Person &owner = as("owner");
        // One request fails and no more, so the press on "Try again" further down gets a real
        // answer. The fault is set before the screen is made, because the first read has to meet
        // it.
        server->faults().failNext("GET", "/me/work/", 500);
        // This uses show() because home() would wait for data that does not come and record a
        // failure.
        auto *s = show(owner, new HomeScreen(*owner.c), true);
        ASSERT_TRUE(waitUntil([&] { return s->loaded()->showing() == Loaded::Showing::error; }));
        // This may be some other button at first. The loop replaces it with the visible "Try
        // again", and the assert on offered keeps the test from clicking anything else.
        auto *retry = s->findChild<ZdButton *>();
        bool offered = false;
        for (ZdButton *b : s->findChildren<ZdButton *>())
            if (b->text() == "Try again" && b->isVisibleTo(s)) {
                offered = true;
                retry = b;
            }
        ASSERT_TRUE(offered);
        retry->click();
        ASSERT_TRUE(waitUntil([&] { return s->loaded()->showing() == Loaded::Showing::data; }));
    }
    // High enough that reading again within one round meets the same failure, where a single fault
    // would let the second read succeed. The clear() at the start of the next round takes away
    // what is left.
    const int many = 1000;
    const QString org = "/orgs/" + server->db().scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'").toString();
    // A section whose reader failed says so in its place, with "Try again"; the rest stands.
    struct Case {
        QString path;
        int status;
        // These are parts of texts, looked for in the whole page joined into one string. "open" in
        // gone therefore also fails on a longer word that contains it.
        QStringList gone, kept;
        QStringList failed; // the titles of the sections that say they failed ("" under "Waiting for you")
    };
    // One address can feed several sections. When /projects/ fails, both "Projects" and the
    // untitled part under "Waiting for you" must say so, which gives {"", "Projects"}. When
    // /me/badges/ fails, "asks to join" goes, but the heading "Waiting for you" stays.
    const Case cases[] = {
        {org + "/overview/",
         403,
         {"All done", "open"},
         {"Waiting for you", "Projects", "asks to join"},
         {"Team today"}},
        {org + "/purchases/",
         500,
         {"purchase requests wait for you", "purchase request waits for you"},
         {"Waiting for you", "Team today", "asks to join"},
         {""}},
        {org + "/projects/",
         500,
         {"steps to check", "step to check"},
         {"Waiting for you", "Team today"},
         {"", "Projects"}},
        {"/me/badges/", 500, {"asks to join"}, {"Waiting for you", "Projects", "Team today"}, {""}},
    };
    for (const Case &c : cases) {
        // The order matters: the earlier people go first, then the old faults, then the new fault
        // is set, and only then is the owner made. No reader of this round can have a good answer
        // from before the fault.
        people.clear();
        server->faults().clear();
        server->faults().failNext("GET", c.path, c.status, {}, many);
        Person &owner = as("owner");
        HomeScreen *s = home(owner, true);
        // True once each kept text is on the page. The absent texts are read only after this has
        // held, since on a page that is still empty they would be missing for the wrong reason.
        const auto all = [&] {
            const QString t = texts(s).join(" | ");
            for (const QString &k : c.kept)
                if (!t.contains(k)) return false;
            return true;
        };
        ASSERT_TRUE(waitUntil(all)) << c.path.toStdString() << ": " << texts(s).join(" | ").toStdString();
        settle();
        // One reading of the page serves the checks for absent texts and the message of the last
        // check, so a failure prints what was really compared.
        const QString shown = texts(s).join(" | ");
        for (const QString &g : c.gone)
            EXPECT_FALSE(shown.contains(g)) << c.path.toStdString() << " still shows " << g.toStdString();
        QStringList failed;
        // Hidden sections with this name are passed over, so only failures that the owner can see
        // are counted.
        for (QWidget *f : s->findChildren<QWidget *>("failedSection")) {
            if (!f->isVisibleTo(s)) continue;
            const QStringList t = texts(f);
            // A failed section with a heading has it as its first text. Any other first text, or
            // no text at all, is counted as "", the mark the table uses for the part under
            // "Waiting for you". value(0) gives an empty string on an empty list, so this cannot
            // run past its end.
            failed << (t.value(0) == "Team today" || t.value(0) == "Projects" || t.value(0) == "Waiting for you"
                           ? t.value(0)
                           : QString());
            EXPECT_TRUE(testing_support::buttonIn(f, "Try again"))
                << c.path.toStdString() << ": " << t.join(" | ").toStdString();
        }
        // The widgets come in the order of the widget tree, not of the table, so both lists are
        // sorted before they are compared. Duplicates stay in, so a section that reported its
        // failure twice would be noticed.
        failed.sort();
        QStringList want = c.failed;
        want.sort();
        EXPECT_EQ(failed, want) << c.path.toStdString() << ": " << shown.toStdString();
    }
    // Badges that cannot be read count nothing on the phone's bell.
    people.clear();
    server->faults().clear();
    server->faults().failNext("GET", "/me/badges/", 500, {}, many);
    Person &asha = as("asha");
    HomeScreen *phone = home(asha, false);
    auto *bell = phone->findChild<QWidget *>("inboxButton");
    ASSERT_NE(bell, nullptr);
    auto badges = badgesProvider(*asha.c);
    // Before the badges have answered, the bell could also read plain "Inbox". Waiting for the
    // error makes sure that the name is read after the failure, not ahead of it.
    ASSERT_TRUE(waitUntil([&] { return badges->error() != nullptr; }));
    settle();
    EXPECT_EQ(bell->accessibleName(), "Inbox");
}

// The owner belongs to two companies: the title offers the switch, and the
// dashboard follows the chosen one (where she is a member, nothing waits for her).
TEST_F(HomeFixture, TheCompanySwitchReloadsTheDashboard) {
    Person &owner = as("owner");
    HomeScreen *s = home(owner, false);
    auto *title = s->findChild<OrgTitle *>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->switches());
    EXPECT_EQ(title->name(), "Demo Interiors");
    ASSERT_TRUE(waitUntil([&] { return texts(s).contains("Waiting for you"); }));
    const QString other = server->db().scalar("SELECT id FROM orgs WHERE name = 'Kulkarni Woodworks'").toString();
    owner.c->sessionController().chooseOrg(other);
    ASSERT_TRUE(waitUntil([&] { return title->name() == "Kulkarni Woodworks"; }));
    // Both halves are needed. While the page reloads, "Waiting for you" can be missing simply
    // because nothing is shown, so its absence counts only together with loaded data.
    ASSERT_TRUE(waitUntil([&] {
        return s->loaded()->showing() == Loaded::Showing::data && !texts(s).contains("Waiting for you");
    })) << texts(s).join(" | ").toStdString();
    // The choice is also written to the preferences under "org", as the id of the company and not
    // its name.
    EXPECT_EQ(owner.c->prefsProvider().value("org"), other);
}

// The owner's wide dashboard puts "Projects" and "Team today" in a column of
// their own beside the tasks, not under them.
TEST_F(HomeFixture, TheOwnersWideColumnsStandSideBySide) {
    Person &owner = as("owner");
    HomeScreen *s = home(owner, true);
    ASSERT_TRUE(waitUntil([&] { return texts(s).contains("Team today") && texts(s).contains("Waiting for you"); }));
    settle();
    // Gives the top left corner of the first visible text that equals the heading, measured from
    // the screen so that two headings can be compared. (-1, -1) stands for a heading that was not
    // found, which the ASSERT_GE lines catch before the positions are used.
    const auto topOf = [&](const QString &text) {
        for (const ZdText *t : s->findChildren<ZdText *>())
            if (t->text() == text && t->isVisibleTo(s)) return t->mapTo(s, QPoint(0, 0));
        return QPoint(-1, -1);
    };
    const QPoint waiting = topOf("Waiting for you"), projects = topOf("Projects");
    ASSERT_GE(waiting.y(), 0);
    ASSERT_GE(projects.y(), 0);
    // With "Waiting for you" at (24, 200), "Projects" has to lie right of x = 424 and between y =
    // 161 and y = 239. Headings stacked in one column would share their x and fail here.
    EXPECT_GT(projects.x(), waiting.x() + 400);
    EXPECT_LT(qAbs(projects.y() - waiting.y()), 40);
}

TEST_F(HomeFixture, ANewTaskInAStepIsGivenAndShown) {
    Person &asha = as("asha");
    const auto step = server->db().one(
        "SELECT s.id, s.project_id FROM plan_steps s JOIN projects p ON p.id = s.project_id"
        " WHERE p.status = 'active' AND s.state NOT IN ('finished', 'left_out', 'waiting_check') LIMIT 1");
    ASSERT_TRUE(step);
    // The columns are in the order of the SELECT: 0 is the step and 1 is its project.
    const QString project = step->value(0 + 1).toString(), stepId = step->value(0).toString();
    auto *form = show(asha, new NewTaskScreen(*asha.c, project, stepId, std::nullopt), false);
    // The spaces around the title are on purpose. The queries below look for the title without
    // them, so they find the row only if the spaces were removed on the way.
    form->titleField()->setText("  Fit the guard mesh  ");
    const QString kabir = userId("kabir");
    // The names come from the server after the form opens. The label of the save button contains
    // the name, so the person is picked only once it is known.
    ASSERT_TRUE(waitUntil([&] { return form->nameOf(kabir) == "Kabir"; }));
    form->togglePerson(kabir);
    EXPECT_EQ(form->saveLabel(), "Give task to Kabir");
    // Two presses, one request.
    form->saveButton()->click();
    form->saveButton()->click();
    // Closing is the sign that the task was accepted, so the database is read only after it. With
    // two requests the count in the next line would be 2.
    ASSERT_TRUE(waitUntil([&] { return !asha.nav.closed.isEmpty(); }));
    EXPECT_EQ(server->db().scalar("SELECT COUNT(*) FROM tasks WHERE title = 'Fit the guard mesh'").toInt(), 1);
    const auto row = server->db().one(
        "SELECT assignee_id, step_id, created_by, status FROM tasks WHERE title = 'Fit the guard mesh'");
    EXPECT_EQ(row->value(0).toString(), kabir);
    EXPECT_EQ(row->value(1).toString(), stepId);
    EXPECT_EQ(row->value(2).toString(), asha.id);
    EXPECT_EQ(row->value(3).toString(), "todo");
    EXPECT_EQ(server->db()
                  .scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND type = 'task_assigned'"
                          " AND body = 'Fit the guard mesh'",
                          {kabir})
                  .toInt(),
              1);
}

// The step sheet offers only steps at work or not started; the time is picked
// with the kit's pills and reads with the app's formatter; the pickers carry
// their icons.
TEST_F(HomeFixture, TheNewTaskFormOffersOpenStepsAndPicksATime) {
    Person &asha = as("asha");
    const QString project = server->db()
                                .scalar("SELECT p.id FROM projects p JOIN plan_steps s ON s.project_id = p.id"
                                        " WHERE p.status = 'active' AND s.state = 'in_progress' LIMIT 1")
                                .toString();
    // The project needs a step in progress and, for the check further down, one not yet started.
    // Both are asserted, so a change in the demo data stops the test here with a clear reason.
    ASSERT_FALSE(project.isEmpty());
    // A step in a state the form does not know counts as neither.
    const QString odd =
        server->db()
            .scalar("SELECT id FROM plan_steps WHERE project_id = ? AND state = 'not_started' LIMIT 1", {project})
            .toString();
    ASSERT_FALSE(odd.isEmpty());
    // The state is changed in the database before the form is made, so the form's first read
    // already contains "paused".
    server->db().run("UPDATE plan_steps SET state = 'paused' WHERE id = ?", {odd});
    auto *form = show(asha, new NewTaskScreen(*asha.c, project, std::nullopt, std::nullopt), false);
    // The loop below would pass without checking anything on an empty list, so at least one step
    // has to be offered first.
    ASSERT_TRUE(waitUntil([&] { return !form->offeredSteps().isEmpty(); }));
    for (const PlanStep &st : form->offeredSteps()) {
        EXPECT_TRUE(st.state == "in_progress" || st.state == "not_started")
            << st.name.toStdString() << " " << st.state.toStdString();
        EXPECT_NE(st.id, odd);
    }
    // A picker that does not exist gives an empty list, which fails the check on its icon without
    // a crash.
    const auto icon = [&](const char *picker) {
        auto *p = form->findChild<QWidget *>(picker);
        QStringList names;
        if (p)
            for (ZdIcon *i : p->findChildren<ZdIcon *>()) names << i->name();
        return names;
    };
    EXPECT_TRUE(icon("projectPicker").contains("folder"));
    EXPECT_TRUE(icon("stepPicker").contains("format_list_bulleted"));

    form->tapWhen("today");
    settle();
    // The call returns while the sheet is still open, and its result is ready only after "Set".
    // Waiting for it here would never end, since the taps that finish it come later in this test.
    auto pick = form->pickTime();
    Sheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = testing_support::topSheet(asha.window.get())) != nullptr; }));
    EXPECT_TRUE(texts(sheet).contains("5:30 PM")) << "starts at half past five";
    // The pills are looked up again for each tap, and the page settles before and after it,
    // because a tap may redraw the sheet. It returns right after the click, so the list of found
    // pills is not used once it may be out of date. A label that no visible pill has is a failure.
    const auto tap = [&](const QString &label) {
        settle();
        for (Pill *p : sheet->findChildren<Pill *>())
            if (p->text() == label && p->isVisibleTo(sheet)) {
                p->click();
                settle();
                return;
            }
        ADD_FAILURE() << "no " << label.toStdString();
    };
    // From 5:30 PM, the taps change the hour, the minutes and the half of the day in turn: 9:30
    // PM, 9:05 PM, 9:05 AM. Only the last of these is checked.
    tap("9");
    tap(":05");
    tap("AM");
    EXPECT_TRUE(texts(sheet).contains("9:05 AM"));
    testing_support::buttonIn(sheet, "Set")->click();
    ASSERT_TRUE(waitUntil([&] { return pick.isReady(); }));
    settle();
    QString link;
    for (LinkText *l : form->findChildren<LinkText *>("timeLink"))
        if (l->isVisibleTo(form)) link = l->text();
    EXPECT_EQ(link, "At 9:05 AM");
    // The same time has two forms: the link reads "At 9:05 AM" for the person, while the request
    // carries "09:05", with a leading zero and no half of the day.
    EXPECT_EQ(form->body().value("due_time").toString(), "09:05");
}

TEST_F(HomeFixture, ATaskWhoseAnswerWasLostIsGivenOnce) {
    Person &asha = as("asha");
    const QString path = "/orgs/" + asha.c->orgIdProvider().value() + "/tasks/";
    // Collects the key of each request to this address, in the order of the log. The log keeps the
    // path with "/api/v1" in front, while the fault rules take it without, so the prefix is added
    // for the comparison.
    auto keys = [&] {
        QList<QByteArray> out;
        for (const LoggedRequest &r : server->faults().log())
            if (r.method == "POST" && r.path == "/api/v1" + path) out << r.header("Idempotency-Key");
        return out;
    };
    auto *form = show(asha, new NewTaskScreen(*asha.c, std::nullopt, std::nullopt, std::nullopt), false);
    // General work needs no project, so the title alone is enough for the form to send the task.
    form->setGeneral(true);
    form->titleField()->setText("Order the hinges");
    server->faults().dropAfterNext("POST", path);
    form->saveButton()->click();
    // Both conditions are needed: the log shows the request before its lost answer reaches the
    // form, and a button that is not busy could also mean that the press has not been dealt with
    // yet.
    ASSERT_TRUE(waitUntil([&] { return keys().size() == 1 && !form->saveButton()->busy(); }));
    EXPECT_TRUE(asha.nav.closed.isEmpty()) << "the form stays after a lost answer";
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !asha.nav.closed.isEmpty(); }));
    // The form keeps its key after an attempt that got no answer. Two requests with one key let
    // the server recognise the second as a repeat, where a new key on each press could give the
    // task twice.
    ASSERT_EQ(keys().size(), 2);
    EXPECT_FALSE(keys()[0].isEmpty());
    EXPECT_EQ(keys()[1], keys()[0]) << "the press after a lost answer is the same task";

    auto *next = show(asha, new NewTaskScreen(*asha.c, std::nullopt, std::nullopt, std::nullopt), false);
    next->setGeneral(true);
    next->titleField()->setText("Order the handles");
    next->saveButton()->click();
    // This waits on the log and not on nav.closed, which still holds the closing of the first form
    // and would end the wait at once.
    ASSERT_TRUE(waitUntil([&] { return keys().size() == 3; }));
    EXPECT_NE(keys()[2], keys()[0]) << "a new form, a new task";
}

// The computer runs on UTC, the company in India: just after midnight there,
// "Today" is the company's day, not the computer's yesterday.
TEST_F(HomeFixture, TheDueDayChipsCountFromTheCompanysToday) {
    const testing_support::LocalZone utc("UTC");
    struct Case {
        int hour, minute; // UTC on 9 March 2026
        int today; // the day "Today" gives, in March
    };
    // India is five and a half hours ahead of UTC. 18:29 on the 9th is 23:59 there, still the 9th,
    // and one minute later it is midnight on the 10th. 23:59 is 5:29 in the morning of the 10th,
    // and 0:00 is 5:30 in the morning of the 9th.
    for (const Case &k : {Case{18, 29, 9}, Case{18, 30, 10}, Case{23, 59, 10}, Case{0, 0, 9}}) {
        SCOPED_TRACE(QStringLiteral("%1:%2 UTC").arg(k.hour).arg(k.minute).toStdString());
        const QDateTime moment(QDate(2026, 3, 9), QTime(k.hour, k.minute), Qt::UTC);
        // Made by hand and not with as(), so each round has its own client with its own clock,
        // which goes away at the end of the round. Only the client and the window are filled in,
        // so the id must not be relied on here.
        Person p;
        p.c = testing_support::signedInClient(server->baseUrl(), "asha@demo.zandrel.test",
                                              testing_support::demoPassword, {.clock = [moment] { return moment; }});
        auto *form = show(p, new NewTaskScreen(*p.c, std::nullopt, std::nullopt, std::nullopt), false);
        form->tapWhen("today");
        EXPECT_EQ(form->due(), QDate(2026, 3, k.today));
        form->tapWhen("tomorrow");
        EXPECT_EQ(form->due(), QDate(2026, 3, k.today + 1));
        // The form was built on *p.c, so its window has to go before the client does. Doing it
        // here makes that independent of the order of the members in Person.
        p.window.reset();
    }
}

TEST_F(HomeFixture, LocalChecksAndServerFieldErrors) {
    Person &asha = as("asha");
    // Opened from a quotation: general work; switched to project work without a project, nothing is sent.
    const QString quotation = server->db().scalar("SELECT id FROM quotations LIMIT 1").toString();
    auto *form = show(asha, new NewTaskScreen(*asha.c, std::nullopt, std::nullopt, quotation), false);
    EXPECT_TRUE(form->general());
    // Taken before the first press and compared after the second, so one number shows that neither
    // the missing project nor the blank title left a task behind.
    const int before = server->db().scalar("SELECT COUNT(*) FROM tasks").toInt();
    form->setGeneral(false);
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->error().has_value(); }));
    EXPECT_TRUE(texts(form).contains("Choose the project."));
    // A blank title comes back under the field.
    form->setGeneral(true);
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->titleField()->error().has_value(); }));
    EXPECT_EQ(server->db().scalar("SELECT COUNT(*) FROM tasks").toInt(), before);
    picture(asha, "new-task-errors-phone-light");
    // General work with a title goes to the company's list with the quotation.
    form->titleField()->setText("Send the drawings");
    form->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !asha.nav.closed.isEmpty(); }));
    // The quotation was given to the form only when it was made. Finding it on the task shows that
    // it survived the switch to project work and back, and two refused presses.
    EXPECT_EQ(server->db().scalar("SELECT quotation_id FROM tasks WHERE title = 'Send the drawings'").toString(),
              quotation);
}

// The "Urgent" switch shows what each tap made of it, and the task is sent
// urgent only while it is on.
TEST_F(HomeFixture, TheUrgentSwitchShowsItsValueAndDecidesThePriority) {
    Person &asha = as("asha");
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto *form = show(asha, new NewTaskScreen(*asha.c, std::nullopt, std::nullopt, std::nullopt), false, dark);
        form->setGeneral(true);
        // The search below accepts only a visible row, so the details have to be open before it
        // runs.
        form->setDetailsOpen(true);
        settle();
        SwitchRow *urgent = nullptr;
        for (SwitchRow *r : form->findChildren<SwitchRow *>())
            if (r->isVisibleTo(form->window()) && r->text() == "Urgent") urgent = r;
        ASSERT_NE(urgent, nullptr);
        EXPECT_FALSE(urgent->switchWidget()->isOn());
        EXPECT_EQ(form->body().value("priority").toString(), "none");
        // The first value says where the mouse goes, on the switch itself or on the row around it.
        // The second is the state expected after the tap. The taps run on, off, on, off, on, so
        // each one has to turn the value exactly once, and the form is left urgent for the save
        // below.
        struct Tap {
            bool onTheSwitch;
            bool on;
        };
        for (const Tap &t : {Tap{true, true}, Tap{false, false}, Tap{false, true}, Tap{true, false}, Tap{true, true}}) {
            if (t.onTheSwitch)
                QTest::mouseClick(urgent->switchWidget(), Qt::LeftButton);
            else
                QTest::mouseClick(urgent, Qt::LeftButton, {}, QPoint(20, urgent->height() / 2));
            settle();
            EXPECT_EQ(urgent->switchWidget()->isOn(), t.on);
            EXPECT_EQ(form->body().value("priority").toString(), t.on ? "high" : "none");
        }
        // Both rounds write to the same database, so each theme uses its own title and the query
        // finds the task of its own round.
        const QString title = dark ? "Oil the hinges" : "Grease the rollers";
        form->titleField()->setText(title);
        // The record of the first round would otherwise end the wait below at once, before the
        // second task was saved.
        asha.nav.closed.clear();
        form->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !asha.nav.closed.isEmpty(); }));
        EXPECT_EQ(server->db().scalar("SELECT priority FROM tasks WHERE title = ?", {title}).toString(), "high");
    }
}

TEST_F(HomeFixture, Pictures) {
    for (const char *who : {"asha", "owner"})
        for (bool wide : {false, true})
            for (bool dark : {false, true}) {
                Person &p = as(who);
                HomeScreen *s = home(p, wide, dark);
                // The result is not checked: this only gives the projects time to be in the
                // picture. A missing section is left to the tests above to report.
                if (QString(who) == "owner") waitUntil([&] { return texts(s).contains("Projects"); });
                picture(p, QString("home-%1-%2-%3").arg(who, wide ? "wide" : "phone", dark ? "dark" : "light"));
            }
    Person &asha = as("asha");
    for (bool dark : {false, true}) {
        auto *form = show(asha, new NewTaskScreen(*asha.c, std::nullopt, std::nullopt, std::nullopt), false, dark);
        // The people load after the form opens. Two of them are picked for the picture, so it
        // waits until the list holds more than one.
        waitUntil([&] { return form->people().size() > 1; });
        form->togglePerson(userId("kabir"));
        form->togglePerson(asha.id);
        form->tapWhen("today");
        picture(asha, QString("new-task-phone-%1").arg(dark ? "dark" : "light"));
    }
}

} // namespace
