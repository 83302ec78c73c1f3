// The buying screens in a real router view against the stand-in's demo
// company: asking from a project's list lines, approving in the split pane,
// ordering and receiving with a bill, changing a returned request while the
// resend fails once, every move of the rights table, refusals and bad answers,
// and pictures of each screen.
#include "demo_company.h"
#include "lost_answer.h"

#include "core/api.h"
#include "core/api_error.h"
#include "core/container.h"
#include "core/file_picker.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "data/readers.h"
#include "screens/buying/ask_to_buy_screen.h"
#include "screens/buying/buying_screens.h"
#include "screens/buying/purchase_screen.h"
#include "screens/buying/purchases_screen.h"
#include "test_support.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/kit.h"
#include "ui/lists/split_view.h"
#include "ui/rows/status.h"
#include "ui/lists/table.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"
#include "print_qstring.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QString kPassword = testing_support::demoPassword;
// The three people stand for three sets of rights. The owner approves, the second is the member
// who asked for "Drawer channels and 2 more", and the third has the returned "Exhaust hood"
// request and is the outsider in the rights table.
const QString kOwner = QStringLiteral("owner@demo.zandrel.test");
const QString kAsha = QStringLiteral("asha@demo.zandrel.test");
const QString kRavi = QStringLiteral("ravi@demo.zandrel.test");

// Holds one signed-in client at a time against the server of the base class. Data stays on the
// server when open() changes the person, so one test can approve as the owner and go on as the
// member. Screen pointers taken before an open() belong to the closed window and must not be used
// after it.
class BuyingScreens : public DemoCompanyTest<> {
protected:
    void TearDown() override {
        // The client goes before the base class tears down, so no window is left running on
        // fixtures that are already gone.
        closeClient();
        DemoCompanyTest::TearDown();
    }

    void closeClient() {
        // Both raw pointers look into person, so they are cleared before reset() destroys what
        // they point to.
        w = nullptr;
        c = nullptr;
        person.reset();
    }

    // The client signed in as one person, in a window of the given size.
    void open(const QString &email, QSize size = {390, 844}) {
        // The old window and container are gone before the next person signs in, so two clients of
        // this fixture never overlap.
        closeClient();
        person = signIn(email);
        picker = person->picker;
        c = person->c.get();
        // The window starts on the list at "/buying", which is also the path the forms and the
        // delete return to. The default size gives the phone form; tests that need the table and
        // the split pane pass a wide size.
        person->w = std::make_unique<RoutedWindow>(*c, registerBuyingScreens, size, "/buying");
        w = person->w.get();
    }

    void resize(QSize size) { w->resize(size); }

    // An empty pick accepts the first widget of the type. The result can be null, so callers
    // assert on it before they use it.
    template <typename T> T *find(const std::function<bool(T *)> &pick = {}) { return w->find<T>(pick); }

    // Matches a screen only once its data is showing. A page that is still loading or has failed
    // does not count, so tests of a failed read look the screen up with find() instead.
    PurchaseScreen *purchaseScreen(const QString &id) {
        return find<PurchaseScreen>([&](PurchaseScreen *s) {
            return s->purchaseId() == id && s->loaded()->showing() == Loaded::Showing::data;
        });
    }
    // Waits for filled() because the form first reads the project's lines or the request it
    // changes; its items would not be there to check before that.
    AskToBuyScreen *form() {
        return find<AskToBuyScreen>([](AskToBuyScreen *s) { return s->filled(); });
    }
    Sheet *sheet() { return waitForSheet(w->window.get()); }
    static ZdButton *button(QWidget *in, const QString &label) { return buttonIn(in, label); }
    QString snack() { return waitForSnack(w->window.get()); }
    static void type(ZdField *f, const QString &text) { typeInto(f, text); }
    // Read from the server's database and not from the client, so a screen that merely shows the
    // right status cannot satisfy the check.
    QString status(const QString &id) {
        return server->scalar("SELECT status FROM purchases WHERE id = ?", {id}).toString();
    }
    // The form sends no title. A request for plywood and an LED strip is found as "Plywood and 1
    // more": the first item, then the number of the others.
    QString purchaseByTitle(const QString &title) {
        return server->scalar("SELECT id FROM purchases WHERE title = ?", {title}).toString();
    }
    QString lineId(const QString &item) {
        return server->scalar("SELECT id FROM material_lines WHERE item = ?", {item}).toString();
    }
    // A counter for one announced key, such as "purchases" or "project:" and an id. Tests note it
    // before an action and wait for a larger value, since the absolute number means nothing to
    // them.
    quint64 ticks(const QString &key) { return c->changeTicks().value(key); }

    // Settles the window first so that the picture is not taken halfway through a change. Nothing
    // here compares the pictures; they are for looking at.
    void picture(const QString &name) {
        settleForPicture(w->window.get());
        w->window->grab().save(testing_support::outputPath("buying-" + name + ".png"));
    }

    // Owns the container and the window that c and w point to.
    std::unique_ptr<DemoPerson> person;
    // Shared with the signed-in client: the path put into its answer is what the client's file
    // dialog returns.
    std::shared_ptr<FakePicker> picker;
    Container *c = nullptr;
    RoutedWindow *w = nullptr;
};

