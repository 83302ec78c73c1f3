// The quotation screens in a real router view against the stand-in's demo
// company: the owner's whole round at full width, the stand-in's moves and
// refusals, bad answers, and pictures of the list and the quotation.
#include "demo_company.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/file_opener.h"
#include "core/file_picker.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "screens/quotations/quotation_screen.h"
#include "screens/quotations/quotation_screens.h"
#include "screens/quotations/quotations_screen.h"
#include "test_support.h"
#include "ui/kit/kit.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"
#include "print_qstring.h"

#include "lost_answer.h"

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::RoutedWindow;
using testing_support::settle;
using testing_support::signedInClient;
using testing_support::waitUntil;

namespace {

// Drives the quotation screens as a signed-in person would and checks the result on both sides: in
// the widgets, and in the server's tables and request log. The fixture's open() signs a person in
// and gives them a routed window, and its helpers then look up screens, sheets, buttons and snack
// bars in that window. Answers and live events arrive through the event loop, so a test waits for
// a state before it reads widgets that depend on it. Prepared failures, picker answers and log
// clearing have to come before the action they are meant for.
const QString kPassword = testing_support::demoPassword;
const QString kOwner = QStringLiteral("owner@demo.zandrel.test");
const QString kAsha = QStringLiteral("asha@demo.zandrel.test");

// Reports that nothing could open the file, so a click on a PDF takes the screen's failure path
// and starts no real application during a test.
class NoApp final : public FileOpener {
public:
    QCoro::Task<bool> openFile(QString) override { co_return false; }
};

using Person = testing_support::DemoPerson;

// Holds the current person in me and, where a test needs two clients at once, another in second.
// Apart from find() and list(), which accept a person, the helpers that touch a window or the Api
// work on me, so open() must have run before they are called.
class QuotationScreens : public testing_support::DemoCompanyTest<> {
protected:
    void SetUp() override {
        DemoCompanyTest::SetUp();
        files = std::make_unique<QTemporaryDir>();
    }
    // Both clients are dropped before the base fixture tears down, because they were made by its
    // signIn and talk to its server.
    void TearDown() override {
        second.reset();
        me.reset();
        DemoCompanyTest::TearDown();
    }

    // Builds the client first, since the routed window needs its container, then starts that
    // window at the quotations list. The person owns the window, so dropping the person ends both.
    std::unique_ptr<Person> signIn(const QString &email, QSize size) {
        auto p = DemoCompanyTest::signIn(email, {.fileOpener = std::make_shared<NoApp>()});
        p->w = std::make_unique<RoutedWindow>(*p->c, registerQuotationScreens, size, "/quotations");
        return p;
    }
    // The former person is dropped before the new one signs in, so the two never overlap in me. A
    // test may call this again to change who acts; widget pointers taken from the earlier window
    // must not be used afterwards.
    void open(const QString &email, QSize size = {390, 844}) {
        me.reset();
        me = signIn(email, size);
    }
    void resize(QSize size) { me->w->resize(size); }

