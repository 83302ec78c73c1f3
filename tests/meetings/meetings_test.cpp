// The meeting notes and plan history screens in a real router view against the
// stand-in's demo company: adding and changing notes (and a second person seeing
// them live), a closed project read only, the stand-in's refusals, the history's
// lines and bad answers, and pictures of both screens.
#include "demo_company.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/format.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "screens/plan/plan_screens.h"
#include "screens/plan/meetings_screen.h"
#include "screens/plan/plan_history_screen.h"
#include "standin.h"
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"
#include "print_qstring.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::RoutedWindow;
using testing_support::settle;
using testing_support::signedInClient;
using testing_support::waitUntil;

namespace {

const QString kPassword = testing_support::demoPassword;
const QString kOwner = QStringLiteral("owner@demo.zandrel.test");
const QString kAsha = QStringLiteral("asha@demo.zandrel.test");
const QString kRavi = QStringLiteral("ravi@demo.zandrel.test");
const QString kKabir = QStringLiteral("kabir@demo.zandrel.test");

// One signed-in user with a client and a window of their own. Requests through api() go out as
// that user, which lets a test act without using a screen.
struct Person : testing_support::DemoPerson {
    Api &api() { return c->doing().api(); }
};

// Gives each test signed-in people with a routed window, and helpers that find screens, cards,
// sheets and fields in it. Helpers that take an optional person act on me when none is given, so
// me must be signed in before they are used.
class MeetingScreens : public testing_support::DemoCompanyTest<Person> {
protected:
    void TearDown() override {
        // Both people, with their windows and clients, go before the base class tears down what it
        // set up.
        second.reset();
        me.reset();
        DemoCompanyTest::TearDown();
    }

    // Hides the base class's signIn and adds the window, which needs the client that the base call
    // makes. The default size is that of a phone; the tests push their screens on top of
    // "/projects".
    std::unique_ptr<Person> signIn(const QString &email, QSize size = {390, 844}) {
        auto p = DemoCompanyTest::signIn(email);
        p->w = std::make_unique<RoutedWindow>(*p->c, registerPlanScreens, size, "/projects");
        return p;
    }
    void resize(QSize size) { me->w->resize(size); }