TEST_F(BuyingScreens, AMemberAsksForListLinesInTheListsOrder) {
    open(kAsha);
    const QString project = server->scalar("SELECT id FROM projects WHERE name = 'Sharma residence'").toString();
    const QString plywood = lineId("Plywood"), led = lineId("LED strip"), hinges = lineId("Wardrobe hinges");
    // Noted before anything is sent, so the wait further down shows that the send itself announced
    // a change to the project.
    const quint64 before = ticks("project:" + project);
    // Reversed, and with a line that is already asked for.
    w->router->push("/buy?project=" + project + "&lines=" + led + "," + hinges + "," + plywood);
    AskToBuyScreen *f = form();
    ASSERT_TRUE(f);
    // The address names LED strip, hinges and plywood. The form drops the hinges, which are
    // already asked for, and puts the other two in the list's own order, plywood first.
    ASSERT_EQ(f->items().size(), 2);
    EXPECT_EQ(f->items()[0].name->text(), "Plywood");
    EXPECT_EQ(f->items()[0].howMany->text(), "20 sheets");
    EXPECT_EQ(f->items()[0].amount->text(), "48000");
    EXPECT_EQ(f->items()[1].name->text(), "LED strip");
    EXPECT_EQ(f->sendButton()->label(), "Send to Nandini (CEO)");
    // The field takes the rupee sign, the grouping comma and a single decimal. 1250.50 and the LED
    // strip's 5400.00 make the total of 6650.50 expected below.
    type(f->items()[0].amount, QString::fromUtf8("₹ 1,250.5"));
    EXPECT_EQ(f->countText()->text(), "2 items");
    EXPECT_EQ(f->totalText()->text(), QString::fromUtf8("₹6,650.50"));
    picture("form-phone-new");

    // Cleared so that the counts and bodies below belong to this send alone.
    server->clearLog();
    const QString org = c->orgIdProvider().value();
    f->sendButton()->click();
    // Comes before the event loop has run for the first press, so the form has to hold the second
    // one back while the first is still on its way.
    f->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return w->router->path() == "/buying"; }));
    EXPECT_EQ(server->count("POST", "/orgs/" + org + "/purchases/"), 1) << "a double press sends once";
    const QJsonObject body = server->lastBody("POST", "/orgs/" + org + "/purchases/");
    // QJsonObject gives its keys in sorted order, so the list can be compared as a whole and an
    // extra key fails the check too.
    EXPECT_EQ(body.keys(), (QStringList{"kind", "lines", "project_id"})) << "empty vendor, note and day are left out";
    const QJsonArray lines = body.value("lines").toArray();
    ASSERT_EQ(lines.size(), 2);
    // What the form shows is taken apart for the server: "20 sheets" becomes quantity "20" and
    // unit "sheets", and amounts become strings with two decimals, so the typed 1,250.5 is sent as
    // "1250.50".
    EXPECT_EQ(lines[0].toObject().value("material_line_id").toString(), plywood);
    EXPECT_EQ(lines[0].toObject().value("estimated_cost").toString(), "1250.50");
    EXPECT_EQ(lines[0].toObject().value("quantity").toString(), "20");
    EXPECT_EQ(lines[0].toObject().value("unit").toString(), "sheets");
    EXPECT_EQ(lines[1].toObject().value("estimated_cost").toString(), "5400.00");
    EXPECT_EQ(snack(), "Sent to Nandini");
    // Waited for and not read once, as the announcement may come after the form has closed.
    EXPECT_TRUE(waitUntil([&] { return ticks("project:" + project) > before; }));
    const QString id = purchaseByTitle("Plywood and 1 more");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(status(id), "requested");
    EXPECT_EQ(server->scalar("SELECT estimated_cost FROM purchases WHERE id = ?", {id}).toString(), "6650.50");

    // The same lines cannot be asked for twice.
    w->router->push("/buy?project=" + project + "&lines=" + plywood);
    f = form();
    ASSERT_TRUE(f);
    // The plywood is taken by now, so no list line is left. The form then opens with one blank
    // item and not with none.
    EXPECT_EQ(f->items().size(), 1);
    EXPECT_EQ(f->items()[0].name->text(), "");
}