    template <typename T> T *find(const std::function<bool(T *)> &pick = {}, Person *who = nullptr) {
        Person *p = who ? who : me.get();
        return p->w->find<T>(pick);
    }
    // Matches only a screen that already shows its data. One still loading, or showing an error,
    // is passed over even if its id fits, which is why the failed load further down is looked up
    // with find() directly.
    QuotationScreen *quotation(const QString &id) {
        return find<QuotationScreen>([&](QuotationScreen *s) {
            return s->quotationId() == id && s->loaded()->showing() == Loaded::Showing::data;
        });
    }
    QuotationsScreen *list(Person *who = nullptr) { return find<QuotationsScreen>({}, who); }
    // Waits for a sheet to open, then reads the list again and takes the last one. Gives null if
    // none came, so callers assert on it before use.
    Sheet *sheet() {
        waitUntil([&] { return !Sheet::open(me->w->window.get()).isEmpty(); });
        const auto open = Sheet::open(me->w->window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    // Compares the whole label, and accepts a null parent so that a lookup in something not there
    // yet gives null instead of crashing.
    static ZdButton *button(QWidget *in, const QString &label) {
        if (!in) return nullptr;
        for (ZdButton *b : in->findChildren<ZdButton *>())
            if (b->label() == label) return b;
        return nullptr;
    }
    // Asks the screen for its foot buttons on every call, because they change with the quotation's
    // status. Null means the button is not offered now, which the tests use as a condition to wait
    // on.
    static ZdButton *foot(QuotationScreen *s, const QString &label) {
        for (ZdButton *b : s->footButtons())
            if (b->label() == label) return b;
        return nullptr;
    }
    // The snack bar's text once it reads `text` (an earlier one may still stand), else what it reads.
    QString snack(const QString &text) {
        // Looks the snack bar up anew on each poll, since one message may replace another while
        // waiting.
        auto current = [&] {
            auto *s = SnackBar::current(me->w->window.get());
            return s ? s->text() : QString();
        };
        waitUntil([&] { return current() == text; });
        return current();
    }
    // Replaces the field's whole text. A field with a multi-line editor is filled through that,
    // any other through its line edit; settling afterwards lets the form react before the next
    // step.
    static void type(ZdField *f, const QString &text) {
        if (f->textEdit())
            f->textEdit()->setPlainText(text);
        else
            f->lineEdit()->setText(text);
        settle();
    }
    // Read from the server's table, so it tells what was really stored, whatever the screen
    // claims.
    QString status(const QString &id) {
        return server->scalar("SELECT status FROM quotations WHERE id = ?", {id}).toString();
    }
    // Empty while no quotation has the title, so it can be polled until a new one is stored.
    // Titles are expected to be unique among the rows a test looks up.
    QString byTitle(const QString &title) {
        return server->scalar("SELECT id FROM quotations WHERE title = ?", {title}).toString();
    }
    // Writes the bytes to a file in the test's temporary directory and gives its path. The local
    // QFile closes on return, so the content is on disk before the caller uses it. The default
    // bytes are just enough for the server to take them as a PDF.
    QString pdfFile(const QString &name, const QByteArray &bytes = "%PDF-1.4\n%%EOF\n") {
        const QString path = files->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The HTTP status of one request through the signed-in client's Api (200 for any success).
    int answer(QCoro::Task<QJsonValue> task) {
        try {
            await(std::move(task));
            return 200;
        } catch (const ApiError &e) {
            // Only ApiError becomes a number; any other exception leaves this helper and fails the
            // test.
            return e.status;
        }
    }
    // Fetched through me on each call, so after open() the requests go out under the new person's
    // rights.
    Api &api() { return me->c->doing().api(); }

    // Saves the window as an image and compares nothing. A second picture with the same name
    // writes to the same path.
    void picture(const QString &name) {
        testing_support::settleForPicture(me->w->window.get());
        me->w->window->grab().save(testing_support::outputPath("quotations-" + name + ".png"));
    }

    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<Person> me, second;
};

TEST_F(QuotationScreens, TheOwnersRoundAtFullWidth) {
    open(kOwner, {1280, 800});
    // The same owner on a second client at phone size, so that its list is the phone list and can
    // show whether live events arrive.
    second = signIn(kOwner, {390, 844});
    QuotationsScreen *other = list(second.get());
    ASSERT_TRUE(other);
    QuotationsScreen *l = list();
    ASSERT_TRUE(l);
    // Viewing the approved ones: a new quotation brings the Open view back to show it.
    l->setFilter("approved");
    // Waits until an approved quotation is open in the pane, so that the later change of openId to
    // the new quotation is a real move.
    ASSERT_TRUE(waitUntil([&] { return l->openId().has_value(); }));

    server->clearLog();
    // The task is held and not awaited, because the test itself has to fill in the sheet that it
    // opens.
    auto adding = l->add();
    Sheet *form = sheet();
    ASSERT_TRUE(form);
    const QList<ZdField *> fields = form->findChildren<ZdField *>();
    // The lines below index three fields in the form's order: client, title, notes.
    ASSERT_GE(fields.size(), 3);
    // The spaces around the name are deliberate: the body checked below must carry "Nova Labs"
    // without them.
    type(fields[0], "  Nova Labs ");
    type(fields[1], "Labelling machine");
    type(fields[2], "Two lines, stainless steel.");
    button(form, "Add the quotation")->click();
    ASSERT_TRUE(waitUntil([&] { return !byTitle("Labelling machine").isEmpty(); }));
    const QString id = byTitle("Labelling machine");
    const QString org = me->c->orgIdProvider().value();
    const QJsonObject made = server->lastBody("POST", "/orgs/" + org + "/quotations/");
    EXPECT_EQ(made.value("client").toString(), "Nova Labs");
    EXPECT_EQ(made.value("requirement_notes").toString(), "Two lines, stainless steel.");
    // A missing key would read as undefined, not null, so this also proves that the form sends
    // prepare_by explicitly when no date was chosen.
    EXPECT_TRUE(made.value("prepare_by").isNull());
    ASSERT_TRUE(waitUntil([&] { return l->openId() == id; }));
    EXPECT_EQ(l->filter(), "open");
    QuotationScreen *s = quotation(id);
    ASSERT_TRUE(s);
    EXPECT_EQ(status(id), "preparing");
    // The other client's list learns of it from the live event.
    ASSERT_TRUE(waitUntil([&] {
        // Without a phone list yet the condition is simply false and the wait goes on.
        auto *phone = other->phoneList();
        if (!phone) return false;
        for (ZdText *t : phone->findChildren<ZdText *>())
            if (t->text() == "Labelling machine") return true;
        return false;
    }));

    // A PDF through the picker, limited to PDFs.
    me->picker->answer = pdfFile("quote.pdf");
    // The picker's answer is set beforehand, as the upload asks for a file as soon as it runs.
    auto up = s->upload();
    EXPECT_EQ(snack("PDF added"), "PDF added");
    EXPECT_EQ(me->picker->asked, QStringList{"pdf"});
    // A new quotation starts at revision 0, so the first PDF makes it 1.
    ASSERT_TRUE(
        waitUntil([&] { return server->scalar("SELECT revision FROM quotations WHERE id = ?", {id}).toInt() == 1; }));

    // Pressed twice, sent once.
    ASSERT_TRUE(waitUntil([&] { return foot(s, "Sent to the client"); }));
    const QString send = "/quotations/" + id + "/send/";
    // Clears the log so that the count below covers these two presses only.
    server->clearLog();
    foot(s, "Sent to the client")->click();
    // Follows at once, without returning to the event loop, so it lands before the first press can
    // have been answered.
    foot(s, "Sent to the client")->click();
    ASSERT_TRUE(waitUntil([&] { return status(id) == "sent"; }));
    EXPECT_EQ(server->count("POST", send), 1);
    EXPECT_EQ(snack("Marked as sent"), "Marked as sent");

    // Waits for the foot bar of the sent state; the status in the table can change before the
    // screen has redrawn.
    ASSERT_TRUE(waitUntil([&] { return foot(s, "Client wants changes") && foot(s, "Client approved"); }));
    EXPECT_FALSE(foot(s, "Client rejected")->disabledLook());
    foot(s, "Client wants changes")->click();
    Sheet *rework = sheet();
    ASSERT_TRUE(rework);
    type(rework->findChildren<ZdField *>().first(), "Three lines instead of two");
    button(rework, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return status(id) == "rework"; }));
    const QJsonObject reworkBody = server->lastBody("POST", "/quotations/" + id + "/rework/");
    EXPECT_EQ(reworkBody.value("note").toString(), "Three lines instead of two");
    // Checks only that the key is there, since the form may send a date or null.
    EXPECT_TRUE(reworkBody.contains("prepare_by"));

    // The label gains "again" because the quotation now comes from rework.
    ASSERT_TRUE(waitUntil([&] { return foot(s, "Sent to the client again"); }));
    foot(s, "Sent to the client again")->click();
    ASSERT_TRUE(waitUntil([&] { return status(id) == "sent"; }));
    ASSERT_TRUE(waitUntil([&] { return foot(s, "Client approved"); }));
    foot(s, "Client approved")->click();
    ASSERT_TRUE(waitUntil([&] { return status(id) == "approved"; }));
    EXPECT_EQ(snack("Approved"), "Approved");
    // Approving carries no data; the path alone says which quotation is meant.
    EXPECT_TRUE(server->lastBody("POST", "/quotations/" + id + "/approve/").isEmpty());

    // Approved: still open in the pane's Open view? No: it left Open, so look under Approved.
    l->setFilter("approved");
    // The table offers the project start in the list itself, separately from the foot button
    // looked for next.
    ASSERT_TRUE(waitUntil([&] {
        return l->table() && !l->table()->findChildren<ZdButton *>().isEmpty() &&
               button(l->table(), "Start the project");
    }));
    // Searches every quotation screen in the window by id, because after the change of view the
    // pane need not hold the screen in s any more.
    ASSERT_TRUE(waitUntil([&] {
        for (QuotationScreen *q : me->w->window->findChildren<QuotationScreen *>())
            if (q->quotationId() == id && foot(q, "Start the project")) return true;
        return false;
    }));
}

// At full width "Client approved" goes through but its answer is lost, while the
// live change takes the quotation out of the Open view. The pane keeps it, says it
// left the list and that it is approved; a second press at the same place changes
// no other quotation.
TEST_F(QuotationScreens, APressAgainAfterALostAnswerApprovesNothingElse) {
    open(kOwner, {1400, 900});
    QuotationsScreen *l = list();
    ASSERT_TRUE(l);
    // Lets the list make its own first choice before another quotation is opened; otherwise that
    // choice could come later and replace it.
    ASSERT_TRUE(waitUntil([&] { return l->table() && l->openId(); }));
    const QString id = byTitle("Library furniture");
    openPath(l->table(), "/quotation/" + id);
    QuotationScreen *s = nullptr;
    // Assigns s inside the condition, so the pointer kept is the screen that had both its data and
    // the button when the wait ended.
    ASSERT_TRUE(waitUntil([&] { return (s = quotation(id)) && foot(s, "Client approved"); }));
    // A snapshot of all statuses, so that a press landing on some other quotation would show up as
    // a second changed id.
    const auto before = testing_support::statusesIn(*server, "quotations");
    auto open = quotationsProvider(*me->c, QuotationList::open);
    const auto press = testing_support::pressLosingTheAnswerThenAgain(
        *server, foot(s, "Client approved"), "POST", "/quotations/" + id + "/approve/", [&] {
            // While the quotation is still listed the live change has not arrived. A list without
            // a value would look empty here, so the return after the loop also demands a value.
            for (const QuotationCard &q : open->value().value_or(QList<QuotationCard>()))
                if (q.id == id) return false;
            return open->value().has_value();
        });
    EXPECT_TRUE(press.meanwhile) << "the live change reached the list";
    EXPECT_EQ(press.told, "Approved");
    // Exactly one id may differ, however often the button was pressed.
    EXPECT_EQ(testing_support::changedBetween(before, testing_support::statusesIn(*server, "quotations")),
              QStringList{id});
    QuotationsScreen *after = list();
    ASSERT_TRUE(after);
    // The pane still holds the same quotation although the Open list has dropped it.
    EXPECT_EQ(after->splitView()->detailKey(), id);
    EXPECT_TRUE(testing_support::shows(after->splitView()->detail(), "This is no longer in this list."));
}

TEST_F(QuotationScreens, StandinMovesRefusalsAndRevisions) {
    open(kOwner);
    const QString org = me->c->orgIdProvider().value();
    const QString base = "/orgs/" + org + "/quotations/";
    // Field errors name the fields.
    try {
        // A client of one space counts as missing, and the title is left out, so a single answer
        // must name both fields. The call throws on refusal; the failure line runs only if the
        // server accepted it.
        await(api().post(base, QJsonObject{{"client", " "}}));
        ADD_FAILURE() << "accepted without a title";
    } catch (const ApiError &e) {
        EXPECT_TRUE(e.field("client").has_value());
        EXPECT_TRUE(e.field("title").has_value());
    }
    const QJsonObject made =
        await(api().post(base, QJsonObject{{"client", "A"}, {"title", "T"}, {"prepare_by", "2030-01-02"}})).toObject();
    const QString id = made.value("id").toString();
    EXPECT_EQ(made.value("status").toString(), "preparing");
    EXPECT_EQ(made.value("revision").toInt(), 0);
    EXPECT_GT(made.value("number").toInt(), 47);
    const QString q = "/quotations/" + id + "/";

    // Nothing to send yet; only a real PDF goes up; each upload is the next revision.
    try {
        await(api().post(q + "send/", {}));
        ADD_FAILURE() << "sent without a PDF";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.status, 409);
        EXPECT_EQ(e.message, "Upload the PDF first.");
    }
    // Each pair is wrong in one way: the first has a PDF name but other content, the second has
    // PDF content but another extension. Both must be refused, so neither check can stand in for
    // the other.
    for (const auto &[name, bytes] : {std::pair<QString, QByteArray>{"fake.pdf", "hello"}, {"real.txt", "%PDF-1.4"}}) {
        try {
            await(api().upload(q + "files/", UploadFile{name, pdfFile(name, bytes)}));
            ADD_FAILURE() << name.toStdString();
        } catch (const ApiError &e) {
            EXPECT_EQ(e.field("file").value_or(QString()), "Upload a PDF.") << name.toStdString();
        }
    }
    // The first upload answers revision 1 and the second 2, and the newest file stands last in the
    // list.
    for (int r = 1; r <= 2; ++r) {
        const QJsonObject d = await(api().upload(q + "files/", UploadFile{"v.pdf", pdfFile("v.pdf")})).toObject();
        EXPECT_EQ(d.value("revision").toInt(), r);
        EXPECT_EQ(d.value("files").toArray().last().toObject().value("revision").toInt(), r);
    }

