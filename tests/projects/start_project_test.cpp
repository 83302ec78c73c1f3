// The start form and the standard steps, run for real against the demo stand-in:
// what the taps send, where a start leads, answers that are lost or unreadable,
// refusals, and the owner's changes to the standard steps.
#include "project_fixture.h"
#include "core/change_keys.h"
#include "screens/project/project_screen.h"
#include "screens/projects/projects_screen.h"
#include "screens/projects/standard_steps_screen.h"
#include "screens/projects/projects_rules.h"
#include "screens/projects/start_project_screen.h"
#include "ui/kit/action_button.h"
#include "ui/kit/chip.h"
#include "ui/kit/field.h"
#include "ui/kit/loaded.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/switch_row.h"
#include "ui/lists/table.h"
#include "ui/scaffold/foot_bar.h"
#include "ui/scaffold/theme_apply.h"

#include <QJsonArray>
#include <QScrollBar>

using namespace project_tests;

namespace {

// Drives the start form and the standard-steps screen through their own widgets, then checks the
// result on the screen, in the requests the server recorded and in its database. A fixture test
// enters the app, opens a screen, waits for its data, fills or taps, presses, and then waits for a
// request, a toast or a route before it compares. Pills and step rows are rebuilt after a tap, so
// the helpers look widgets up afresh and settle between taps. Tests that only need the request
// body arm a refusal first, so no project is made. The word test needs no app and uses hand-made
// templates.
StepTemplate stepOf(const QString &track, const QString &kind, bool defaultOn) {
    StepTemplate s;
    // The kind doubles as the id, so two steps of the same kind would share one. The word table
    // below has one step per kind.
    s.id = kind;
    s.name = "Step";
    s.track = track;
    s.kind = kind;
    s.defaultOn = defaultOn;
    return s;
}

// The members are public because lambdas in the tests reach them through a StartProject pointer.
// C++ refuses protected access through a base-class pointer, even inside a test derived from this
// class.
class StartProject : public ProjectFixture {
public:
    // The pills are made again after each tap: look only at the ones on screen.
    Pill *pill(QWidget *root, const QString &group, const QString &label) {
        // Carries out the deletions that deleteLater has queued, for all objects. Without this a
        // replaced pill could still be a child of the form, and the search could return the old
        // one instead of the one on screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ProjectFixture::pill(root, group, label);
    }
    StartProjectScreen *openForm(const QString &location = "/project/start") {
        // Ready means that the start button is enabled and at least one pill is visible, so a test
        // does not tap before the people are there. Callers assert the returned pointer before
        // using it.
        return push<StartProjectScreen>(
            location, [](StartProjectScreen *s) { return s->startButton()->isEnabled() && !shown<Pill>(s).isEmpty(); });
    }
    // The same string serves to arm refusals, to count requests and to read their bodies, so it
    // must match the path the form posts to, including the last slash.
    QString orgPath() { return "/orgs/" + container->orgIdProvider().value() + "/projects/"; }
    // Counts only rows of kind 'project'. The demo data starts with 6 of them, so one successful
    // start gives 7.
    int projectCount() { return stored("SELECT COUNT(*) FROM projects WHERE kind = 'project'", {}).toInt(); }
    QString id(const QString &first) { return userIdByFirstName(first); }