    template <typename T> T *find(const std::function<bool(T *)> &pick, Person *who) { return who->w->find<T>(pick); }
    MeetingsScreen *meetings(const QString &projectId, Person *who = nullptr) {
        Person *p = who ? who : me.get();
        p->w->router->push("/project/" + projectId + "/meetings");
        return find<MeetingsScreen>(
            [&](MeetingsScreen *s) {
                // Screens pushed earlier can still be in the window, so the project id picks the
                // right one. Loaded data alone is not enough: the title is the plain "Meeting
                // notes" until the project's name is added, and tests compare the full title.
                return s->projectId() == projectId && s->loaded()->showing() == Loaded::Showing::data &&
                       s->params().title != "Meeting notes";
            },
            p);
    }
    // The meeting cards as they stand, top to bottom.
    static QList<ZdCard *> cards(MeetingsScreen *s) {
        // Empty while the screen has no content. Tests call this again after each change and do
        // not keep card pointers across a reload.
        QList<ZdCard *> out;
        if (QWidget *content = s->loaded()->content())
            for (ZdCard *c : content->findChildren<ZdCard *>()) out << c;
        return out;
    }
    static QStringList texts(QWidget *in) {
        // The order is that of the child widgets, and tests rely on it when they compare whole
        // lists or take the last entry.
        QStringList out;
        for (ZdText *t : in->findChildren<ZdText *>()) out << t->text();
        return out;
    }
    Sheet *sheet(Person *who = nullptr) {
        Person *p = who ? who : me.get();
        // The wait's result is not needed: the list is read again below, and a wait that timed out
        // gives null. With several sheets open, the last one in the list is returned.
        waitUntil([&] { return !Sheet::open(p->w->window.get()).isEmpty(); });
        const auto open = Sheet::open(p->w->window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    bool noSheet(Person *who = nullptr) {
        Person *p = who ? who : me.get();
        return waitUntil([&] { return Sheet::open(p->w->window.get()).isEmpty(); });
    }
    static ZdButton *button(QWidget *in, const QString &label) {
        // Accepts null so that a lookup in a sheet that never appeared gives null again. The label
        // must match exactly.
        if (!in) return nullptr;
        for (ZdButton *b : in->findChildren<ZdButton *>())
            if (b->label() == label) return b;
        return nullptr;
    }
    static ZdField *field(Sheet *s, const QString &label) {
        // A field is known by a text shown inside it, its label. Here the sheet itself must not be
        // null, so tests assert it first.
        for (ZdField *f : s->findChildren<ZdField *>())
            if (texts(f).contains(label)) return f;
        return nullptr;
    }
    static void type(ZdField *f, const QString &text) {
        // A failed ASSERT returns from this helper alone; the calling test goes on, with the
        // failure recorded.
        ASSERT_TRUE(f);
        if (f->textEdit())
            f->textEdit()->setPlainText(text);
        else
            f->lineEdit()->setText(text);
        // Lets the form handle the new text before the caller presses a button.
        settle();
    }
    QString project(const QString &name) {
        return server->scalar("SELECT id FROM projects WHERE name = ?", {name}).toString();
    }
    // The HTTP status of one request (200 for any success).
    static int answer(QCoro::Task<QJsonValue> task, QVariantMap *fields = nullptr) {
        // await rethrows what the task threw. An ApiError becomes its status, so a refusal can be
        // compared like a success; other exceptions leave this helper.
        try {
            await(std::move(task));
            return 200;
        } catch (const ApiError &e) {
            // Filled on an ApiError only; after a success the caller's map is as it was.
            if (fields) *fields = e.fields;
            return e.status;
        }
    }
    void picture(const QString &name) {
        // The picture is written for people to look at; nothing here compares it with an earlier
        // one.
        testing_support::settleForPicture(me->w->window.get());
        me->w->window->grab().save(testing_support::outputPath("meetings-" + name + ".png"));
    }

    // Held by the fixture and not by the test body, so that TearDown releases them in its own
    // order even when an ASSERT ends the test early.
    std::unique_ptr<Person> me, second;
};

TEST_F(MeetingScreens, NotesAreAddedAndChangedAndOthersSeeThem) {
    const QString sharma = project("Sharma residence");
    me = signIn(kAsha);
    // Ravi has no job on the residence: he reads, and may not write.
    second = signIn(kRavi);
    // Opened before a note is written, so the fourth card can reach this screen only by an update
    // and not by its first load.
    MeetingsScreen *other = meetings(sharma, second.get());
    ASSERT_TRUE(other);
    MeetingsScreen *s = meetings(sharma);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->params().title, "Meeting notes · Sharma residence");

    // Newest first; a helper's short note shows its day line and points only.
    QList<ZdCard *> shown = cards(s);
    ASSERT_EQ(shown.size(), 3);
    // The whole list is compared, so an extra line for attendees or decisions would fail. The day
    // is counted from the server's clock, not the machine's.
    EXPECT_EQ(texts(shown[0]), (QStringList{fmt::day(server->raw().now().date().addDays(-2)), "noted by Kabir",
                                            "The wardrobe hinges arrived; fitting starts on Monday."}));
    EXPECT_TRUE(shown[0]->findChildren<NoteBox *>().isEmpty());
    EXPECT_TRUE(texts(shown[1]).contains("With Nandini, Asha, Ravi, Anil Sharma"));
    EXPECT_EQ(shown[1]->findChildren<NoteBox *>().size(), 1);
    // The manager may change every card; Ravi none.
    for (ZdCard *c : shown) EXPECT_TRUE(c->tappable());
    for (ZdCard *c : cards(other)) EXPECT_FALSE(c->tappable());

    // New notes propose today; the texts go trimmed.
    ASSERT_TRUE(s->addButton());
    // From here the log holds only what the form causes, so the count of 1 below also proves that
    // the second press sent no request.
    server->clearLog();
    s->addButton()->click();
    Sheet *form = sheet();
    ASSERT_TRUE(form);
    EXPECT_TRUE(texts(form).contains("Meeting notes"));
    // Today is the company's day (the demo company keeps India's time).
    const QDate today = me->c->today();
    EXPECT_TRUE(texts(form).contains(fmt::day(today)));
    // A second press while the form stands opens nothing more.
    s->addButton()->click();
    settle();
    EXPECT_EQ(Sheet::open(me->w->window.get()).size(), 1);
    // The spaces and line breaks around both texts are there on purpose: the request body compared
    // below must not contain them.
    type(field(form, "Who was there"), "  Asha, the client ");
    type(field(form, "What was said"), "\n Floor tiles chosen. \n");
    button(form, "Save")->click();
    ASSERT_TRUE(noSheet());
    const QString path = "/projects/" + sharma + "/meetings/";
    EXPECT_EQ(server->count("POST", path), 1);
    const QJsonObject sent = server->lastBody("POST", path);
    // Comparing the whole object also catches fields that should not be sent. The decisions field
    // was left alone and still goes, as an empty text.
    EXPECT_EQ(sent, (QJsonObject{{"held_on", today.toString(Qt::ISODate)},
                                 {"attendees", "Asha, the client"},
                                 {"points", "Floor tiles chosen."},
                                 {"decisions", ""}}));
    ASSERT_TRUE(waitUntil([&] { return cards(s).size() == 4; }));
    // Only the first three texts are compared; the points follow them. Being at index 0 shows that
    // today's note sorts before the one from two days ago.
    EXPECT_EQ(texts(cards(s)[0]).mid(0, 3), (QStringList{fmt::day(today), "noted by Asha", "With Asha, the client"}));
    // The other client learns of it from the live event.
    ASSERT_TRUE(waitUntil([&] { return cards(other).size() == 4; }));

    // A card opens its own notes; the change goes as a PATCH of that meeting.
    const QString id = server->scalar("SELECT id FROM meetings WHERE points = 'Floor tiles chosen.'").toString();
    // With an empty id the query and the PATCH path below would match nothing, and their failures
    // would mislead.
    ASSERT_FALSE(id.isEmpty());
    QTest::mouseClick(cards(s)[0], Qt::LeftButton);
    Sheet *change = sheet();
    ASSERT_TRUE(change);
    EXPECT_TRUE(texts(change).contains("Change the notes"));
    // The form opens with the stored, trimmed text, so saving it again does not alter fields the
    // user left alone.
    EXPECT_EQ(field(change, "What was said")->text(), "Floor tiles chosen.");
    type(field(change, "What was decided"), "Grey matt tiles");
    button(change, "Save")->click();
    ASSERT_TRUE(noSheet());
    EXPECT_EQ(server->scalar("SELECT decisions FROM meetings WHERE id = ?", {id}).toString(), "Grey matt tiles");
    // Only the decision was edited, yet the day is sent too, and must be the unchanged one.
    EXPECT_EQ(server->lastBody("PATCH", "/meetings/" + id + "/").value("held_on").toString(),
              today.toString(Qt::ISODate));
    ASSERT_TRUE(waitUntil([&] { return texts(cards(s)[0]).contains("Decided: Grey matt tiles"); }));

    // Ravi's notes are refused by the server: the form stays with its message, nothing is saved.
    ASSERT_TRUE(other->addButton());
    // The screen offers the button to a reader as well, so the refusal tested here comes from the
    // server's answer and not from a hidden button.
    other->addButton()->click();
    Sheet *refused = sheet(second.get());
    ASSERT_TRUE(refused);
    type(field(refused, "What was said"), "Not my project");
    button(refused, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return texts(refused).contains("You are not allowed to do this."); }));
    // The sheet must stay open after a refusal, or what was typed would be lost.
    EXPECT_FALSE(refused->finished());
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM meetings WHERE points = 'Not my project'").toInt(), 0);
}