    // Moves by state: allowed ones go, the rest are refused as a quotation that moved on.
    struct Move {
        const char *action;
        QJsonObject body;
        int status;
        // The status expected afterwards; for a refused move this is the status from before it.
        const char *after;
    };
    // The order matters, as each row starts from the status the row above left. Approving while
    // preparing is refused, the first send goes and the second is refused, and rework makes
    // sending possible again. A rejection with an empty reason is accepted, and reopening leads
    // back to preparing.
    const Move moves[] = {
        {"approve", {}, 409, "preparing"},
        {"send", {}, 200, "sent"},
        {"send", {}, 409, "sent"},
        {"rework", {{"note", "Cheaper"}, {"prepare_by", "2030-02-03"}}, 200, "rework"},
        {"send", {}, 200, "sent"},
        {"reject", {{"reason", ""}}, 200, "rejected"},
        {"approve", {}, 409, "rejected"},
        {"reopen", {}, 200, "preparing"},
    };
    for (const Move &m : moves) {
        EXPECT_EQ(answer(api().post(q + m.action + "/", m.body)), m.status) << m.action;
        EXPECT_EQ(status(id), m.after) << m.action;
    }
    // The date given with the rework replaced the 2030-01-02 from creation, and it outlives the
    // later send, rejection and reopening.
    EXPECT_EQ(server->scalar("SELECT prepare_by FROM quotations WHERE id = ?", {id}).toString(), "2030-02-03");
    EXPECT_EQ(server->scalar("SELECT rework_note FROM quotations WHERE id = ?", {id}).toString(), "Cheaper");
    // Reopening leaves no decision time behind.
    EXPECT_TRUE(server->scalar("SELECT decided_at FROM quotations WHERE id = ?", {id}).isNull());
    // A rejected quotation takes no PDF.
    EXPECT_EQ(answer(api().post(q + "send/", {})), 200);
    EXPECT_EQ(answer(api().post(q + "reject/", {})), 200);
    EXPECT_EQ(answer(api().upload(q + "files/", UploadFile{"v.pdf", pdfFile("v.pdf")})), 409);
    // Back to preparing, with PDFs uploaded, where the owner could send it. The member's 403 below
    // therefore comes from rights and not from the status.
    EXPECT_EQ(answer(api().post(q + "reopen/", {})), 200);

