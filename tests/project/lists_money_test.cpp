// A project's lists and money: their texts as tables, then the screens in the
// whole window against the stand-in: lines added, changed, stocked and
// removed; asking to buy the ticked lines; the PO and payments; bad answers;
// pictures of both screens.
#include "core/api.h"
#include "core/api_error.h"
#include "core/token_store.h"
#include "core/change_keys.h"
#include "project_fixture.h"
#include "screens/project/lists_screen.h"
#include "screens/project/money_screen.h"
#include "screens/project/project_rules.h"
#include "ui/kit/chip.h"
#include "ui/kit/field.h"
#include "ui/kit/loaded.h"
#include "ui/kit/row.h"
#include "ui/kit/switch_row.h"
#include "ui/lists/table.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/theme_apply.h"

#include <QJsonArray>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>

using namespace project_tests;

namespace {

// Checks the lists and money screens at three levels. The rule tests pass hand-built lines and
// payments to the text and menu functions. The screen tests sign in, push a screen by its route,
// fill in the sheets it opens and compare what is shown with the request body and the stored row.
// The last test calls the API directly to check what the test server refuses. Screens update
// asynchronously, so a result is waited for before it is read, and data written straight to the
// database has to be announced before an open screen can show it.
MaterialLine line(const char *id, const char *state, const char *quantity = "1", const char *unit = "") {
    MaterialLine l;
    l.id = id;
    l.item = QString("Item ") + id;
    l.state = state;
    l.quantity = quantity;
    l.unit = unit;
    return l;
}

TEST(ListRules, LineTexts) {
    // Trailing zeros go, so "2.50" becomes 2.5 and "10.0" becomes 10. Text that is no number
    // counts as 0, and a blank unit leaves no space behind the number.
    const struct {
        const char *quantity, *unit, *text;
    } quantities[] = {
        {"2.50", "kg", "2.5 kg"}, {"10.0", "", "10"}, {"12", "kg", "12 kg"}, {"x", "m", "0 m"}, {"3", " ", "3"}};
    for (const auto &q : quantities)
        EXPECT_EQ(lineQuantity(line("a", "requested", q.quantity, q.unit)), q.text) << q.quantity;

    MaterialLine l = line("a", "not_requested");
    EXPECT_EQ(lineEstimate(l), std::nullopt);
    l.estimatedCost = "0";
    EXPECT_EQ(lineEstimate(l), std::nullopt) << "an estimate of 0 is none";
    l.estimatedCost = "1200.5";
    EXPECT_EQ(lineEstimate(l), std::optional<QString>("₹1,200.50"));

    // The groups keep a fixed order, not that of the list: the received line comes first here and
    // is named last. The line in an unknown state is counted in no group.
    EXPECT_EQ(linesSummary({line("a", "received"), line("b", "not_requested"), line("c", "mystery"),
                            line("d", "not_requested"), line("e", "requested")}),
              "2 not requested · 1 asked · 1 received");
    // An unknown state still gets a chip, with its raw word in grey.
    EXPECT_EQ(lineState("mystery").label, "mystery");
    EXPECT_EQ(lineState("mystery").tone, "grey");
    EXPECT_EQ(lineState("approved").tone, "blue");
    EXPECT_EQ(purchaseWord("requested"), "Waiting for the CEO");

    // The table's purchase link lower-cases how the request stands, but a role word keeps its capitals.
    const struct {
        const char *status, *text;
    } links[] = {{"requested", "P-114 · waiting for the CEO"},
                 {"returned", "P-114 · sent back"},
                 {"approved", "P-114 · to order"},
                 {"cancelled", "P-114 · cancelled"},
                 {"mystery", "P-114"}};
    for (const auto &c : links) {
        MaterialLine covered = line("a", "requested");
        covered.purchase = QJsonObject{{"id", "p9"}, {"number", 114}, {"status", c.status}};
        EXPECT_EQ(coveringLink(covered), c.text) << c.status;
    }
    // A line that no purchase covers has no link text.
    EXPECT_EQ(coveringLink(line("a", "not_requested")), "");
}

TEST(ListRules, LineMenuAndWhatIsAsked) {
    MaterialLine covered = line("a", "requested");
    // The line is marked as in stock as well, to prove that the purchase decides: stocking,
    // editing and removing are all withheld while a request covers the line.
    covered.inStock = true;
    covered.purchase = QJsonObject{{"id", "p9"}, {"number", 114}, {"status", "requested"}};
    QStringList values;
    for (const auto &e : lineMenu(covered)) values << e.value + "=" + e.label;
    EXPECT_EQ(values, QStringList{"purchase=Open purchase request P-114"});
    values.clear();
    // The stock flag swaps the first entry from "stock" to "unstock"; the other two stay.
    MaterialLine stocked = line("b", "in_stock");
    stocked.inStock = true;
    for (const auto &e : lineMenu(stocked)) values << e.value;
    EXPECT_EQ(values, (QStringList{"unstock", "edit", "remove"}));
    values.clear();
    for (const auto &e : lineMenu(line("c", "not_requested"))) values << e.value;
    EXPECT_EQ(values, (QStringList{"stock", "edit", "remove"}));

    EXPECT_TRUE(isTickable(line("a", "not_requested"), false));
    // The second argument overrules the line's own state, so even a line that is not requested
    // cannot be ticked.
    EXPECT_FALSE(isTickable(line("a", "not_requested"), true));
    EXPECT_FALSE(isTickable(line("a", "in_stock"), false));

    // Ticking order, once each, only lines still free.
    const QList<MaterialLine> lines{line("a", "not_requested"), line("b", "requested"), line("c", "not_requested")};
    // From left to right, c is taken, "gone" matches no line, b is already requested, a is taken,
    // and the second c is a repeat.
    EXPECT_EQ(linesToAsk({"c", "gone", "b", "a", "c"}, lines), (QStringList{"c", "a"}));
}

TEST(MoneyRules, WhenChipAndMargin) {
    // The present moment is fixed and passed in, so the expected texts do not depend on the day
    // the test runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    Payment p;
    // A payment can be marked received without a date; the text then leaves the day out.
    p.isReceived = true;
    EXPECT_EQ(paymentWhen(p, now), "Received");
    p.receivedOn = QDate(2026, 3, 5);
    EXPECT_EQ(paymentWhen(p, now), "Received Thu 5 Mar");
    Payment open;
    EXPECT_EQ(paymentWhen(open, now), "Not received yet");
    open.dueDate = QDate(2026, 4, 1);
    EXPECT_EQ(paymentWhen(open, now), "Expected by Wed 1 Apr");
    EXPECT_EQ(poChip("received").label, "Received");
    EXPECT_EQ(poChip("not_needed").label, "Not needed");
    // A PO that is neither received nor unneeded gets the red chip, so it stands out as
    // outstanding.
    EXPECT_EQ(poChip("waiting").label, "Not received");
    EXPECT_EQ(poChip("waiting").tone, "red");
    EXPECT_TRUE(marginIsLoss("-1500.00"));
    // Zero is not a loss; the margin has to be below it.
    EXPECT_FALSE(marginIsLoss("0"));
}

// Opens the two screens by route and finds lines by the text a user sees. The finders return null
// for a missing row or tick, so tests can wait for one to vanish as well as to appear.
class Lists : public ProjectFixture {
protected:
    // This returns once the screen has content, which may still be the loading view. Callers that
    // need the lines follow it with linesShown.
    ProjectListsScreen *openLists(const QString &project) {
        return push<ProjectListsScreen>("/project/" + projectId(project) + "/lists",
                                        [](ProjectListsScreen *s) { return s->toAsk().size() >= 0 && s->content(); });
    }
    ProjectMoneyScreen *openMoney(const QString &project) {
        return push<ProjectMoneyScreen>("/project/" + projectId(project) + "/money",
                                        [](ProjectMoneyScreen *s) { return s->tab() != nullptr; });
    }
    // Waits for the lines (the content is no Loaded then).
    bool linesShown(ProjectListsScreen *s) {
        return waitUntil([&] { return s->content() && !qobject_cast<Loaded *>(s->content()); });
    }
    // Rows that are hidden within the window are passed over, because they may stay in the widget
    // tree. A row matches when one of its texts equals the item exactly.
    ZdRow *row(ProjectListsScreen *s, const QString &item) {
        for (ZdRow *r : s->findChildren<ZdRow *>())
            if (r->isVisibleTo(s->window()))
                for (ZdText *t : r->findChildren<ZdText *>())
                    if (t->text() == item) return r;
        return nullptr;
    }
    // The tick is found by its accessible name, "Select " plus the item. A change to that wording
    // makes the ticks unfindable here.
    QAbstractButton *tickOf(ProjectListsScreen *s, const QString &item) {
        for (auto *b : s->findChildren<ZdTappable *>())
            if (b->accessibleName() == "Select " + item && b->isVisibleTo(s->window())) return b;
        return nullptr;
    }
    // The item name serves as the key, so it has to be unique in the test data.
    QString lineId(const QString &item) { return stored("SELECT id FROM material_lines WHERE item = ?", {item}); }
};

TEST_F(Lists, ManagerAddsChangesStocksAndRemovesALine) {
    enter("asha@demo.zandrel.test");
    app->resize(390, 844);
    ProjectListsScreen *s = openLists("Sharma residence");
    ASSERT_TRUE(s && linesShown(s));
    EXPECT_TRUE(showsText(s, "1 not requested · 1 asked · 1 approved · 1 in stock"));

    auto add = s->add("material");
    // The sheet is fetched straight after the call, with no wait, so add has to open it before it
    // first suspends. The returned task is not awaited, since it is still running while the test
    // fills in the form.
    Sheet *form = topSheet();
    ASSERT_TRUE(form);
    // The first press is on an empty form: the item field must show an error and the sheet must
    // stay open for another try.
    button(form, "Add the line")->click();
    // The fields are reached by position: item, make / part no., quantity, unit and estimated
    // cost. A field added or moved in the form shifts these numbers here and in the other tests.
    QList<ZdField *> fields = form->findChildren<ZdField *>();
    ASSERT_TRUE(waitUntil([&] { return fields[0]->error().has_value(); }));
    EXPECT_FALSE(form->finished());
    fields[0]->setText("MS plate");
    fields[1]->setText("IS 2062 E250");
    fields[2]->setText("2.50");
    fields[3]->setText("kg");
    fields[4]->setText("1500");
    button(form, "Add the line")->click();
    ASSERT_TRUE(waitUntil([&] { return row(s, "MS plate") != nullptr; }));
    EXPECT_TRUE(showsText(s, "2 not requested · 1 asked · 1 approved · 1 in stock"));
    EXPECT_TRUE(showsText(s, "2.5 kg · ₹1,500"));
    // The make / part no. travels under the protocol's key both ways.
    const QString pid = projectId("Sharma residence");
    EXPECT_EQ(server->lastBody("POST", "/projects/" + pid + "/materials/").value("specification").toString(),
              "IS 2062 E250");
    const QString id = lineId("MS plate");
    // The stored column is called details while the request says specification, so the value is
    // checked on both sides of that translation.
    EXPECT_EQ(stored("SELECT details FROM material_lines WHERE id = ?", {id}), "IS 2062 E250");
    QString answered;
    // Reading the list back through the API completes the round trip: the answer must carry the
    // value under the same key as the request.
    for (const QJsonValue &v : await(container->apiProvider().get("/projects/" + pid + "/materials/")).toArray())
        if (v.toObject().value("id").toString() == id) answered = v.toObject().value("specification").toString();
    EXPECT_EQ(answered, "IS 2062 E250");

    // Change it: an emptied number or money field is left out, and the server keeps its value.
    MaterialLine l;
    // The line is rebuilt by hand because runLineEntry takes the line to work on as an argument,
    // and the form's starting values come from it.
    l.id = id;
    l.item = "MS plate";
    l.specification = "IS 2062 E250";
    l.quantity = "2.50";
    l.unit = "kg";
    l.estimatedCost = "1500.00";
    l.state = "not_requested";
    auto edit = s->runLineEntry(l, "edit");
    form = topSheet();
    ASSERT_TRUE(form);
    fields = form->findChildren<ZdField *>();
    EXPECT_EQ(fields[1]->text(), "IS 2062 E250");
    // The form starts with the short form of a number: "2.50" becomes 2.5 and "1500.00" becomes
    // 1500.
    EXPECT_EQ(fields[2]->text(), "2.5");
    EXPECT_EQ(fields[4]->text(), "1500");
    fields[1]->setText("IS 2062 E350");
    fields[2]->setText("");
    fields[4]->setText("");
    // The sheet goes soon after it is finished: it is followed by a guarded pointer.
    QPointer<Sheet> saving(form);
    button(form, "Save")->click();
    // A sheet that is already deleted counts as finished too. Without the guarded pointer, reading
    // it at that point would touch freed memory.
    ASSERT_TRUE(waitUntil([&] { return !saving || saving->finished(); }));
    const std::optional<QJsonObject> sent = server->lastBody("PATCH", "/materials/" + id + "/");
    ASSERT_TRUE(sent);
    // The key itself must be missing. Sending null is something else: the server answers a null
    // quantity with 400, as the table of refusals shows.
    EXPECT_FALSE(sent->contains("quantity"));
    EXPECT_FALSE(sent->contains("estimated_cost"));
    EXPECT_EQ(sent->value("specification").toString(), "IS 2062 E350");
    // Quantity and cost are exactly as they were first typed, and only the make / part no. has
    // changed, so the partial update left the rest alone.
    EXPECT_EQ(
        stored("SELECT quantity || ' ' || estimated_cost || ' ' || details FROM material_lines WHERE id = ?", {id}),
        "2.50 1500 IS 2062 E350");
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "2.5 kg · ₹1,500"); }));

    auto stock = s->runLineEntry(l, "stock");
    // Stocking moves the line from one count to another: 2 not requested and 1 in stock become 1
    // and 2.
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "1 not requested · 1 asked · 1 approved · 2 in stock"); }));
    // This local copy does not follow the screen, so the flag is set by hand before the opposite
    // action is run.
    l.inStock = true;
    auto unstock = s->runLineEntry(l, "unstock");
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "2 not requested · 1 asked · 1 approved · 1 in stock"); }));
    auto remove = s->runLineEntry(l, "remove");
    ASSERT_TRUE(waitUntil([&] { return row(s, "MS plate") == nullptr; }));
    EXPECT_TRUE(Sheet::open(app).isEmpty()) << "removing asks nothing";
}