    // Picks a row of the open choice sheet by its label.
    void choose(const QString &label) {
        Sheet *sheet = nullptr;
        // ASSERT_TRUE leaves only this helper, not the test that called it. A sheet that never
        // opens is recorded as a failure, and the caller carries on.
        ASSERT_TRUE(waitUntil([&] { return (sheet = topSheet()) != nullptr; }));
        for (ZdRow *r : sheet->findChildren<ZdRow *>())
            for (ZdText *t : r->findChildren<ZdText *>())
                if (t->text() == label) {
                    // The row is found by an exact match with one of its texts, so the label must
                    // be the full one, such as "Ravi Kulkarni", unlike the first names on the
                    // pills.
                    r->click();
                    ASSERT_TRUE(waitUntil([&] { return Sheet::open(app).isEmpty(); }));
                    // The sheet has closed by now and its rows may be gone, so the loops must not
                    // go on over them.
                    return;
                }
        FAIL() << "no choice " << label.toStdString();
    }
    // Fills what a start needs: a name, a client, a manager and one helper who is not the manager.
    // The steps and the PO switch stay as they are. Each pill tap is followed by settle(), so the
    // next lookup finds the rebuilt pills.
    void fillValid(StartProjectScreen *s, const QString &name = "Harbour view flat") {
        s->nameField()->setText(name);
        s->clientField()->setText("Harbour Homes");
        pill(s, "Manager", "Asha")->click();
        settle();
        pill(s, "Helpers", "Kabir")->click();
        settle();
    }
    // Taps a standard step's row by its name (the rows are made again after each tap).
    void tapStepRow(StartProjectScreen *s, const QString &title) {
        // An earlier tap may still have rows waiting to be rebuilt. Settling first keeps the
        // lookup from clicking a row that is about to go.
        settle();
        for (TickRow *r : shown<TickRow>(s))
            if (r->findChildren<ZdText *>().first()->text() == title) {
                r->click();
                settle();
                // Stops at the first match, because the click may have replaced the rows that this
                // loop is still holding.
                return;
            }
        ADD_FAILURE() << "no step " << title.toStdString();
    }
    // A picture of the window without the snack bar of an earlier press.
    void picture(const QString &name) {
        if (SnackBar *bar = SnackBar::current(app)) bar->hide();
        snap(app, name);
    }
    // Returns without waiting for the server's answer. Each caller waits for the sign it needs: a
    // request count, a toast, an error under a field or a new route.
    void press(StartProjectScreen *s) {
        s->startButton()->click();
        settle();
    }
};

} // namespace

TEST(StartProjectWords, StepTagsAndTemplateSubtitles) {
    struct Case {
        StepTemplate step;
        const char *phoneTags, *wideTags, *phoneRow, *wideRow;
    };
    // Together the rows show the rules. The phone puts the track in front and the wide layout
    // leaves it out, so a plain work step has no wide words at all. A step that is off by default
    // is "optional" in the form's tags, but its subtitle in the standard steps does not say so.
    // The track "garden" is not a known one and falls back to "Together".
    const QList<Case> cases{
        {stepOf("hardware", "work", true), "Hardware", "", "Hardware", ""},
        {stepOf("common", "check", true), "Together · check", "check", "Together · check", "Check step"},
        {stepOf("software", "client", false), "Software · client signs · optional", "client signs · optional",
         "Software · client signs", "The client signs"},
        {stepOf("garden", "close", true), "Together · always", "always", "Together · always last",
         "Always the last step"},
    };
    for (const Case &c : cases) {
        // The second argument picks the layout: true for phone, false for wide.
        EXPECT_EQ(start_project::stepTags(c.step, true), c.phoneTags);
        EXPECT_EQ(start_project::stepTags(c.step, false), c.wideTags);
        EXPECT_EQ(start_project::templateSubtitle(c.step, true), c.phoneRow);
        EXPECT_EQ(start_project::templateSubtitle(c.step, false), c.wideRow);
    }
    // Spaces in front are skipped and the name ends at the first white space of any sort, here a
    // space followed by a tab.
    EXPECT_EQ(start_project::firstName("  Asha \t Menon "), "Asha");
    EXPECT_EQ(start_project::firstName(""), "");
}