    // A member may read but not act; edits and deletes go by the same rights.
    open(kAsha);
    EXPECT_EQ(answer(api().get(q)), 200);
    EXPECT_EQ(answer(api().post(q + "send/", {})), 403);
    EXPECT_EQ(answer(api().patch(q, QJsonObject{{"client", "B"}, {"title", "T"}})), 403);
    EXPECT_EQ(answer(api().del(q)), 403);
    EXPECT_EQ(answer(api().post(base, QJsonObject{{"client", "B"}, {"title", "T"}})), 403);
    open(kOwner);
    // An explicit null clears the date, which the next check reads back from the table.
    EXPECT_EQ(answer(api().patch(q, QJsonObject{{"client", "B"}, {"title", "T2"}, {"prepare_by", QJsonValue()}})), 200);
    EXPECT_TRUE(server->scalar("SELECT prepare_by FROM quotations WHERE id = ?", {id}).isNull());
    // Ties one task to the quotation so that the delete has a link to deal with; afterwards no
    // task may point at the deleted id.
    server->run("UPDATE tasks SET quotation_id = ? WHERE id = (SELECT id FROM tasks LIMIT 1)", {id});
    EXPECT_EQ(answer(api().del(q)), 200);
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM tasks WHERE quotation_id = ?", {id}).toInt(), 0);
    EXPECT_EQ(answer(api().get(q)), 404);