TEST_F(Lists, AskToBuySendsOnlyFreeTickedLines) {
    enter();
    const QString pid = projectId("Sharma residence");
    // One line gets a known cost so that the estimate can be predicted: the total stays at ₹1,200
    // both before and after the plates drop out.
    server->run("UPDATE material_lines SET estimated_cost = '1200' WHERE item = 'LED strip'", {});
    // This adds a line that the test can later have covered by another request without touching
    // the two that must remain ticked.
    await(container->apiProvider().post(
        "/projects/" + pid + "/materials/",
        QJsonObject{{"kind", "component"}, {"item", "Hinge plates"}, {"quantity", "40"}}));
    for (bool wide : {false, true}) {
        app->resize(wide ? QSize(1280, 800) : QSize(390, 844));
        ProjectListsScreen *s = openLists("Sharma residence");
        ASSERT_TRUE(s);
        // The text after << is built only when the assertion fails; it then lists the texts on the
        // screen to show what was there instead of the lines.
        ASSERT_TRUE(linesShown(s)) << [&] {
            QStringList texts;
            for (ZdText *t : s->findChildren<ZdText *>()) texts << t->text();
            return texts.join(" | ").toStdString();
        }();
        // The plates were added as a component, so that kind is chosen before their tick is looked
        // for.
        s->kind().set("component");
        settle();
        ASSERT_TRUE(tickOf(s, "Edge banding tape"));
        // The ticking order matters, because the address checked below must list the remaining
        // lines in the same order. The tick is looked up again for each use, so no pointer is held
        // across a rebuild of the rows.
        for (const char *item : {"LED strip", "Hinge plates", "Edge banding tape"}) {
            ASSERT_TRUE(tickOf(s, item)) << item;
            tickOf(s, item)->click();
            settle();
        }
        if (wide) {
            EXPECT_TRUE(showsText(s, "3 lines ticked · estimated ₹1,200"));
        }
        // Someone else asks to buy the plates meanwhile.
        const QString channels = lineId("Hinge plates");
        // The company and the requester are copied from the project's own row, so the new request
        // belongs to the same company and names a real user.
        server->run(
            "INSERT INTO purchases (id, org_id, kind, project_id, number, title, status, requested_by, created_at,"
            " updated_at) SELECT 'pz', org_id, 'project', id, 900, 'Channels', 'requested', manager_id, "
            "'2026-01-01T00:00:00.000+00:00',"
            " '2026-01-01T00:00:00.000+00:00' FROM projects WHERE id = ?",
            {pid});
        // This row ties the request to the ticked line. Without it the purchase would exist but
        // cover nothing on the list.
        server->run("INSERT INTO purchase_lines (id, purchase_id, position, item, quantity, material_line)"
                    " VALUES ('plz', 'pz', 1, 'Channels', '16', ?)",
                    {channels});
        // The two inserts bypassed the app, so it is told that the project changed; otherwise the
        // open screen would keep its old lines.
        container->doing().changed({keys::project(pid)});
        // Both effects are awaited: the plates leave the set to be asked for, and their tick
        // disappears from the list.
        ASSERT_TRUE(waitUntil([&] { return s->toAsk().size() == 2 && !tickOf(s, "Hinge plates"); }));
        if (wide) {
            EXPECT_TRUE(showsText(s, "2 lines ticked · estimated ₹1,200"));
        }
        // The button differs by layout: on a wide window it sits inside the content and says
        // "selected", while on a phone it is looked for in the whole screen.
        ZdButton *ask = button(wide ? s->content() : s, wide ? "Ask to buy 2 selected lines" : "Ask to buy 2 lines");
        ASSERT_TRUE(ask);
        ask->click();
        ASSERT_TRUE(waitUntil([&] { return view()->router().location().startsWith("/buy"); }));
        // The ids travel in one parameter, joined by an encoded comma (%2C), with the first ticked
        // line first and the plates absent.
        EXPECT_EQ(view()->router().location(),
                  "/buy?project=" + pid + "&lines=" + lineId("LED strip") + "%2C" + lineId("Edge banding tape"));
        view()->router().pop();
        settle();
        EXPECT_TRUE(s->picked().value().isEmpty()) << "coming back finds nothing ticked";
        // The purchase line goes before the purchase it refers to. Both must be gone before the
        // wide pass, which inserts the same ids again and needs the plates free to tick.
        server->run("DELETE FROM purchase_lines WHERE id = 'plz'", {});
        server->run("DELETE FROM purchases WHERE id = 'pz'", {});
        home();
    }
}