// What the taps on the form send (the server refuses each, so nothing is made).
TEST_F(StartProject, TapsGiveTheBody) {
    enter();
    struct Case {
        const char *what;
        // The fixture is passed in as a pointer, so these lambdas need no capture. An ASSERT
        // inside one leaves only that lambda, and the case still goes on to press and check.
        std::function<void(StartProject *, StartProjectScreen *)> taps;
        std::function<void(const QJsonObject &)> check;
    };
    const QList<Case> cases{
        {"a helper made manager",
         [](StartProject *t, StartProjectScreen *s) {
             // Kabir is first a helper and then the manager. One person cannot be both, so
             // choosing him as manager must take him out of the helpers and leave only Ravi.
             t->pill(s, "Helpers", "Kabir")->click();
             t->pill(s, "Helpers", "Ravi")->click();
             t->pill(s, "Manager", "Kabir")->click();
         },
         [this](const QJsonObject &b) {
             EXPECT_EQ(b.value("manager_id").toString(), id("Kabir"));
             EXPECT_EQ(b.value("helper_ids").toArray(), QJsonArray{id("Ravi")});
         }},
        {"the checker made helper",
         [](StartProject *t, StartProjectScreen *s) {
             auto pick = s->pickChecker();
             t->choose("Meera Iyer");
             // The pick is ready only after the sheet's answer has been taken in. Reading the
             // form's state before that could still show the old checker.
             ASSERT_TRUE(waitUntil([&] { return pick.isReady(); }));
             EXPECT_EQ(s->state().checker, t->id("Meera"));
             // Making the checker a helper must clear the checker, because the server refuses a
             // checker who is also a helper. The body then has no checker_id key at all, not one
             // set to null.
             t->pill(s, "Helpers", "Meera")->click();
         },
         [this](const QJsonObject &b) {
             EXPECT_FALSE(b.contains("checker_id"));
             EXPECT_EQ(b.value("helper_ids").toArray(), QJsonArray{id("Meera")});
         }},
        {"Me (CEO) checks",
         [](StartProject *t, StartProjectScreen *s) {
             // Ravi is picked first so that "Me (CEO)" has a choice to undo. Without that, a
             // missing checker_id would not show that the second pick did anything.
             auto first = s->pickChecker();
             t->choose("Ravi Kulkarni");
             ASSERT_TRUE(waitUntil([&] { return first.isReady(); }));
             auto second = s->pickChecker();
             t->choose("Me (CEO)");
             ASSERT_TRUE(waitUntil([&] { return second.isReady(); }));
         },
         [](const QJsonObject &b) { EXPECT_FALSE(b.contains("checker_id")); }},
        {"a checker",
         [](StartProject *t, StartProjectScreen *s) {
             auto pick = s->pickChecker();
             t->choose("Ravi Kulkarni");
             ASSERT_TRUE(waitUntil([&] { return pick.isReady(); }));
         },
         [this](const QJsonObject &b) { EXPECT_EQ(b.value("checker_id").toString(), id("Ravi")); }},
        {"untouched", [](StartProject *, StartProjectScreen *) {},
         [this](const QJsonObject &b) {
             // The key must be sent with an explicit null. A missing key gives an undefined value,
             // and isNull() is false for that.
             EXPECT_TRUE(b.value("manager_id").isNull());
             EXPECT_EQ(b.value("helper_ids").toArray(), QJsonArray{});
             // Compared as a JSON value on purpose: toBool() would turn a missing key into false
             // and hide that it was not sent.
             EXPECT_EQ(b.value("po_not_needed"), QJsonValue(false));
             // The steps on by default, in the list's order, ending with the close step.
             QStringList names;
             // A sent step carries only the template's id here, so its name is looked up in the
             // database to make the order readable.
             for (const QJsonValue &st : b.value("steps").toArray())
                 names << stored("SELECT name FROM step_templates WHERE id = ?",
                                 {st.toObject().value("template").toString()});
             // Eight names: "Component list" is missing because it is the one step that is off by
             // default.
             EXPECT_EQ(names,
                       QStringList({"Site measurement", "Design concept", "Material list", "Client sign-off",
                                    "Everything asked to buy", "Production and fitting", "Quality check", "Handover"}));
         }},
        {"steps and PO changed",
         [](StartProject *t, StartProjectScreen *s) {
             s->findChildren<SwitchRow *>().first()->switchWidget()->click();
             // Three taps with three effects: "Component list" goes on, "Site measurement" goes
             // off, and "Handover", the close step, stays on. The count stays at 8, since 8 + 1 -
             // 1 = 8.
             for (const char *title : {"Component list", "Site measurement", "Handover"}) t->tapStepRow(s, title);
         },
         [this](const QJsonObject &b) {
             EXPECT_EQ(b.value("po_not_needed"), QJsonValue(true));
             QStringList names;
             for (const QJsonValue &st : b.value("steps").toArray())
                 names << stored("SELECT name FROM step_templates WHERE id = ?",
                                 {st.toObject().value("template").toString()});
             // "Component list" stands between "Material list" and "Client sign-off", its place in
             // the company's list, although it was tapped first. The order of taps does not reach
             // the body.
             EXPECT_EQ(names,
                       QStringList({"Design concept", "Material list", "Component list", "Client sign-off",
                                    "Everything asked to buy", "Production and fitting", "Quality check", "Handover"}));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a newly opened form. The untouched case runs after cases that chose
        // people, so it also shows that no choice leaks from one form into the next.
        StartProjectScreen *s = openForm();
        ASSERT_TRUE(s);
        c.taps(this, s);
        settle();
        // Armed after the taps and just before the press, so that the refusal meets this case's
        // start. Its message "No." is the toast awaited below.
        server->failNext("POST", orgPath(), 400, R"({"error":{"code":"invalid","message":"No."}})");
        // The server's count keeps growing over the cases, so each one waits for its own base plus
        // one. Without that wait, lastBody could still return the body of the case before.
        const int before = server->count("POST", orgPath());
        press(s);
        ASSERT_TRUE(waitUntil([&] { return server->count("POST", orgPath()) == before + 1; }));
        c.check(server->lastBody("POST", orgPath()));
        ASSERT_TRUE(waitForToast("No."));
        home();
    }
    // Six refused starts later, the demo data's 6 projects are still all there is.
    EXPECT_EQ(projectCount(), 6);
}

// A close step shows ticked and cannot be unticked, but goes in `steps` only
// when it is in the ticked set: off by default and never tapped, it is not sent.
TEST_F(StartProject, StepsHoldExactlyTheTickedSet) {
    enter();
    // Must come before the form opens, so that the form reads the close step as off by default.
    server->run("UPDATE step_templates SET default_on = 0 WHERE kind = 'close'", {});
    StartProjectScreen *s = openForm();
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return !shown<TickRow>(s).isEmpty(); }));
    TickRow *handover = nullptr;
    for (TickRow *r : shown<TickRow>(s))
        if (r->findChildren<ZdText *>().first()->text() == "Handover") handover = r;
    ASSERT_TRUE(handover);
    EXPECT_TRUE(handover->findChild<TickBox *>()->ticked());
    // This tap must not bring "Handover" into the ticked set: the list expected below leaves it
    // out, although its row shows a tick.
    tapStepRow(s, "Handover");
    // Takes one more step away, so 8 default steps less "Handover" and "Site measurement" leave
    // the 6 names below.
    tapStepRow(s, "Site measurement");
    server->failNext("POST", orgPath(), 400, R"({"error":{"code":"invalid","message":"No."}})");
    press(s);
    // No start was posted earlier in this test, so a body that is not empty can only come from
    // this press.
    ASSERT_TRUE(waitUntil([&] { return !server->lastBody("POST", orgPath()).isEmpty(); }));
    QStringList names;
    for (const QJsonValue &st : server->lastBody("POST", orgPath()).value("steps").toArray())
        names << stored("SELECT name FROM step_templates WHERE id = ?", {st.toObject().value("template").toString()});
    EXPECT_EQ(names, QStringList({"Design concept", "Material list", "Client sign-off", "Everything asked to buy",
                                  "Production and fitting", "Quality check"}));
    // Waits for the refusal to arrive, so the test does not end with the answer still under way.
    ASSERT_TRUE(waitForToast("No."));
}