    // Open view: only preparing, sent and rework; the approved one with a project offers no start.
    const QJsonArray open = await(api().get(base + "?state=open")).toObject().value("results").toArray();
    for (const QJsonValue &v : open)
        EXPECT_TRUE(QStringList({"preparing", "sent", "rework"}).contains(v.toObject().value("status").toString()));
    // Asks the server for the quotation and gives its allowed_actions, the list that the foot bar
    // is worked out from.
    const auto allowed = [&](const QString &title) {
        const QJsonObject d = await(api().get("/quotations/" + byTitle(title) + "/")).toObject();
        QStringList out;
        for (const QJsonValue &a : d.value("allowed_actions").toArray()) out << a.toString();
        return out;
    };
    EXPECT_FALSE(allowed("Sharma residence interiors").contains("start_project"));
    EXPECT_TRUE(allowed("Show flat").contains("start_project"));
    // The demo's sent ones: yesterday is not late, six days ago is.
    const auto late = [&](const QString &title) {
        return await(api().get("/quotations/" + byTitle(title) + "/")).toObject().value("is_late").toBool();
    };
    EXPECT_FALSE(late("Library furniture"));
    EXPECT_TRUE(late("Dental clinic cabins"));
}

TEST_F(QuotationScreens, BadAnswersLeaveTheScreenAsItWas) {
    open(kOwner);
    const QString id = byTitle("Library furniture");
    me->w->router->push("/quotation/" + id);
    QuotationScreen *s = quotation(id);
    ASSERT_TRUE(s);
    // A refused approval: a snack bar, the state and the buttons unchanged.
    server->failNext("POST", "/quotations/" + id + "/approve/", 403,
                     R"({"error":{"code":"forbidden","message":"You are not allowed to do this."}})");
    ASSERT_TRUE(waitUntil([&] { return foot(s, "Client approved"); }));
    foot(s, "Client approved")->click();
    EXPECT_EQ(snack("You are not allowed to do this."), "You are not allowed to do this.");
    EXPECT_EQ(status(id), "sent");
    // Looked up again, so this checks the foot bar as it stands after the refusal.
    EXPECT_TRUE(foot(s, "Client approved"));

    // A PDF that no app opens.
    const QString name = server
                             ->scalar("SELECT f.name FROM files f JOIN record_files r ON r.file_id = f.id"
                                      " WHERE r.owner_id = ? LIMIT 1",
                                      {id})
                             .toString();
    ASSERT_FALSE(name.isEmpty());
    // The file name may be carried by the row's accessible name, its tooltip or its first text.
    // The emptiness check must come before first(), which is not allowed on an empty list.
    ZdRow *row = find<ZdRow>([&](ZdRow *r) {
        return r->accessibleName().contains(name) || r->toolTip().contains(name) ||
               (!r->findChildren<ZdText *>().isEmpty() && r->findChildren<ZdText *>().first()->text() == name);
    });
    ASSERT_TRUE(row);
    // NoApp answers false to this click, and the screen turns that into the message naming the
    // file.
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(snack("No app on this device can open " + name + "."), "No app on this device can open " + name + ".");

    // A refused delete keeps the screen.
    const QString fresh = byTitle("Clinic reception and waiting area");
    me->w->router->push("/quotation/" + fresh);
    QuotationScreen *p = quotation(fresh);
    ASSERT_TRUE(p);
    server->failNext("DELETE", "/quotations/" + fresh + "/", 400,
                     R"({"error":{"code":"invalid","message":"Not now."}})");
    // Held like the add task: removal waits for the confirming sheet, which the test answers.
    auto removing = p->remove();
    Sheet *ask = sheet();
    ASSERT_TRUE(ask);
    button(ask, "Delete")->click();
    EXPECT_EQ(snack("Not now."), "Not now.");
    // The sheet was confirmed, yet the row is still stored and the screen still shown, because the
    // server refused.
    EXPECT_EQ(status(fresh), "preparing");
    EXPECT_TRUE(p->isVisible());

    // A first load that fails: the error, no chrome, then "Try again" loads it.
    const QString unseen = byTitle("Show flat");
    // Must be set before the push, as opening the screen starts the load that is to fail.
    server->failNext("GET", "/quotations/" + unseen + "/", 500, {}, 1);
    me->w->router->push("/quotation/" + unseen);
    // quotation() would never match here, since it asks for data and this screen shows an error.
    QuotationScreen *broken = find<QuotationScreen>([&](QuotationScreen *q) {
        return q->quotationId() == unseen && q->loaded()->showing() == Loaded::Showing::error;
    });
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->footButtons().isEmpty());
    EXPECT_TRUE(broken->headerActions().isEmpty());
    ZdButton *retry = button(broken, "Try again");
    ASSERT_TRUE(retry);
    retry->click();
    // The same screen object recovers: the retry reaches the server normally and the error gives
    // way to data.
    ASSERT_TRUE(waitUntil([&] { return broken->loaded()->showing() == Loaded::Showing::data; }));
}