TEST_F(BuyingScreens, OwnerApprovesInThePaneThenTheMemberOrdersAndReceivesWithABill) {
    open(kOwner, {1280, 800});
    const QString id = purchaseByTitle("Drawer channels and 2 more");
    auto *list = find<PurchasesScreen>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->whose(), "all") << "the owner starts on everyone's";
    // The table and the pane are there only after the list has loaded and been laid out for this
    // width.
    ASSERT_TRUE(waitUntil([&] { return list->table() && list->splitView(); }));
    picture("list-full-light");
    // Everything listed, so the request stays in the table (and its pane) once approved.
    list->setWhere("all");
    // A tap on the row opens the request in the pane.
    int row = -1;
    // Finds the row by its first text, the title. The table is asked for again on each try because
    // it may not be built yet or may be rebuilt when the filter changes.
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; list->table() && i < list->table()->rowCount(); ++i)
            if (list->table()->rowWidget(i)->accessibleName().isEmpty() &&
                list->table()->rowWidget(i)->findChildren<ZdText *>().value(0) &&
                list->table()->rowWidget(i)->findChildren<ZdText *>().value(0)->text() == "Drawer channels and 2 more")
                row = i;
        return row >= 0;
    }));
    // The cast is unchecked, so it relies on the table's rows being buttons.
    static_cast<QAbstractButton *>(list->table()->rowWidget(row))->click();
    // Held as a QPointer because the list may replace its pane when the request changes. It then
    // reads as null and does not dangle.
    QPointer<PurchaseScreen> pane = purchaseScreen(id);
    ASSERT_TRUE(pane);
    EXPECT_EQ(list->splitView()->detailKey(), id);
    ASSERT_TRUE(waitUntil([&] { return !pane->footButtons().isEmpty(); }));
    QStringList labels;
    for (ZdButton *b : pane->footButtons()) labels << b->label();
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("Approve ₹8,901.25"), "Send back for changes", "Reject"}));
    picture("pane-requested");
    // The owner sees the project's money, with what this request would add while it waits.
    EXPECT_TRUE(waitUntil([&] { return shows(pane, "Sharma residence money") && shows(pane, "After this request"); }));
    server->clearLog();
    ZdButton *approve = pane->footButtons().first();
    approve->click();
    // A second press before the first answer; the count of POSTs below must still be one.
    approve->click();
    EXPECT_EQ(snack(), "Approved. Asha has been told");
    EXPECT_EQ(server->count("POST", "/purchases/" + id + "/approve/"), 1);
    EXPECT_EQ(status(id), "approved");
    // The pane is tested first, since the approval may have replaced it. The "After this request"
    // figure has to go, because an approved request no longer waits.
    EXPECT_TRUE(
        waitUntil([&] { return pane && shows(pane, "Sharma residence money") && !shows(pane, "After this request"); }));
    EXPECT_GE(
        server->scalar("SELECT COUNT(*) FROM notifications WHERE target_id = ? AND type = 'purchase_approved'", {id})
            .toInt(),
        1);

    // From here the member's client works on what the owner left on the server. The list and pane
    // from above are gone with the owner's window.
    open(kAsha);
    server->clearLog();
    w->router->push("/purchase/" + id);
    PurchaseScreen *s = purchaseScreen(id);
    ASSERT_TRUE(s);
    // Waits for the history part as well, so the page has loaded when the log is checked for reads
    // of the project's finance. A zero taken too early would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return s->footButtons().size() == 2 && shows(s, "What happened"); }));
    EXPECT_EQ(s->footButtons()[0]->label(), "Mark as ordered");
    const QString project = server->scalar("SELECT project_id FROM purchases WHERE id = ?", {id}).toString();
    EXPECT_EQ(server->count("GET", "/projects/" + project + "/finance/"), 0)
        << "managing the project is not enough without approving";
    EXPECT_FALSE(shows(s, "Sharma residence money"));
    s->footButtons()[0]->click();
    Sheet *order = sheet();
    ASSERT_TRUE(order);
    // Cleared before the press, so the body read below is the one of this order.
    server->clearLog();
    button(order, "Mark as ordered")->click();
    ASSERT_TRUE(waitUntil([&] { return status(id) == "ordered"; }));
    const QJsonObject orderBody = server->lastBody("POST", "/purchases/" + id + "/order/");
    // The default "x" would come back if the key were missing or not a string, so "" proves that
    // an empty reference was sent.
    EXPECT_EQ(orderBody.value("order_reference").toString("x"), "");
    // isNull() is false for a missing key, so this asks for an explicit null and not just for no
    // date.
    EXPECT_TRUE(orderBody.value("expected_on").isNull());

    // One button left means the page has followed the order: of "order" and "receive", only
    // "receive" is open in this state.
    ASSERT_TRUE(waitUntil([&] { return s->footButtons().size() == 1; }));
    EXPECT_EQ(s->footButtons()[0]->label(), "Mark as received");
    picture("request-phone-ordered");
    s->footButtons()[0]->click();
    Sheet *receive = sheet();
    ASSERT_TRUE(receive);
    ZdField *amount = receive->findChild<ZdField *>();
    ASSERT_TRUE(amount);
    // The sheet starts from the estimate of 8901.25. The test writes 8800.5 over it, and the
    // server keeps that as the actual cost of 8800.50, apart from the estimate.
    EXPECT_EQ(amount->text(), "8901.25");
    type(amount, "8800.5");
    button(receive, "Mark as received")->click();
    ASSERT_TRUE(waitUntil([&] { return status(id) == "received"; }));
    EXPECT_EQ(server->scalar("SELECT actual_cost FROM purchases WHERE id = ?", {id}).toString(), "8800.50");

    // The bill, picked through the file dialog, always goes up as a bill.
    QTemporaryDir files;
    const QString path = files.filePath("bill.png");
    {
        // A small but real PNG, so the upload carries a readable image. The temporary folder
        // removes it when the test ends.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.save(path);
    }
    // Must be set before the link is pressed, because the press opens the dialog that returns this
    // path.
    picker->answer = path;
    // Looks only inside this page, as other screens in the window can hold links too.
    LinkText *add = find<LinkText>([&](LinkText *l) { return s->isAncestorOf(l) && l->text() == "+ Add the bill"; });
    ASSERT_TRUE(add);
    add->click();
    EXPECT_EQ(snack(), "Added");
    ASSERT_TRUE(waitUntil([&] {
        return server->scalar("SELECT COUNT(*) FROM record_files WHERE owner_id = ? AND is_bill = 1", {id}).toInt() ==
               1;
    }));
    // History, newest first, and no foot bar any more.
    ASSERT_TRUE(waitUntil([&] {
        // The line of history can carry its text as the row's accessible name or as its first
        // text, so either one counts.
        for (ZdRow *r : s->findChildren<ZdRow *>())
            if (r->accessibleName().startsWith("You received it") ||
                (r->findChild<ZdText *>() && r->findChild<ZdText *>()->text() == "You received it"))
                return true;
        return false;
    }));
    EXPECT_TRUE(s->footButtons().isEmpty());
    picture("request-phone-received");
}