TEST_F(StartProject, OwnerStartsAndLandsOnThePlan) {
    enter();
    StartProjectScreen *s = openForm();
    ASSERT_TRUE(s);
    // The box belongs to forms opened with a quotation in the address. This one was opened
    // without.
    EXPECT_FALSE(s->quotationBox()->isVisible());
    // A refusal: the messages under the fields, the values stay.
    s->clientField()->setText("Harbour Homes");
    // Only the client and the manager are given, so the refusal has two things to name: the
    // project's name and the helpers.
    pill(s, "Manager", "Asha")->click();
    settle();
    press(s);
    ASSERT_TRUE(waitUntil([&] { return s->nameField()->error().has_value(); }));
    EXPECT_EQ(*s->nameField()->error(), "Give the project a name.");
    EXPECT_TRUE(waitUntil([&] { return showsText(s, "Choose at least one helper."); }));
    EXPECT_EQ(s->clientField()->text(), "Harbour Homes");
    EXPECT_TRUE(pill(s, "Manager", "Asha")->chosen());
    ASSERT_TRUE(waitForToast("Please check the form."));
    picture("start_errors_wide_light");
    // Read from the refused request, which did reach the server. It is compared below with the key
    // of the second press, which shows that a refusal neither changes the form's key nor uses it
    // up.
    const QByteArray key = lastHeader("POST", orgPath(), "Idempotency-Key");
    EXPECT_FALSE(key.isEmpty());

    // Asha was chosen before the refusal and is tapped again here. The start goes through, and a
    // start needs a manager, so a second tap on the chosen manager must not clear the choice.
    fillValid(s);
    press(s);
    ProjectScreen *project = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ProjectScreen *p : app->findChildren<ProjectScreen *>())
            if (p->isVisible()) project = p;
        return project != nullptr;
    }));
    EXPECT_EQ(lastHeader("POST", orgPath(), "Idempotency-Key"), key); // one key per form
    const QString made = projectId("Harbour view flat");
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(project->id(), made);
    EXPECT_EQ(project->tab(), project_tab::plan);
    EXPECT_EQ(view()->router().location(), "/project/" + made + "?tab=plan");
    // The form gave way to the project.
    for (const RouteEntry &e : view()->router().stack()) EXPECT_NE(e.match.path, "/project/start");
    view()->go("/projects");
    ProjectsScreen *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (ProjectsScreen *p : app->findChildren<ProjectsScreen *>())
            if (p->isVisible() && p->running()) list = p;
        if (!list) return false;
        const auto running = list->running();
        for (const Project &p : *running)
            if (p.id == made) return true;
        return false;
    }));
}