// Only writes pictures to look at, for two themes and several widths; it makes no checks on what
// they show.
TEST_F(QuotationScreens, Pictures) {
    const QStringList titles{"Clinic reception and waiting area", "Dental clinic cabins", "Two bedroom refurbishment",
                             "Sharma residence interiors", "Lobby makeover"};
    for (const QString theme : {"light", "dark"}) {
        // Set before open(), so the window is built under the theme it is pictured in.
        applyZdTheme(theme == "dark");
        open(kOwner);
        list();
        picture("list-phone-" + theme);
        resize({1100, 800});
        picture("list-wide-" + theme);
        resize({1280, 800});
        picture("list-full-" + theme);
        for (const QString &title : titles) {
            const QString id = byTitle(title);
            me->w->router->push("/quotation/" + id);
            quotation(id);
            // The name comes from status and theme, for example slide-sent-light for "Dental
            // clinic cabins". The titles therefore need different statuses, or one picture would
            // overwrite another.
            picture(QString("slide-%1-%2").arg(status(id), theme));
            resize({390, 844});
            picture(QString("phone-%1-%2").arg(status(id), theme));
            // Widened again before going back, so that the next title is first pictured at full
            // width.
            resize({1280, 800});
            me->w->router->pop();
            settle();
        }
    }
    // The theme belongs to the whole process, not to one window, and the loop ends on dark;
    // without this, later tests would run in dark.
    applyZdTheme(false);
}

} // namespace