// The approval's live event comes before its answer: the request leaves the
// "wait" filter, and once the answer is in the pane moves on, taking the
// pressed button with it. The confirmation still shows, above the foot bar of
// the pane now open.
// The project and its money are read for the project the request names now: a
// request moved to another project shows that one, also when that project's
// readers were held and loaded before (their versions say nothing new).
TEST_F(BuyingScreens, ARequestMovedToAnotherProjectShowsThatProjectsMoney) {
    open(kOwner);
    const QString id = purchaseByTitle("Drawer channels and 2 more");
    const QString lotus = server->scalar("SELECT id FROM projects WHERE name = 'Lotus cafe fit-out'").toString();
    // Both readers are held to the end of the test and loaded before the page opens. The page
    // therefore meets a project whose data is already there and unchanged, which is the case under
    // test.
    auto project = projectProvider(*c, lotus);
    auto finance = financeProvider(*c, lotus);
    ASSERT_TRUE(waitUntil([&] { return project->value() && finance->value(); }));

    w->router->push("/purchase/" + id);
    PurchaseScreen *s = purchaseScreen(id);
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return shows(s, "Sharma residence money"); }));

    // Asha moves her request to the other project.
    await(as(kAsha).c->apiProvider().patch("/purchases/" + id + "/", QJsonObject{{"project_id", lotus}}));
    // The page did not send the change itself, so it has to learn of it from outside. Both
    // conditions stand in one wait because the new project's money alone would not show that the
    // old one's is gone.
    EXPECT_TRUE(waitUntil([&] { return shows(s, "Lotus cafe fit-out money") && !shows(s, "Sharma residence money"); }));
    const QString number = server->scalar("SELECT number FROM purchases WHERE id = ?", {id}).toString();
    // The line under the title joins the project's name and the request's number. The number is
    // read from the database, so the test does not depend on how numbers are given out.
    EXPECT_TRUE(shows(s, "Lotus cafe fit-out · P-" + number));
}

TEST_F(BuyingScreens, AnApprovalsConfirmationOutlivesThePaneThatAskedForIt) {
    open(kOwner, {1280, 800});
    const QString id = purchaseByTitle("Drawer channels and 2 more");
    auto *list = find<PurchasesScreen>();
    ASSERT_TRUE(list);
    int row = -1;
    ASSERT_TRUE(waitUntil([&] {
        // Reset on each try, so an index found in an earlier state of the table is not used on a
        // later one.
        row = -1;
        for (int i = 0; list->table() && i < list->table()->rowCount(); ++i)
            if (list->table()->rowWidget(i)->findChildren<ZdText *>().value(0) &&
                list->table()->rowWidget(i)->findChildren<ZdText *>().value(0)->text() == "Drawer channels and 2 more")
                row = i;
        return row >= 0 && list->splitView();
    }));
    static_cast<QAbstractButton *>(list->table()->rowWidget(row))->click();
    QPointer<PurchaseScreen> pane = purchaseScreen(id);
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitUntil([&] { return !pane->footButtons().isEmpty(); }));
    // The button is watched as well as its pane, because the wait below needs to see that both
    // have been destroyed.
    QPointer<ZdButton> approve = pane->footButtons().first();
    // Holding the answer back makes the order certain: the change reaches the list while the press
    // is still waiting for its reply.
    server->holdAnswerNext("POST", "/purchases/" + id + "/approve/", 1500);
    approve->click();
    // Both pointers read null only once the widgets are deleted. The snack bar is checked after
    // that, so it cannot be one that belonged to the old pane.
    ASSERT_TRUE(waitUntil([&] { return !pane && !approve; })) << "the pane moved on once the answer came";
    EXPECT_EQ(snack(), "Approved. Asha has been told");
    EXPECT_EQ(status(id), "approved");
    // The next request's pane with its buttons in place. Without a foot bar there would be nothing
    // for the snack bar to stand above.
    PurchaseScreen *next = find<PurchaseScreen>([](PurchaseScreen *s) { return !s->footButtons().isEmpty(); });
    ASSERT_TRUE(next);
    EXPECT_TRUE(snackStandsAboveTheFloors(w->window.get()));
}

// A confirmation on a phone page stands above the page's foot bar; the kind
// chip of a project request does not wear the icon of the More button.
// At full width the approval goes through but its answer is lost, while the live
// change takes the request out of "Wait for you". The pane keeps the request, says
// it left the list and that it is approved; the next request's "Approve" never
// comes under the pointer, so a second press there approves nothing else.
TEST_F(BuyingScreens, APressAgainAfterALostAnswerApprovesNothingElse) {
    open(kOwner, {1400, 900});
    auto *list = find<PurchasesScreen>();
    ASSERT_TRUE(list);
    QString id;
    PurchaseScreen *pane = nullptr;
    // The test takes whichever request the list opens first. A first button that starts with
    // "Approve" shows that this request is waiting for the owner's decision.
    ASSERT_TRUE(waitUntil([&] {
        id = list->openId().value_or(QString());
        pane = id.isEmpty() ? nullptr : purchaseScreen(id);
        return pane && !pane->footButtons().isEmpty() && pane->footButtons().first()->label().startsWith("Approve");
    }));
    // The request is not fixed by the test, so the name expected in the confirmation is looked up
    // for the one that was opened.
    const QString requester = server
                                  ->scalar("SELECT u.first_name FROM purchases p JOIN users u ON u.id = p.requested_by"
                                           " WHERE p.id = ?",
                                           {id})
                                  .toString();
    // The statuses of all requests, taken before the first press. Comparing them afterwards shows
    // a change to any other request, not just to the next one in the list.
    const auto before = statusesIn(*server, "purchases");
    // An approved request leaves the "Wait for you" list but stays in everyone's. This second
    // reader can therefore tell when the live change has arrived.
    auto everyone = purchasesProvider(*c, PurchaseList::everyone);
    // The last argument tells the helper when the change has come in while the answer is lost.
    // Until the list has loaded, value_or() gives an empty list and the lambda says false.
    const auto press = pressLosingTheAnswerThenAgain(
        *server, pane->footButtons().first(), "POST", "/purchases/" + id + "/approve/", [&] {
            for (const PurchaseCard &p : everyone->value().value_or(QList<PurchaseCard>()))
                if (p.id == id) return p.status == "approved";
            return false;
        });
    EXPECT_TRUE(press.meanwhile) << "the live change reached the list";
    EXPECT_EQ(press.told, "Approved. " + requester + " has been told");
    // Two presses, yet exactly one request has changed: the one the owner meant to approve.
    EXPECT_EQ(changedBetween(before, statusesIn(*server, "purchases")), QStringList{id});
    // The pane stays on the same request although its row has left the list, which is what keeps
    // another "Approve" from coming under the pointer.
    EXPECT_EQ(list->splitView()->detailKey(), id);
    EXPECT_TRUE(shows(list->splitView()->detail(), "This is no longer in this list."));
    picture("pane-no-longer-listed");
}