TEST_F(StartProject, FromAQuotation) {
    enter();
    const QString flat = stored("SELECT id FROM quotations WHERE title = 'Show flat'", {});
    const QString number = stored("SELECT number FROM quotations WHERE id = ?", {flat});
    // A start from a quotation posts to the quotation's own path and not to orgPath(), which the
    // zero count below confirms.
    const QString path = "/quotations/" + flat + "/start-project/";
    StartProjectScreen *s = openForm("/project/start?quotation=" + flat);
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->quotationBox()->isVisible(); }));
    EXPECT_EQ(s->nameField()->text(), "Show flat");
    EXPECT_EQ(s->clientField()->text(), "Lakeview Apartments");
    EXPECT_TRUE(waitUntil([&] { return showsText(s, "From quotation Q-" + number); }));
    EXPECT_TRUE(waitUntil([&] { return showsText(s, "Show flat · Lakeview Apartments"); }));
    // The user's name stays when the quotation is fetched again.
    s->nameField()->setText("Lakeview show flat");
    // Taken before the change is announced. A higher count afterwards proves that the quotation
    // was really asked for again, so the typed name has been put to the test.
    const int fetched = server->count("GET", "/quotations/" + flat + "/");
    container->doing().changed({keys::quotation(flat)});
    ASSERT_TRUE(waitUntil([&] { return server->count("GET", "/quotations/" + flat + "/") > fetched; }));
    // The higher count only shows that the request reached the server. This leaves time for the
    // answer to reach the form, where it could overwrite the name.
    settle(20);
    EXPECT_EQ(s->nameField()->text(), "Lakeview show flat");
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        picture(QString("start_quotation_wide_%1").arg(dark ? "dark" : "light"));
    }
    // Back to light, so that what follows does not run in the dark theme.
    applyZdTheme(false);

    // Also replaces the client taken from the quotation with "Harbour Homes". The name stays the
    // same, because the lookups below search for it.
    fillValid(s, "Lakeview show flat");
    press(s);
    ASSERT_TRUE(waitUntil([&] { return !projectId("Lakeview show flat").isEmpty(); }));
    EXPECT_EQ(server->count("POST", orgPath()), 0);
    EXPECT_EQ(stored("SELECT quotation_id FROM projects WHERE name = 'Lakeview show flat'", {}), flat);
    // path() is compared without the query, while location() would also hold "?tab=plan".
    ASSERT_TRUE(waitUntil([&] { return view()->router().path() == "/project/" + projectId("Lakeview show flat"); }));

    // Another start from the same quotation is refused with the server's word.
    StartProjectScreen *again = openForm("/project/start?quotation=" + flat);
    ASSERT_TRUE(again);
    fillValid(again, "Second try");
    press(again);
    ASSERT_TRUE(waitForToast("A project was already started from this quotation."));
    EXPECT_TRUE(again->isVisible());
    // Two posts to the quotation's path: the start that worked and the one that was refused.
    EXPECT_EQ(server->count("POST", path), 2);
}