TEST_F(MeetingScreens, AClosedProjectIsReadOnlyWhateverCanEditSays) {
    const QString villa = project("Greenfield villa");
    me = signIn(kAsha);
    // An answer that would let her change every card: the closed project still wins.
    QJsonObject page = await(me->api().get("/projects/" + villa + "/meetings/")).toObject();
    QJsonArray results = page.value("results").toArray();
    ASSERT_EQ(results.size(), 1);
    QJsonObject editable = results[0].toObject();
    // Shows that the real answer says false, so the true put in below is the test's own change and
    // the screen has something to overrule.
    EXPECT_FALSE(editable.value("can_edit").toBool());
    editable.insert("can_edit", true);
    // Qt's JSON values are copies: the changed meeting has to be put back into the array, and the
    // array into the page, before the page is sent.
    results[0] = editable;
    page.insert("results", results);
    // Used as a planned answer with status 200, not as a failure. It serves one request, so the
    // reload after the reopening gets the server's real answer.
    server->failNext("GET", "/projects/" + villa + "/meetings/", 200, QJsonDocument(page).toJson(), 1);
    MeetingsScreen *s = meetings(villa);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->projectClosed());
    ASSERT_EQ(cards(s).size(), 1);
    EXPECT_TRUE(texts(cards(s)[0]).contains("Scope, budget and the first site visit."));
    EXPECT_FALSE(cards(s)[0]->tappable());
    EXPECT_EQ(s->addButton(), nullptr);
    EXPECT_TRUE(s->findChildren<FootBar *>().isEmpty());
    // Clicks the card all the same, since tappable() only reports a state. Settling first gives a
    // wrongly opened sheet time to appear before the check that there is none.
    QTest::mouseClick(cards(s)[0], Qt::LeftButton);
    settle();
    EXPECT_TRUE(Sheet::open(me->w->window.get()).isEmpty());

    // Opened again by the owner, the notes can be added once more.
    second = signIn(kOwner);
    // Reopened by another person's request, so the manager's screen, left standing, has to learn
    // of it and bring its button back by itself.
    ASSERT_EQ(answer(second->api().post("/projects/" + villa + "/reopen/", QJsonObject{{"reason", "Snag list"}})), 200);
    ASSERT_TRUE(waitUntil([&] { return s->addButton() != nullptr; }));
    EXPECT_FALSE(s->projectClosed());
    // The list can be empty while the screen reloads, so that is tested before the first card is
    // read. The planned answer is used up, so can_edit now comes from the server.
    ASSERT_TRUE(waitUntil([&] { return !cards(s).isEmpty() && cards(s)[0]->tappable(); }));
}