TEST_F(BuyingScreens, OnAPhoneTheSnackBarStandsAboveTheFootBar) {
    open(kOwner);
    const QString id = purchaseByTitle("Drawer channels and 2 more");
    w->router->push("/purchase/" + id);
    PurchaseScreen *s = purchaseScreen(id);
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return !s->footButtons().isEmpty() && s->moreButton(); }));
    KindChip *kind = s->findChild<KindChip *>();
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->label(), "Project");
    EXPECT_NE(kind->icon(), static_cast<IconAction *>(s->moreButton())->icon());
    // A differing icon is not enough: one without a glyph would also differ from the More button's
    // and would show nothing.
    EXPECT_FALSE(iconGlyph(kind->icon()).isEmpty());

    s->footButtons().first()->click();
    EXPECT_EQ(snack(), "Approved. Asha has been told");
    // After the approval the foot bar is filled with the next moves. The position is measured only
    // when those buttons are there and the window has settled.
    ASSERT_TRUE(waitUntil([&] { return status(id) == "approved" && !s->footButtons().isEmpty(); }));
    settle();
    EXPECT_TRUE(snackStandsAboveTheFloors(w->window.get()));
    picture("snack-phone");
}

TEST_F(BuyingScreens, AReturnedRequestIsChangedAndSentAgainThoughTheFirstResendFails) {
    open(kRavi);
    const QString id = purchaseByTitle("Exhaust hood");
    w->router->push("/purchase/" + id);
    PurchaseScreen *s = purchaseScreen(id);
    ASSERT_TRUE(s);
    // The page offers two moves here because a returned request can be sent again or cancelled by
    // the one who asked.
    ASSERT_TRUE(waitUntil([&] { return s->footButtons().size() == 2; }));
    picture("request-phone-returned");
    EXPECT_EQ(s->footButtons()[0]->label(), "Change it and send again");
    s->footButtons()[0]->click();
    AskToBuyScreen *f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->items().size(), 1);
    EXPECT_EQ(f->items()[0].name->text(), "Exhaust hood");
    EXPECT_EQ(f->items()[0].howMany->text(), "4 nos");
    EXPECT_EQ(f->vendorField()->text(), "CoolAir");
    EXPECT_EQ(f->sendButton()->label(), "Send again to Nandini");
    type(f->vendorField(), "CoolAir Traders");

    // Sending a changed request again takes two calls, a PATCH with the changes and then a POST to
    // resend. Only the second fails, so the new vendor is stored while the request stays returned.
    server->failNext("POST", "/purchases/" + id + "/resend/", 500);
    server->clearLog();
    const quint64 before = ticks("purchase:" + id);
    f->sendButton()->click();
    EXPECT_EQ(snack(), ApiError::serverProblemMessage());
    EXPECT_TRUE(waitUntil([&] { return ticks("purchase:" + id) > before; })) << "the change is in, so it is announced";
    EXPECT_EQ(status(id), "returned");
    EXPECT_TRUE(f->isVisible()) << "the form stays";
    const QJsonObject patch = server->lastBody("PATCH", "/purchases/" + id + "/");
    EXPECT_EQ(patch.value("vendor").toString(), "CoolAir Traders");
    // A new request leaves empty values out. A change has to send them, or a day that was cleared
    // in the form would stay on the server.
    EXPECT_TRUE(patch.contains("needed_by")) << "a change keeps its empty values";

    // A press while the form is still busy would be dropped, so the second try waits until the
    // first is over.
    ASSERT_TRUE(waitUntil([&] { return !f->sendButton()->busy(); }));
    f->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return status(id) == "requested"; }));
    // The second press repeats both steps, so each is counted twice. Repeating the PATCH does no
    // harm, as it writes the same values again.
    EXPECT_EQ(server->count("PATCH", "/purchases/" + id + "/"), 2);
    EXPECT_EQ(server->count("POST", "/purchases/" + id + "/resend/"), 2);
    EXPECT_EQ(server->scalar("SELECT vendor FROM purchases WHERE id = ?", {id}).toString(), "CoolAir Traders");
}