// Crossing the wide line moves the same fields: typed text and choices stay, the foot bar follows.
TEST_F(StartProject, ResizeKeepsTheForm) {
    enter();
    StartProjectScreen *s = openForm();
    ASSERT_TRUE(s);
    s->nameField()->setText("Typed before");
    pill(s, "Manager", "Ravi")->click();
    settle();
    auto *foot = qobject_cast<FootBar *>(s->params().footer);
    ASSERT_TRUE(foot);
    // The note label exists only in the wide foot bar, so this also shows that the test starts
    // wide and that the first resize crosses the line.
    EXPECT_TRUE(foot->noteLabel());
    // The widths lie on both sides of 900: 390 gives a foot bar without a note, 1280 one with it.
    // The second size goes back over the line, so the form has to survive both directions.
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        app->resize(size);
        // The foot bar is made anew for the layout the window crossed into.
        waitUntil([&] {
            auto *bar = qobject_cast<FootBar *>(s->params().footer);
            return bar && (bar->noteLabel() != nullptr) == (size.width() > 900);
        });
        settle();
        EXPECT_EQ(s->nameField()->text(), "Typed before");
        EXPECT_TRUE(s->nameField()->isVisible());
        EXPECT_TRUE(pill(s, "Manager", "Ravi")->chosen());
        // Asked for again because the pointer from before the resize may belong to a foot bar that
        // is gone.
        foot = qobject_cast<FootBar *>(s->params().footer);
        ASSERT_TRUE(foot);
        EXPECT_EQ(foot->noteLabel() != nullptr, size.width() > 900);
        EXPECT_TRUE(s->startButton()->isVisible());
        // The start button has to move into the new bar. If it stayed behind in the old one, the
        // form could not be sent after a resize.
        EXPECT_TRUE(foot->isAncestorOf(s->startButton()));
    }
}

// A start whose answer is lost may have made the project: the same key makes the second press the same start.
TEST_F(StartProject, LostAndUnreadableAnswersMakeOneProject) {
    enter();
    StartProjectScreen *s = openForm();
    ASSERT_TRUE(s);
    fillValid(s, "Dropped answer");
    // The server carries out the start and then loses the answer. That is why the count is already
    // 7 while the form is still open.
    server->dropAfterNext("POST", orgPath());
    press(s);
    ASSERT_TRUE(waitUntil([&] { return !toastText().isEmpty(); }));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(projectCount(), 7);
    QTest::qWait(1100); // past the stand-in's window for the client's own silent repeat
    press(s);
    // The project exists since the first press, so its address can be worked out before the second
    // answer is in. Reaching it shows that the repeat was answered with the project already made.
    const QString plan = "/project/" + projectId("Dropped answer") + "?tab=plan";
    ASSERT_TRUE(waitUntil([&] { return view()->router().location() == plan; }));
    EXPECT_EQ(projectCount(), 7);

    // Any success is one: an answer without an id leads to the list with a word.
    home();
    // A newly opened form brings a new key. With the old one, this start would lead back to the
    // first project and the count would stay at 7.
    s = openForm();
    ASSERT_TRUE(s);
    fillValid(s, "Empty answer");
    // The project is made, but the answer's body is replaced by an empty object. The form
    // therefore has no id to open a project with.
    bodyAfterNext("POST", orgPath(), "{}");
    press(s);
    ASSERT_TRUE(waitForToast("The project was started."));
    ASSERT_TRUE(waitUntil([&] { return view()->router().location() == "/projects"; }));
    EXPECT_EQ(projectCount(), 8);
    EXPECT_FALSE(projectId("Empty answer").isEmpty());
}