TEST_F(Lists, BadAnswers) {
    enter();
    const QString pid = projectId("Sharma residence");
    // The failure applies to one request, so pressing "Try again" gets a proper answer and the
    // lines appear.
    server->failNext("GET", "/projects/" + pid + "/materials/", 500);
    ProjectListsScreen *s = openLists("Sharma residence");
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return button(s, "Try again") != nullptr; }));
    button(s, "Try again")->click();
    ASSERT_TRUE(linesShown(s));
    home();

    const QString other = projectId("Lotus cafe fit-out");
    // Here the project itself cannot be loaded, not just its lines. The screen then gives the
    // server message without a retry button.
    server->failNext("GET", "/projects/" + other + "/", 500, {}, 100);
    ProjectListsScreen *broken = openLists("Lotus cafe fit-out");
    ASSERT_TRUE(broken);
    ASSERT_TRUE(waitUntil([&] { return showsText(broken, "The server had a problem. Try again in a moment."); }));
    EXPECT_EQ(button(broken, "Try again"), nullptr);
}

class Money : public ProjectFixture {
protected:
    // The label is compared whole, so waiting for "Received" is not satisfied by a chip that says
    // "Not received".
    static bool chip(QWidget *root, const QString &label) {
        for (ZdChip *c : shown<ZdChip>(root))
            if (c->label() == label) return true;
        return false;
    }
    // Tests call editPo and the other actions on the tab, so the screen counts as open only once
    // the tab exists.
    ProjectMoneyScreen *openMoney(const QString &project) {
        return push<ProjectMoneyScreen>("/project/" + projectId(project) + "/money",
                                        [](ProjectMoneyScreen *s) { return s->tab() != nullptr; });
    }
};