TEST_F(BuyingScreens, FormRefusalsShowUnderTheirFieldsAndTheRestAsASnackBar) {
    open(kAsha);
    const QString org = c->orgIdProvider().value();
    w->router->push("/buy");
    AskToBuyScreen *f = form();
    ASSERT_TRUE(f);
    // Nothing written, then no project: refused here, under the fields, no snack bar.
    f->sendButton()->click();
    // The form checks one thing at a time. The missing item is reported first, and the missing
    // project only on the next press, once an item has been written.
    ASSERT_TRUE(waitUntil([&] { return f->linesError()->isVisible(); }));
    EXPECT_EQ(f->linesError()->text(), "Write what you need.");
    type(f->items()[0].name, "Sand paper");
    f->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f->projectError()->isVisible(); }));
    EXPECT_EQ(f->projectError()->text(), "Choose the project.");
    EXPECT_EQ(SnackBar::current(w->window.get()), nullptr);

    // The server's field messages, the link among them, land under their fields.
    f->setKind("general");
    // The link and the vendor are in the part of the form that starts folded, so it is opened
    // before they are filled in.
    f->setMoreOpen(true);
    type(f->linkField(), "ftp://shop.example");
    type(f->vendorField(), "Hardware Hub");
    // The scripted answer serves one POST only. The first press gets the vendor message from it;
    // the second reaches the server's own check, which refuses the ftp link.
    server->failNext(
        "POST", "/orgs/" + org + "/purchases/", 400,
        R"({"error":{"code":"invalid","message":"Please check the form.","fields":{"vendor":["Too long."]}}})");
    f->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f->vendorField()->error().has_value(); }));
    EXPECT_EQ(*f->vendorField()->error(), "Too long.");
    f->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f->linkField()->error().has_value(); }));
    // Each press starts with clean fields: the vendor message of the last answer is gone when the
    // link message arrives.
    EXPECT_FALSE(f->vendorField()->error().has_value());
    EXPECT_EQ(SnackBar::current(w->window.get()), nullptr);

    // A 500 without a body: the snack bar, the form as it was.
    type(f->linkField(), "");
    server->failNext("POST", "/orgs/" + org + "/purchases/", 500);
    f->sendButton()->click();
    EXPECT_EQ(snack(), ApiError::serverProblemMessage());
    EXPECT_EQ(f->items()[0].name->text(), "Sand paper");

    // An answer the client cannot read shows the screen's own message.
    const QString id = purchaseByTitle("Exhaust hood");
    // The status is 200, but the id is a number and the status a list, so reading the answer fails
    // and not the call. It is given several times, so a repeated read does not get a good answer.
    server->failNext("GET", "/purchases/" + id + "/", 200, R"({"id": 5, "status": []})", 5);
    w->router->push("/purchase/" + id);
    // purchaseScreen() would not find this page, since it accepts only one that shows its data.
    auto *s = find<PurchaseScreen>([&](PurchaseScreen *p) { return p->purchaseId() == id; });
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->loaded()->showing() == Loaded::Showing::error; }));
    // Without a readable status there is no telling which moves are allowed, so none is offered.
    EXPECT_TRUE(s->footButtons().isEmpty());
}

TEST_F(BuyingScreens, TheFormWaitsForTheRequestItChangesAndTheMenuDeletes) {
    open(kAsha);
    const QString id = purchaseByTitle("Drawer channels and 2 more");
    // While the request cannot be read the form is not there, nor its send button.
    server->failNext("GET", "/purchases/" + id + "/", 500, {}, 1);
    w->router->push("/buy?edit=" + id);
    // Looked up without filled(), because the form cannot be filled while its request is
    // unreadable.
    auto *f = find<AskToBuyScreen>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(waitUntil([&] { return f->gate()->showing() == Loaded::Showing::error; }));
    // The button does not exist yet, which is more than being disabled: a form without its request
    // has nothing it could send.
    EXPECT_EQ(f->sendButton(), nullptr);
    // The failure was set for one read only, so this second read succeeds and the form opens.
    ZdButton *retry = button(f, "Try again");
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return f->filled() && f->gate()->showing() == Loaded::Showing::data; }));
    ASSERT_EQ(f->items().size(), 3);
    EXPECT_EQ(f->items()[1].howMany->text(), "2.5 kg");
    EXPECT_EQ(f->items()[1].amount->text(), "450.75");
    // The item still knows which list line it came from; the switch between kinds below depends on
    // that.
    EXPECT_TRUE(f->items()[0].lineId.has_value());
    // A general request sends no list lines, but keeps them for a switch back.
    f->setKind("general");
    // body() is read directly, so both kinds can be compared without sending anything.
    const QJsonArray general = f->body(true).value("lines").toArray();
    EXPECT_FALSE(general[0].toObject().contains("material_line_id"));
    EXPECT_FALSE(f->body(true).contains("project_id"));
    f->setKind("project");
    EXPECT_TRUE(f->body(true).value("lines").toArray()[0].toObject().contains("material_line_id"));
    w->router->pop();
    settle();

    w->router->push("/purchase/" + id);
    PurchaseScreen *s = purchaseScreen(id);
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->moreButton() != nullptr; }));
    // Noted before the delete, so the wait at the end shows that the delete announced a change to
    // the list.
    const quint64 requestTicks = ticks("purchase:" + id), listTicks = ticks("purchases");
    s->moreButton()->click();
    Sheet *menu = sheet();
    ASSERT_TRUE(menu);
    // The rows are made once the list is laid out.
    QStringList entries;
    ZdRow *del = nullptr;
    // The result is not checked here: the assertion after it fails on a missing row and prints the
    // names that were found. entries is cleared on each try, so a half-built menu leaves nothing
    // behind.
    waitUntil([&] {
        entries.clear();
        for (ZdRow *r : menu->findChildren<ZdRow *>()) {
            entries << r->accessibleName();
            if (r->accessibleName() == "Delete") del = r;
        }
        return del != nullptr;
    });
    ASSERT_TRUE(del) << entries.join(", ").toStdString();
    EXPECT_EQ(entries, (QStringList{"Change the items", "Cancel the request", "Delete"}));
    del->click();
    // Waits until one sheet is open and it is not the menu. Otherwise sheet() could return the
    // menu while it is still closing. The menu pointer is only compared here, not used.
    ASSERT_TRUE(waitUntil(
        [&] { return Sheet::open(w->window.get()).size() == 1 && Sheet::open(w->window.get()).last() != menu; }));
    Sheet *ask = sheet();
    button(ask, "Delete")->click();
    ASSERT_TRUE(
        waitUntil([&] { return server->scalar("SELECT COUNT(*) FROM purchases WHERE id = ?", {id}).toInt() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return w->router->path() == "/buying"; })) << "the screen closes itself";
    EXPECT_TRUE(waitUntil([&] { return ticks("purchases") > listTicks; }));
    // Its list line is free again.
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM purchase_lines WHERE material_line = ?", {lineId("Drawer channels")})
                  .toInt(),
              0);
    Q_UNUSED(requestTicks);
}