TEST_F(StartProject, StandardStepsAddChangeRemove) {
    enter();
    // Resized before the screen is pushed, because the readiness check below looks at the phone
    // list.
    app->resize(390, 844);
    StandardStepsScreen *s = push<StandardStepsScreen>(
        "/standard-steps", [](StandardStepsScreen *x) { return x->phoneList()->showing() == Loaded::Showing::data; });
    ASSERT_TRUE(s);
    EXPECT_TRUE(showsText(s, "1. Site measurement"));
    EXPECT_TRUE(showsText(s, "Together · check"));
    // On a phone "Add a step" stands in the foot bar, not under the list; the wide top bar carries it instead.
    const auto footAdd = [&]() -> ZdButton * {
        // Only buttons inside a visible foot bar count. A null result means the layout has none
        // there, which the wide check relies on.
        for (FootBar *bar : shown<FootBar>(s))
            for (ZdButton *b : bar->findChildren<ZdButton *>())
                if (b->text() == "Add a step" && b->isVisibleTo(s)) return b;
        return nullptr;
    };
    ASSERT_TRUE(footAdd());
    EXPECT_FALSE(s->list()->isAncestorOf(footAdd()));
    for (ZdButton *b : shown<ZdButton>(s))
        EXPECT_FALSE(b->text() == "Add a step" && s->list()->isAncestorOf(b)) << "no second button under the list";
    app->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return s->form() != Screen::Form::phone; }));
    settle();
    EXPECT_EQ(footAdd(), nullptr);
    EXPECT_NE(s->params().newButton, nullptr);
    app->resize(390, 844);
    ASSERT_TRUE(waitUntil([&] { return s->form() == Screen::Form::phone && footAdd() != nullptr; }));
    const auto chips = [&] {
        QStringList out;
        for (ZdChip *c : shown<ZdChip>(s)) out << c->label();
        return out;
    };
    EXPECT_EQ(chips(), QStringList{"Off by default"}); // the component list
    const QString org = container->orgIdProvider().value();
    const QString base = "/orgs/" + org + "/step-template/";

    // Add: on by default, before the close step.
    auto adding = s->add();
    Sheet *form = topSheet();
    ASSERT_TRUE(form);
    // Typed with spaces around it. The recorded body holds "Snagging", so the trimming is done
    // before sending.
    form->findChildren<ZdField *>().first()->setText("  Snagging  ");
    button(form, "Add the step")->click();
    // The demo data has 9 steps with "Handover" last. The new one takes number 9 and moves
    // "Handover" to 10.
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "9. Snagging"); }));
    EXPECT_TRUE(showsText(s, "10. Handover"));
    const QJsonObject added = server->lastBody("POST", base);
    EXPECT_EQ(added.value("name").toString(), "Snagging");
    EXPECT_EQ(added.value("default_on"), QJsonValue(true));
    EXPECT_EQ(added.value("track").toString(), "common");

    // The fields a change offers follow the kind.
    StepTemplate close, client, work;
    for (const StepTemplate &t : *stepTemplateProvider(*container)->value()) {
        if (t.kind == "close") close = t;
        if (t.kind == "client") client = t;
        // Found by name, since other steps share its kind. The demo data needs no such care for
        // the close and client steps.
        if (t.name == "Snagging") work = t;
    }
    struct Offer {
        StepTemplate step;
        QStringList choices;
        int switches;
    };
    // The close step can only be renamed. The client step also has a switch, but cannot be
    // removed. A work step has both switches and can be removed.
    for (const Offer &o :
         QList<Offer>{{close, {"Rename, or change how it starts"}, 0},
                      {client, {"Rename, or change how it starts"}, 1},
                      {work, {"Rename, or change how it starts", "Remove from the standard steps"}, 2}}) {
        SCOPED_TRACE(o.step.kind.toStdString());
        auto menu = s->openMenu(o.step);
        Sheet *sheet = topSheet();
        ASSERT_TRUE(sheet);
        QStringList offered;
        for (ZdRow *r : sheet->findChildren<ZdRow *>()) offered << r->findChildren<ZdText *>().first()->text();
        EXPECT_EQ(offered, o.choices);
        sheet->dismiss();
        // The next topSheet() must not pick up this sheet while it is still closing.
        ASSERT_TRUE(waitUntil([&] { return Sheet::open(app).isEmpty(); }));
        auto changing = s->change(o.step);
        Sheet *edit = topSheet();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->findChildren<ZdSwitch *>().size(), o.switches);
        edit->dismiss();
        ASSERT_TRUE(waitUntil([&] { return Sheet::open(app).isEmpty(); }));
    }

    // Change the new step: switched off by default, it shows the chip.
    auto changing = s->change(work);
    form = topSheet();
    ASSERT_TRUE(form);
    form->findChildren<ZdField *>().first()->setText("Snag list");
    // The last switch is the one for on by default, as the body below shows: default_on is false
    // there and needs_check is unchanged.
    form->findChildren<ZdSwitch *>().last()->click();
    settle();
    button(form, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "9. Snag list"); }));
    EXPECT_EQ(chips().size(), 2);
    // Compares the whole object, so an extra key would fail too. The track is not sent with a
    // change.
    EXPECT_EQ(server->lastBody("PATCH", base + work.id + "/"),
              QJsonObject({{"name", "Snag list"}, {"needs_check", false}, {"default_on", false}}));

    // A refused removal keeps the row; a removal is at once.
    auto refused = s->remove(client);
    // The menu does not offer removal for the client step, so remove() is called directly to bring
    // up the server's refusal.
    ASSERT_TRUE(waitForToast("This step cannot be removed; every plan needs it."));
    EXPECT_TRUE(showsText(s, "5. Client sign-off"));
    auto removing = s->remove(work);
    ASSERT_TRUE(waitForToast("Removed"));
    ASSERT_TRUE(waitUntil([&] { return !showsText(s, "9. Snag list"); }));
    EXPECT_TRUE(Sheet::open(app).isEmpty());
}