TEST_F(Lists, AnAddedLineGoesOnceAndTakesNoThirdDecimal) {
    enter("asha@demo.zandrel.test");
    app->resize(390, 844);
    ProjectListsScreen *s = openLists("Sharma residence");
    ASSERT_TRUE(s && linesShown(s));
    const QString path = "/projects/" + projectId("Sharma residence") + "/materials/";
    // The count and the headers below are compared from this starting point, so earlier posts to
    // the same path do not matter.
    const int before = server->count("POST", path);
    auto add = s->add("material");
    Sheet *form = topSheet();
    ASSERT_TRUE(form);
    QList<ZdField *> fields = form->findChildren<ZdField *>();
    fields[0]->setText("MS angle");
    fields[4]->setText("1500.125");
    button(form, "Add the line")->click();
    ASSERT_TRUE(waitUntil([&] { return fields[4]->error().has_value(); }));
    EXPECT_EQ(*fields[4]->error(), "An amount has at most two decimals (paise), like 1250.50.");
    // Settling gives a request sent by mistake the time to arrive; comparing the count at once
    // could pass too early.
    settle();
    EXPECT_EQ(server->count("POST", path), before) << "refused before sending";

    // The line is made but its answer is lost: the second press is the same line.
    fields[4]->setText("1500.12");
    server->dropAfterNext("POST", path);
    button(form, "Add the line")->click();
    // Seeing the request is not enough. The button must also have stopped being busy, so that the
    // second press is made on a form that is ready again.
    ASSERT_TRUE(
        waitUntil([&] { return server->count("POST", path) == before + 1 && !button(form, "Add the line")->busy(); }));
    // A lost answer leaves the sheet open, which is what lets the user press again with the same
    // input.
    EXPECT_FALSE(form->finished());
    QPointer<Sheet> open(form);
    button(form, "Add the line")->click();
    ASSERT_TRUE(waitUntil([&] { return !open || open->finished(); }));
    QList<QByteArray> keys = server->headers("POST", path, "Idempotency-Key").mid(before);
    ASSERT_EQ(keys.size(), 2);
    // This check gives the next one its meaning: two missing headers would be equal as well.
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[1], keys[0]);

    // Another form, another line.
    auto again = s->add("material");
    form = topSheet();
    ASSERT_TRUE(form);
    form->findChildren<ZdField *>()[0]->setText("MS flat");
    open = form;
    button(form, "Add the line")->click();
    ASSERT_TRUE(waitUntil([&] { return !open || open->finished(); }));
    keys = server->headers("POST", path, "Idempotency-Key").mid(before);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_NE(keys[2], keys[0]);
}