TEST_F(MeetingScreens, TheStandinChecksRightsStateAndFields) {
    const QString sharma = project("Sharma residence");
    const QString villa = project("Greenfield villa");
    const QString kabirs =
        server->scalar("SELECT id FROM meetings WHERE points LIKE 'The wardrobe hinges%'").toString();
    const QString ashas = server
                              ->scalar("SELECT id FROM meetings WHERE project_id = ? AND created_by = ? LIMIT 1",
                                       {sharma, server->userId(kAsha)})
                              .toString();
    const QString closedOne =
        server->scalar("SELECT id FROM meetings WHERE project_id = ? LIMIT 1", {villa}).toString();
    // An empty id would send the requests below to a different path, and the expected 403 or 409
    // would then say nothing about rights or state.
    ASSERT_FALSE(kabirs.isEmpty());
    ASSERT_FALSE(ashas.isEmpty());
    ASSERT_FALSE(closedOne.isEmpty());
    const QString notes = "/projects/" + sharma + "/meetings/";
    // The padded points show trimming on the server itself: these requests skip the form, and the
    // query below looks for "Site visit" without spaces.
    const QJsonObject good{{"held_on", "2026-03-02"}, {"points", "  Site visit "}};

    auto kabir = signIn(kKabir);
    auto ravi = signIn(kRavi);
    me = signIn(kAsha);

    // Who may add: anyone with a job on the project; not Ravi.
    EXPECT_EQ(answer(ravi->api().post(notes, good)), 403);
    // The same body that was just refused, so the 403 before it came from who sent it and not from
    // its fields.
    EXPECT_EQ(answer(kabir->api().post(notes, good)), 200);
    EXPECT_EQ(server
                  ->scalar("SELECT points FROM meetings WHERE points = 'Site visit' AND created_by = ?",
                           {server->userId(kKabir)})
                  .toString(),
              "Site visit");

    // The day is required and must be a real ISO day; each bad field is named.
    struct DayCase {
        // An undefined value stands for a body without the key, which differs from sending null.
        QJsonValue day;
        const char *why;
    };
    // "2026-02-30" has the right form but names no day, while "2026-3-2" names a real day in the
    // wrong form; both must be refused.
    const DayCase days[] = {{QJsonValue(QJsonValue::Undefined), "missing"},
                            {QJsonValue::Null, "null"},
                            {"", "empty"},
                            {"2026-02-30", "no such day"},
                            {"02/03/2026", "other form"},
                            {"2026-3-2", "short"},
                            {7, "a number"}};
    for (const DayCase &d : days) {
        QJsonObject body{{"points", "x"}};
        if (!d.day.isUndefined()) body.insert("held_on", d.day);
        // A fresh map for each case, so a name left from an earlier case cannot make this one
        // pass.
        QVariantMap fields;
        // Sent by someone who may write here, so a 400 is about the day alone and cannot be hidden
        // by a 403.
        EXPECT_EQ(answer(me->api().post(notes, body), &fields), 400) << d.why;
        EXPECT_TRUE(fields.contains("held_on")) << d.why;
    }
    QVariantMap fields;
    // The day is valid this time, which leaves the number in points as the one bad field.
    EXPECT_EQ(answer(me->api().post(notes, QJsonObject{{"held_on", "2026-03-02"}, {"points", 3}}), &fields), 400);
    EXPECT_TRUE(fields.contains("points"));

    // Who may change: the author and who runs the project.
    const QJsonObject change{{"decisions", "Agreed"}};
    EXPECT_EQ(answer(kabir->api().patch("/meetings/" + ashas + "/", change)), 403);
    // Ravi is neither the author nor in charge of this project. The next line sends the same
    // change as its author, and it passes.
    EXPECT_EQ(answer(ravi->api().patch("/meetings/" + kabirs + "/", change)), 403);
    EXPECT_EQ(answer(kabir->api().patch("/meetings/" + kabirs + "/", change)), 200);
    // Sent by the project's manager, who may change this meeting, so month 13 is what gets
    // refused.
    EXPECT_EQ(answer(me->api().patch("/meetings/" + kabirs + "/", QJsonObject{{"held_on", "2026-13-01"}})), 400);
    EXPECT_EQ(answer(me->api().patch("/meetings/" + kabirs + "/", QJsonObject{{"points", "Hinges fitted"}})), 200);
    // A PATCH touches only the fields it names: the author's "Agreed" is still there after the
    // manager changed the points.
    EXPECT_EQ(server->scalar("SELECT decisions || '/' || points FROM meetings WHERE id = ?", {kabirs}).toString(),
              "Agreed/Hinges fitted");
    EXPECT_EQ(answer(me->api().patch("/meetings/unknown/", change)), 404);

    // can_edit says the same as the checks.
    auto canEdit = [&](Person *who, const QString &projectId, const QString &meetingId) {
        // Reads the list anew at each call, as the given person, because can_edit depends on who
        // asks.
        const QJsonValue list = await(who->api().get("/projects/" + projectId + "/meetings/"));
        for (const QJsonValue &m : list.toObject().value("results").toArray())
            if (m.toObject().value("id").toString() == meetingId) return m.toObject().value("can_edit").toBool();
        // Returning false alone would let an EXPECT_FALSE pass for a meeting that is not listed,
        // so the absence is recorded as a failure of its own.
        ADD_FAILURE() << "no meeting " << meetingId.toStdString();
        return false;
    };
    EXPECT_TRUE(canEdit(kabir.get(), sharma, kabirs));
    EXPECT_FALSE(canEdit(kabir.get(), sharma, ashas));
    EXPECT_FALSE(canEdit(ravi.get(), sharma, kabirs));
    EXPECT_TRUE(canEdit(me.get(), sharma, kabirs));

    // A closed project keeps its notes as they are, for everyone.
    EXPECT_FALSE(canEdit(me.get(), villa, closedOne));
    // The same person gets 409 here and not 403: the state of the project refuses her, not her
    // rights. The owner gets the same answer below.
    EXPECT_EQ(answer(me->api().post("/projects/" + villa + "/meetings/", good)), 409);
    EXPECT_EQ(answer(me->api().patch("/meetings/" + closedOne + "/", change)), 409);
    auto owner = signIn(kOwner);
    EXPECT_EQ(answer(owner->api().post("/projects/" + villa + "/meetings/", good)), 409);
}