// Every move for the owner, the requester and another member, on the stand-in.
TEST_F(BuyingScreens, TheRightsTableDecidesEveryMove) {
    open(kAsha);
    const QString id = purchaseByTitle("Drawer channels and 2 more");
    const QString owner = server->userId(kOwner), asha = server->userId(kAsha), ravi = server->userId(kRavi);
    // The moves open to each role in each status, with "cancel" kept apart below. The role "other"
    // has no entry, so value() gives an empty list and every move is expected to be refused.
    const QMap<QString, QMap<QString, QStringList>> allowed{
        {"requested", {{"owner", {"approve", "return", "reject"}}, {"requester", {}}}},
        {"returned", {{"owner", {}}, {"requester", {"resend"}}}},
        {"approved", {{"owner", {"order", "receive"}}, {"requester", {"order", "receive"}}}},
        {"ordered", {{"owner", {"receive"}}, {"requester", {"receive"}}}},
        {"received", {{"owner", {}}, {"requester", {}}}},
        {"rejected", {{"owner", {}}, {"requester", {}}}},
        {"cancelled", {{"owner", {}}, {"requester", {}}}},
    };
    // cancel for everyone but "ordered" and the closed ones
    const QStringList cancellable{"requested", "returned", "approved"};
    const QStringList actions{"approve", "return", "reject", "resend", "order", "receive", "cancel"};
    // Seven statuses, three roles and seven actions make 147 moves, each one tried on the same
    // request.
    for (auto st = allowed.cbegin(); st != allowed.cend(); ++st) {
        for (const auto &[role, user] : {std::pair{QString("owner"), owner}, std::pair{QString("requester"), asha},
                                         std::pair{QString("other"), ravi}}) {
            // Only the tokens are changed, so one client can speak for all three roles without a
            // new window for each.
            const auto t = server->tokens(user);
            await(c->apiProvider().setTokens(t.first, t.second));
            for (const QString &action : actions) {
                // Written straight into the database before each action, because the action tried
                // before it may have moved the request on.
                server->run("UPDATE purchases SET status = ? WHERE id = ?", {st.key(), id});
                bool expected = st.value().value(role).contains(action) ||
                                (action == "cancel" && role != "other" && cancellable.contains(st.key()) &&
                                 !(role == "owner" && false));
                int code = 200;
                try {
                    // A reason goes with each action, so a move that needs one is not refused with
                    // a 400 and the answer depends on the rights alone.
                    await(c->apiProvider().post("/purchases/" + id + "/" + action + "/",
                                                QJsonObject{{"reason", "Because"}}));
                } catch (const ApiError &e) {
                    code = e.status;
                }
                EXPECT_EQ(code == 200, expected) << st.key().toStdString() << " " << role.toStdString() << " "
                                                 << action.toStdString() << " " << code;
                if (!expected) {
                    // 409 for a role that may do it in another state: the request moved on.
                    bool inSomeState = action == "cancel" && role != "other";
                    // Looks for the action in any status for this role. An owner approving an
                    // approved request gets 409, as approving is open to the owner in "requested".
                    // The requester may approve in no status and gets 403.
                    for (auto other = allowed.cbegin(); other != allowed.cend(); ++other)
                        inSomeState = inSomeState || other.value().value(role).contains(action);
                    EXPECT_EQ(code, inSomeState ? 409 : 403);
                    EXPECT_EQ(status(id), st.key()) << "nothing changed";
                }
            }
        }
    }
    // The home dashboard's question: what waits for this viewer's decision.
    server->run("UPDATE purchases SET status = 'requested' WHERE id = ?", {id});
    const QString org = c->orgIdProvider().value();
    // The same waiting request is asked for by two people: it is listed for the owner, who can
    // decide on it, and not for the one who asked.
    for (const auto &[user, some] : {std::pair{owner, true}, std::pair{asha, false}}) {
        const auto tk = server->tokens(user);
        await(c->apiProvider().setTokens(tk.first, tk.second));
        const QJsonArray waiting = await(c->apiProvider().get("/orgs/" + org + "/purchases/", {{"to_approve", "true"}}))
                                       .toObject()
                                       .value("results")
                                       .toArray();
        EXPECT_EQ(!waiting.isEmpty(), some);
        for (const QJsonValue &p : waiting) EXPECT_EQ(p.toObject().value("status").toString(), "requested");
    }
    // A reason is needed where the move names one.
    server->run("UPDATE purchases SET status = 'requested' WHERE id = ?", {id});
    // The loop above ended with the requester's tokens. Without the owner's, the rejection would
    // be refused for lack of rights and not for the missing reason.
    const auto t = server->tokens(owner);
    await(c->apiProvider().setTokens(t.first, t.second));
    // Starts at 0, so a rejection that went through without an error would fail the check for 400.
    int code = 0;
    try {
        await(c->apiProvider().post("/purchases/" + id + "/reject/", QJsonObject{}));
    } catch (const ApiError &e) {
        code = e.status;
        EXPECT_TRUE(e.field("reason").has_value());
    }
    EXPECT_EQ(code, 400);
    EXPECT_EQ(status(id), "requested");
}