TEST_F(Money, PoAndPayments) {
    enter();
    ProjectMoneyScreen *s = openMoney("Lotus cafe fit-out");
    ASSERT_TRUE(s);
    const QString pid = projectId("Lotus cafe fit-out");
    ASSERT_TRUE(waitUntil([&] { return chip(s, "Not received"); }));

    auto po = s->tab()->editPo();
    Sheet *form = topSheet();
    ASSERT_TRUE(form);
    // The spaces around the number test trimming: the request must carry "LC/77" alone.
    form->findChildren<ZdField *>()[0]->setText(" LC/77 ");
    button(form, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return chip(s, "Received"); }));
    EXPECT_EQ(server->lastBody("PATCH", "/projects/" + pid + "/finance/").value("po_number").toString(), "LC/77");

    // An emptied PO value is left out: the order value stays.
    server->run("UPDATE projects SET po_value = '480000.00' WHERE id = ?", {pid});
    // The value was written straight to the database, so the screen has to be told. The next wait
    // matters too, because the form takes its starting value from what the screen has loaded.
    container->doing().changed({keys::project(pid)});
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "₹4,80,000"); }));
    auto emptied = s->tab()->editPo();
    form = topSheet();
    ASSERT_TRUE(form);
    // The page groups the amount as ₹4,80,000, but the field holds plain digits, 480000.
    ASSERT_EQ(form->findChildren<ZdField *>()[1]->text(), "480000");
    form->findChildren<ZdField *>()[1]->setText("");
    QPointer<Sheet> saving(form);
    button(form, "Save")->click();
    // The message shows the sheet's texts, and it checks the guarded pointer first because the
    // sheet may be gone by then.
    ASSERT_TRUE(waitUntil([&] { return !saving || saving->finished(); })) << [&] {
        QStringList t;
        if (saving)
            for (const ZdText *x : saving->findChildren<ZdText *>()) t << x->text();
        return t.join(" | ").toStdString();
    }();
    EXPECT_FALSE(server->lastBody("PATCH", "/projects/" + pid + "/finance/").contains("po_value"));
    EXPECT_EQ(stored("SELECT po_value FROM projects WHERE id = ?", {pid}), "480000.00");

    // Passing no payment makes the sheet create one; the later call with a payment changes that
    // one.
    auto add = s->tab()->editPayment(std::nullopt);
    form = topSheet();
    ASSERT_TRUE(form);
    QList<ZdField *> fields = form->findChildren<ZdField *>();
    fields[0]->setText("Second advance");
    fields[1]->setText("25000");
    button(form, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "Second advance"); }));
    // The id was given out by the server, so it is read from the database to build the payment
    // that is edited next.
    const QString payment = stored("SELECT id FROM payments WHERE label = 'Second advance'", {});
    Payment p;
    p.id = payment;
    p.label = "Second advance";
    p.amount = "25000.00";
    auto change = s->tab()->editPayment(p);
    form = topSheet();
    ASSERT_TRUE(form);
    fields = form->findChildren<ZdField *>();
    EXPECT_EQ(fields[1]->text(), "25000");
    fields[0]->setText("Advance for the counter");
    fields[1]->setText("");
    button(form, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "Advance for the counter"); }));
    EXPECT_FALSE(
        server->lastBody("PATCH", "/projects/" + pid + "/finance/payments/" + payment + "/").contains("amount"))
        << "an emptied amount is left out";
    // The stored amount is still 25000 as first typed, although the form was saved with an empty
    // amount field.
    EXPECT_EQ(stored("SELECT amount FROM payments WHERE id = ?", {payment}), "25000");

    // No PO needed.
    auto none = s->tab()->editPo();
    form = topSheet();
    ASSERT_TRUE(form);
    // The switch is taken as the first one found, so the test first makes sure that the form has
    // exactly one.
    ASSERT_EQ(form->findChildren<SwitchRow *>().size(), 1);
    form->findChildren<SwitchRow *>().first()->click();
    settle();
    button(form, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return chip(s, "Not needed"); }));
    // Once no PO is needed, its number is no longer shown on the page.
    EXPECT_FALSE(showsText(s, "PO number"));

    // A dismissed picker sends nothing; a refused upload shows its message.
    const int uploads = server->count("POST", "/projects/" + pid + "/finance/po-file/");
    // An empty choice is how the fake picker plays a dialog that was dismissed.
    picker->next.clear();
    auto none2 = s->tab()->addPoFile();
    settle(10);
    // This shows that the picker really was opened. Without it, an action that did nothing would
    // also leave the upload count unchanged.
    EXPECT_EQ(picker->asked, 1);
    EXPECT_EQ(server->count("POST", "/projects/" + pid + "/finance/po-file/"), uploads);
    QTemporaryDir dir;
    const QString path = dir.filePath("po.pdf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 po");
    // The file is closed so that its bytes are on disk before the upload reads them.
    f.close();
    picker->next = path;
    // The prepared refusal is used up by one upload, so the second try with the same file goes
    // through. The toast must repeat the message from the answer and not a general text.
    server->failNext("POST", "/projects/" + pid + "/finance/po-file/", 400,
                     R"({"error": {"code": "invalid", "message": "This file type is not allowed.", "fields": {}}})");
    auto refused = s->tab()->addPoFile();
    ASSERT_TRUE(waitForToast("This file type is not allowed."));
    auto added = s->tab()->addPoFile();
    ASSERT_TRUE(waitForToast("File added"));
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "Replace the file") || button(s, "Replace the file"); }));
}