TEST_F(MeetingScreens, HistoryListsWhatHappened) {
    const QString orchid = project("Orchid office, 3rd floor");
    me = signIn(kAsha);
    me->w->router->push("/project/" + orchid + "/history");
    // No project id is checked because this is the first history screen of the test; the later
    // lookups do check it, as this screen may still be in the window.
    auto *h = find<PlanHistoryScreen>(
        [&](PlanHistoryScreen *s) { return s->loaded()->showing() == Loaded::Showing::data; }, me.get());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->params().title, "History");
    // Rows come in the order they were added, so the last line is the oldest event, the start of
    // the project.
    const QList<ZdRow *> rows = h->loaded()->content()->findChildren<ZdRow *>();
    QStringList lines;
    for (ZdRow *r : rows) {
        lines << r->text();
        EXPECT_FALSE(r->tappable());
    }
    EXPECT_TRUE(lines.contains("Ravi sent back Carpentry"));
    EXPECT_TRUE(lines.contains("Asha handed in Carpentry"));
    EXPECT_TRUE(lines.contains("Carpentry opened"));
    EXPECT_EQ(lines.last(), "Nandini started the project");
    // Each row gave exactly one line, so an index into lines is also an index into rows. The
    // EXPECT above would already have failed if the line were missing.
    const int back = int(lines.indexOf("Ravi sent back Carpentry"));
    // The reason for sending work back closes the row's last text, in curly quotes; fromUtf8 reads
    // these non-ASCII characters correctly.
    EXPECT_TRUE(texts(rows[back]).last().endsWith(QString::fromUtf8(" · “The shutter edges need banding.”")));

    // A first load that fails shows the error; "Try again" loads it.
    const QString sharma = project("Sharma residence");
    // Planned for one request only, so the first load fails and the one started by "Try again"
    // gets the real events.
    server->failNext("GET", "/projects/" + sharma + "/plan-events/", 500, {}, 1);
    me->w->router->push("/project/" + sharma + "/history");
    auto *broken = find<PlanHistoryScreen>(
        [&](PlanHistoryScreen *s) {
            return s->projectId() == sharma && s->loaded()->showing() == Loaded::Showing::error;
        },
        me.get());
    ASSERT_TRUE(broken);
    ASSERT_TRUE(button(broken, "Try again"));
    button(broken, "Try again")->click();
    ASSERT_TRUE(waitUntil([&] { return broken->loaded()->showing() == Loaded::Showing::data; }));

    // No events at all.
    const QString bloom = project("Bloom boutique");
    // Removed straight from the database, so that an empty history is an ordinary successful
    // answer.
    server->run("DELETE FROM plan_events WHERE project_id = ?", {bloom});
    me->w->router->push("/project/" + bloom + "/history");
    auto *empty = find<PlanHistoryScreen>(
        [&](PlanHistoryScreen *s) {
            // An empty list still counts as data, not as an error; the text checked below belongs
            // to that state.
            return s->projectId() == bloom && s->loaded()->showing() == Loaded::Showing::data;
        },
        me.get());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(texts(empty).contains("Nothing happened yet."));
}