TEST_F(StartProject, Pictures) {
    enter();
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        const QString tone = dark ? "dark" : "light";
        // Two themes by two sizes make four rounds. Each opens its own form and its own list of
        // standard steps.
        for (const auto &[name, size] : {std::pair{"phone", QSize(390, 844)}, std::pair{"wide", QSize(1280, 800)}}) {
            app->resize(size);
            StartProjectScreen *s = openForm();
            ASSERT_TRUE(s);
            picture(QString("start_%1_%2").arg(name, tone));
            if (QString(name) == "phone") {
                // The steps at the end of the phone form, with their track tags.
                s->list()->verticalScrollBar()->setValue(s->list()->verticalScrollBar()->maximum());
                picture(QString("start_phone_steps_%1").arg(tone));
            }
            if (QString(name) == "phone") {
                s->nameField()->setText("");
                press(s);
                // Both the error under the field and the toast are awaited, so that the picture is
                // not taken before the refusal shows.
                ASSERT_TRUE(waitUntil([&] { return s->nameField()->error().has_value(); }));
                ASSERT_TRUE(waitForToast("Please check the form."));
                picture(QString("start_errors_phone_%1").arg(tone));
            }
            home();
            // Either list may be the one in use, depending on the window's size in this round, so
            // data in one of them is enough.
            StandardStepsScreen *steps = push<StandardStepsScreen>("/standard-steps", [](StandardStepsScreen *x) {
                return x->phoneList()->showing() == Loaded::Showing::data ||
                       x->wideList()->showing() == Loaded::Showing::data;
            });
            ASSERT_TRUE(steps);
            picture(QString("standard_steps_%1_%2").arg(name, tone));
            home();
        }
    }
    applyZdTheme(false);
}