TEST_F(Money, AHelperSeesNoButtons) {
    enter("kabir@demo.zandrel.test");
    ProjectMoneyScreen *s = openMoney("Sharma residence");
    ASSERT_TRUE(s);
    // The heading is waited for first. On a page that is still loading, the checks for missing
    // buttons would pass without proving anything.
    ASSERT_TRUE(waitUntil([&] { return showsText(s, "Client’s PO"); }));
    EXPECT_EQ(button(s, "Change"), nullptr);
    EXPECT_EQ(button(s, "Replace the file"), nullptr);
    EXPECT_FALSE(showsText(s, "Add a payment"));
    // Payments can still be read by someone who may not change them.
    EXPECT_TRUE(showsText(s, "Payments from the client"));
}

TEST_F(Lists, Pictures) {
    enter();
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        for (const auto &[name, size] : {std::pair{"phone", QSize(390, 844)}, std::pair{"wide", QSize(1280, 800)}}) {
            app->resize(size);
            const QString mode = dark ? "dark" : "light";
            for (const auto &[project, label] :
                 {std::pair{"Sharma residence", "filled"}, std::pair{"Bloom boutique", "few"},
                  std::pair{"Greenfield villa", "closed"}}) {
                ProjectListsScreen *s = openLists(project);
                ASSERT_TRUE(s && linesShown(s));
                snap(app, QString("lists_%1_%2_%3").arg(name, label, mode));
                home();
            }
            // The lines are deleted before the screen is opened, so its first answer is already
            // the empty list. Running this again on later passes does no harm.
            server->run("DELETE FROM material_lines WHERE project_id = ?", {projectId("Verma kitchen")});
            ProjectListsScreen *empty = openLists("Verma kitchen");
            ASSERT_TRUE(empty && linesShown(empty));
            snap(app, QString("lists_%1_empty_%2").arg(name, mode));
            home();
            for (const auto &[project, label] :
                 {std::pair{"Sharma residence", "po_received"}, std::pair{"Verma kitchen", "po_not_needed"}}) {
                ProjectMoneyScreen *m = openMoney(project);
                ASSERT_TRUE(m);
                waitUntil([&] { return showsText(m, "Client’s PO"); });
                snap(app, QString("money_%1_%2_%3").arg(name, label, mode));
                home();
            }
        }
    }
    // The loop ends in the dark theme, so the light one is put back for tests that follow in the
    // same run.
    applyZdTheme(false);
}

TEST_F(Money, PicturesWithoutEditing) {
    enter("kabir@demo.zandrel.test");
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        for (const auto &[name, size] : {std::pair{"phone", QSize(390, 844)}, std::pair{"wide", QSize(1280, 800)}}) {
            app->resize(size);
            ProjectMoneyScreen *m = openMoney("Sharma residence");
            ASSERT_TRUE(m);
            waitUntil([&] { return showsText(m, "Client’s PO"); });
            // The "no_edit" part keeps these files apart from the pictures that the other test
            // takes of the same screen.
            snap(app, QString("money_%1_no_edit_%2").arg(name, dark ? "dark" : "light"));
            home();
        }
    }
    applyZdTheme(false);
}