TEST_F(BuyingScreens, ALostAnswerIsSentAgainAsTheSameRequest) {
    open(kAsha);
    const QString path = "/orgs/" + c->orgIdProvider().value() + "/purchases/";
    const QString lost = "Cannot reach the server. Check the connection and try again.";
    w->router->push("/buy");
    AskToBuyScreen *f = form();
    ASSERT_TRUE(f);
    f->setKind("company");
    type(f->items()[0].name, "Printer toner");
    type(f->items()[0].amount, QString::fromUtf8("₹ 2,400.505"));
    server->clearLog();
    // A third decimal goes nowhere: its message stands under the items.
    f->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return f->linesError() && f->linesError()->isVisibleTo(f); }));
    EXPECT_EQ(f->linesError()->text(), "An amount has at most two decimals (paise), like 1250.50.");
    // Gives a request time to go out before the log is checked, so that the zero means something.
    settle();
    EXPECT_EQ(server->count("POST", path), 0);

    type(f->items()[0].amount, "2400.50");
    // The server handles the request but its answer never arrives. The client cannot tell this
    // from a request that was not handled, so it reports a lost connection.
    server->dropAfterNext("POST", path);
    f->sendButton()->click();
    EXPECT_TRUE(waitUntil([&] { return snackText(w->window.get()) == lost; }));
    ASSERT_TRUE(waitUntil([&] { return !f->sendButton()->busy(); }));
    // Kept to tell the next form from this one. As a QPointer it turns null when the form is
    // deleted, whereas a plain pointer could equal the next form's address if the memory were used
    // again.
    const QPointer<AskToBuyScreen> first(f);
    f->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return w->router->path() == "/buying"; }));
    const QList<QByteArray> keys = server->headers("POST", path, "Idempotency-Key");
    // Both presses reached the server. The equal keys are what let it recognise the second as a
    // repeat and not as a new purchase.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[1], keys[0]) << "the press after a lost answer is the same request";

    // The next form is another request.
    w->router->push("/buy");
    // The first form may still be in the window while its page closes, so it is ruled out by name.
    AskToBuyScreen *next = find<AskToBuyScreen>([&](AskToBuyScreen *s) { return s != first.data() && s->filled(); });
    ASSERT_TRUE(next);
    next->setKind("company");
    type(next->items()[0].name, "Paper");
    next->sendButton()->click();
    // Two POSTs came from the first form, so the third is this one.
    ASSERT_TRUE(waitUntil([&] { return server->count("POST", path) == 3; }));
    EXPECT_NE(server->headers("POST", path, "Idempotency-Key").last(), keys[0]);
}

// The list has one data view, which follows the form: the table on wide
// windows, the grouped rows on the phone. The phone form lets the pane's
// choice go, so full width comes back to the first request.
TEST_F(BuyingScreens, TheListFollowsTheFormAndThePhoneLetsThePaneChoiceGo) {
    open(kOwner, {1280, 800});
    const QString first = purchaseByTitle("Drawer channels and 2 more");
    const QString other = purchaseByTitle("Site safety helmets");
    auto *list = find<PurchasesScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->splitView() && list->splitView()->detailKey() == first; }));
    // Chooses a row other than the first. Only then can the return to full width show whether the
    // choice was kept or let go.
    openPath(list->table(), "/purchase/" + other);
    ASSERT_TRUE(waitUntil([&] { return list->splitView()->detailKey() == other; }));
    // Held to check after each resize that it is still the same object. The list changes what is
    // inside this view, not the view itself.
    QPointer<Loaded> loaded = list->listLoaded();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(qobject_cast<ZdTable *>(loaded->content()));

    resize({390, 844});
    ASSERT_TRUE(waitUntil([&] { return list->form() == Screen::Form::phone && list->phoneList(); }));
    EXPECT_EQ(list->listLoaded(), loaded.data()) << "the same data view, built for the phone";
    EXPECT_FALSE(qobject_cast<ZdTable *>(loaded->content()));
    EXPECT_EQ(list->openId(), std::nullopt);

    resize({1280, 800});
    // The pane comes back on the first request and not on the one chosen before, since the phone
    // form dropped that choice.
    ASSERT_TRUE(waitUntil([&] { return list->splitView() && list->splitView()->detailKey() == first; }));
    EXPECT_EQ(list->openId(), first);
    EXPECT_EQ(list->listLoaded(), loaded.data());
    EXPECT_TRUE(qobject_cast<ZdTable *>(loaded->content()));
}

TEST_F(BuyingScreens, ThePictures) {
    for (const bool dark : {false, true}) {
        // Applied before the window is opened, so its widgets are built in the theme that the
        // picture is named after.
        applyZdTheme(dark);
        const QString theme = dark ? "dark" : "light";
        open(kOwner);
        // Called for its wait alone: the picture should show the list and not an empty window.
        find<PurchasesScreen>();
        picture("list-phone-" + theme);
        resize({1100, 800});
        picture("list-wide-" + theme);
        resize({1280, 800});
        picture("list-full-" + theme);

        open(kAsha, {1280, 800});
        const QString project = server->scalar("SELECT id FROM projects WHERE name = 'Sharma residence'").toString();
        w->router->push("/buy?project=" + project + "&lines=" + lineId("Plywood"));
        form();
        picture("form-dialog-new-" + theme);
        w->router->pop();
        const QString mine = purchaseByTitle("Drawer channels and 2 more");
        w->router->push("/buy?edit=" + mine);
        form();
        picture("form-dialog-edit-" + theme);
        w->router->pop();
        // The status goes into the file name, so these four need to be in different states. Two in
        // the same one would overwrite each other's pictures.
        for (const char *title : {"Drawer channels and 2 more", "Exhaust hood", "Floor sockets", "Glass partitions"}) {
            const QString id = purchaseByTitle(title);
            w->router->push("/purchase/" + id);
            purchaseScreen(id);
            picture(QString("request-slide-%1-%2").arg(status(id), theme));
            // The page that is already open is resized to the phone and back, so each request
            // gives both pictures from one visit.
            resize({390, 844});
            picture(QString("request-phone-%1-%2").arg(status(id), theme));
            resize({1280, 800});
            w->router->pop();
            // Lets the page finish closing before the next one is pushed, so it does not show in
            // the next picture.
            settle();
        }
        open(kAsha);
        w->router->push("/buy");
        form();
        picture("form-phone-" + theme);
    }
    // The theme is not tied to a window, so the light one is put back for the tests that run after
    // this.
    applyZdTheme(false);
}

} // namespace