TEST_F(MeetingScreens, Pictures) {
    const QString sharma = project("Sharma residence");
    const QString lotus = project("Lotus cafe fit-out");
    const QString orchid = project("Orchid office, 3rd floor");
    for (const QString theme : {"light", "dark"}) {
        // Applied before signing in, so the window and its screens are built under the theme of
        // this round.
        applyZdTheme(theme == "dark");
        me = signIn(kAsha);
        for (const auto &[name, id] :
             {std::pair{QStringLiteral("sharma"), sharma}, std::pair{QStringLiteral("lotus"), lotus}}) {
            ASSERT_TRUE(meetings(id));
            picture("notes-" + name + "-phone-" + theme);
            // The form is pictured for one project only, once per theme.
            if (name == "sharma") {
                auto *s = find<MeetingsScreen>([&](MeetingsScreen *m) { return m->projectId() == id; }, me.get());
                s->addButton()->click();
                Sheet *form = sheet();
                ASSERT_TRUE(form);
                picture("form-phone-" + theme);
                // Dismissed and waited for, or the form would cover the wide picture that follows.
                form->dismiss();
                ASSERT_TRUE(noSheet());
            }
            resize({1280, 800});
            picture("notes-" + name + "-wide-" + theme);
            // Back to phone size before leaving, because the next project's first picture is taken
            // at that size.
            resize({390, 844});
            me->w->router->pop();
            settle();
        }
        me->w->router->push("/project/" + orchid + "/history");
        ASSERT_TRUE(find<PlanHistoryScreen>(
            [&](PlanHistoryScreen *s) { return s->loaded()->showing() == Loaded::Showing::data; }, me.get()));
        picture("history-phone-" + theme);
        resize({1280, 800});
        picture("history-wide-" + theme);
        me->w->router->pop();
        settle();
        // The window goes before the next round changes the theme, so none built under the old
        // theme is left.
        me.reset();
    }
    // The theme is not tied to a window, so light is put back for tests that run later in the same
    // process.
    applyZdTheme(false);
}

} // namespace