// The wide tables fit the page at every wide window size: the whole set of
// columns where there is room, the make / part no. under the item elsewhere.
TEST_F(Lists, WideTablesFitThePage) {
    enter();
    // The widths lie on both sides of the change, which falls between 1280 and 1400. There the
    // make / part no. gets a column of its own, taking each table from 6 columns to 7.
    const struct {
        int width;
        bool allColumns;
    } sizes[] = {{900, false}, {1199, false}, {1280, false}, {1400, true}, {1600, true}, {1920, true}};
    ProjectListsScreen *s = nullptr;
    for (const auto &size : sizes) {
        app->resize(size.width, 800);
        // The screen is opened once and then resized, so the tables must also switch layout while
        // they are in use.
        if (!s) {
            s = openLists("Sharma residence");
            ASSERT_TRUE(s && linesShown(s));
        }
        settle(10);
        const QList<ZdTable *> tables = shown<ZdTable>(s);
        ASSERT_EQ(tables.size(), 2) << size.width;
        for (ZdTable *t : tables) {
            EXPECT_FALSE(t->scrolls()) << size.width << ": " << t->width() << " < " << t->minWidth();
            EXPECT_EQ(t->columns().size(), size.allColumns ? 7 : 6) << size.width;
            bool own = false;
            // A column with the right label but another width does not count, so the check covers
            // both its presence and its fixed width.
            for (const TCol &c : t->columns())
                if (c.label == "Make / part no.") own = c.width == std::optional<qreal>(230);
            EXPECT_EQ(own, size.allColumns) << size.width << ": the make / part no. in a column of its own, 230 wide";
        }
        // The details stay readable either way.
        EXPECT_TRUE(showsText(s, "Soft close, 110 degrees")) << size.width;
        // The page around the lists does not scroll sideways either.
        QScrollArea *page = s->page();
        ASSERT_TRUE(page);
        // A page no wider than the viewport has nothing to scroll to sideways.
        EXPECT_LE(page->widget()->width(), page->viewport()->width()) << size.width;
        snap(app, QString("lists_wide_fit_%1").arg(size.width));
    }
}

// Each refusal of the list and money writes, and that it changed nothing.
TEST_F(Lists, StandinRefusesTheWrongWrites) {
    const QString sharma = projectId("Sharma residence");
    const QString greenfield = projectId("Greenfield villa");
    // Each of the three lines fails for its own reason: the free one can be refused only for who
    // asks or what is sent, the second because a purchase covers it, and the third because its
    // project is closed.
    const QString free = lineId("Plywood"), covered = lineId("Oak veneer sheets"),
                  closedLine = lineId("Wardrobe handles");
    const QString lotusPayment = stored("SELECT id FROM payments WHERE label = 'Token advance'", {});
    const QString materials = "/projects/" + sharma + "/materials/";
    const QString finance = "/projects/" + sharma + "/finance/";
    QTemporaryDir files;
    const QString po = files.filePath("po.pdf");
    {
        // The file object ends with this block, which closes it and writes its bytes out before an
        // upload needs them.
        QFile f(po);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 po");
    }
    // Each person keeps one connection for the whole table, created the first time a case needs
    // it.
    std::map<QString, std::unique_ptr<Api>> apis;
    auto as = [&](const QString &who) -> Api & {
        auto &api = apis[who];
        if (!api) {
            // A token store of its own keeps one person's sign-in from replacing another's.
            api = std::make_unique<Api>(server->baseUrl(), std::make_shared<MemoryTokenStore>());
            // "other" is not a first name but a marker for the owner of a second company, who must
            // not reach this company's data.
            const QString id = who == "other" ? otherCompanyOwner(*server) : userIdByFirstName(who);
            const auto t = server->tokens(id);
            await(api->setTokens(t.first, t.second));
        }
        return *api;
    };
    const QJsonObject line{{"kind", "material"}, {"item", "Nails"}};
    // The object is passed by value, so each case changes its own copy and the shared valid line
    // stays intact. Inserting an existing key replaces its value, which leaves one thing wrong per
    // case.
    auto with = [](QJsonObject o, const QString &key, const QJsonValue &v) {
        o.insert(key, v);
        return o;
    };
    using Call = std::function<QCoro::Task<QJsonValue>(Api &)>;
    // The calls are stored as functions and sent later, one by one, by the loop. The expected
    // codes follow a pattern: 400 for a bad value, 403 for a colleague without the right, 404 for
    // something missing or belonging elsewhere, and 409 when the state of the line or project
    // forbids the change.
    const struct Case {
        const char *name, *who;
        Call call;
        int status;
        QString field; // the field error, when the refusal names one
        QString message; // when the exact sentence matters
    } cases[] = {
        {"add without a job on the project", "Ravi", [&](Api &a) { return a.post(materials, line); }, 403},
        {"add to a closed project", "Asha",
         [&](Api &a) { return a.post("/projects/" + greenfield + "/materials/", line); }, 409},
        {"add of an unknown kind", "Asha", [&](Api &a) { return a.post(materials, with(line, "kind", "tools")); }, 400,
         "kind"},
        {"add without an item", "Asha", [&](Api &a) { return a.post(materials, with(line, "item", " ")); }, 400,
         "item"},
        {"add of none", "Asha", [&](Api &a) { return a.post(materials, with(line, "quantity", "0")); }, 400,
         "quantity"},
        {"add at a cost below 0", "Asha", [&](Api &a) { return a.post(materials, with(line, "estimated_cost", "-5")); },
         400, "estimated_cost"},
        {"add by another company", "other", [&](Api &a) { return a.post(materials, line); }, 404},
        {"change without a job", "Ravi",
         [&](Api &a) {
             return a.patch("/materials/" + free + "/", {{"item", "x"}});
         },
         403},
        {"change to no quantity", "Asha",
         [&](Api &a) {
             // A null is sent on purpose. It asks to clear the quantity, unlike a missing key,
             // which keeps the old value.
             return a.patch("/materials/" + free + "/", {{"quantity", QJsonValue::Null}});
         },
         400, "quantity"},
        {"change of a covered line",
         "Asha",
         [&](Api &a) {
             return a.patch("/materials/" + covered + "/", {{"item", "x"}});
         },
         409,
         {},
         "This line is in purchase request P-102."},
        {"removal of a covered line", "Asha", [&](Api &a) { return a.del("/materials/" + covered + "/"); }, 409},
        {"change on a closed project", "Asha",
         [&](Api &a) {
             return a.patch("/materials/" + closedLine + "/", {{"item", "x"}});
         },
         409},
        {"removal by another company", "other", [&](Api &a) { return a.del("/materials/" + free + "/"); }, 404},
        {"change of no line", "Asha",
         [&](Api &a) {
             return a.patch("/materials/nothing/", {{"item", "x"}});
         },
         404},
        {"PO by a helper", "Kabir",
         [&](Api &a) {
             return a.patch(finance, {{"po_number", "X"}});
         },
         403},
        {"PO by someone without a job", "Ravi",
         [&](Api &a) {
             return a.patch(finance, {{"po_number", "X"}});
         },
         403},
        {"PO value not a number", "Asha",
         [&](Api &a) {
             return a.patch(finance, {{"po_value", "lots"}});
         },
         400, "po_value"},
        {"PO date not a day", "Asha",
         [&](Api &a) {
             return a.patch(finance, {{"po_date", "tomorrow"}});
         },
         400, "po_date"},
        {"PO file by a helper", "Kabir",
         [&](Api &a) {
             return a.upload(finance + "po-file/", UploadFile{"po.pdf", po});
         },
         403},
        {"PO file missing", "Asha",
         [&](Api &a) {
             // The last argument renames the form part that carries the file. The upload is
             // otherwise complete, but the server finds nothing under "file".
             return a.upload(finance + "po-file/", UploadFile{"po.pdf", po}, "attachment");
         },
         400, "file"},
        {"payment by a helper", "Kabir",
         [&](Api &a) {
             return a.post(finance + "payments/", QJsonObject{{"label", "x"}, {"amount", "10"}});
         },
         403},
        {"payment without a label", "Asha",
         [&](Api &a) {
             return a.post(finance + "payments/", QJsonObject{{"amount", "10"}});
         },
         400, "label"},
        {"payment without an amount", "Asha",
         [&](Api &a) {
             return a.post(finance + "payments/", QJsonObject{{"label", "x"}});
         },
         400, "amount"},
        {"payment of another project", "Asha",
         [&](Api &a) {
             // The payment exists and the user may edit this project, but the payment belongs to
             // another one. The address must not reach it, so the answer is 404.
             return a.patch(finance + "payments/" + lotusPayment + "/", {{"label", "x"}});
         },
         404},
    };
    // The three snapshots are taken before the first call, and the first and last cover their
    // whole tables, so a write that landed on another project would show too.
    const QString linesBefore = stored("SELECT group_concat(item || quantity, ',') FROM material_lines", {});
    // In SQL, joining text with NULL gives NULL. The file id may be NULL, so it is replaced by
    // empty text to keep the other values in the comparison.
    const QString moneyBefore = stored(
        "SELECT po_number || po_value || po_state || COALESCE(po_file_id, '') FROM projects WHERE id = ?", {sharma});
    const QString paymentsBefore = stored("SELECT group_concat(label || amount, ',') FROM payments", {});
    for (const Case &c : cases) {
        std::optional<ApiError> refused;
        try {
            await(c.call(as(c.who)));
        } catch (const ApiError &e) {
            refused = e;
        }
        // A call that was not refused ends the test here, since the checks below need the error
        // and the data may already have changed.
        ASSERT_TRUE(refused) << c.name;
        EXPECT_EQ(refused->status, c.status) << c.name;
        if (!c.field.isEmpty()) {
            // Only the presence of the field is checked, not its wording; on failure the message
            // lists the fields that were named instead.
            EXPECT_TRUE(refused->fields.contains(c.field))
                << c.name << ": " << refused->fields.keys().join(",").toStdString();
        }
        if (!c.message.isEmpty()) {
            EXPECT_EQ(refused->message, c.message) << c.name;
        }
    }
    // A refusal code alone does not prove that nothing was written, so the stored data is compared
    // once the whole table has run.
    EXPECT_EQ(stored("SELECT group_concat(item || quantity, ',') FROM material_lines", {}), linesBefore);
    EXPECT_EQ(stored("SELECT po_number || po_value || po_state || COALESCE(po_file_id, '') FROM projects WHERE id = ?",
                     {sharma}),
              moneyBefore);
    EXPECT_EQ(stored("SELECT group_concat(label || amount, ',') FROM payments", {}), paymentsBefore);
}

} // namespace
