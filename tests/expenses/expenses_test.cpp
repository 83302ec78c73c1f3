// The expense screens in a real router view against the stand-in's demo company:
// a member's claim with its receipt, the owner's pay-back beside the list with a
// claim that arrives live, rejecting and correcting, the wide filters, one payment
// per press, the add form's errors, and pictures of each screen.
#include "expenses_fixture.h"
#include "lost_answer.h"
#include "screen_testing.h"

#include "screens/expenses/add_expense_screen.h"
#include "screens/expenses/expense_screens.h"
#include "screens/expenses/expense_parts.h"
#include "screens/expenses/expenses_pay_screen.h"
#include "screens/expenses/expenses_screen.h"
#include "core/format.h"
#include "ui/kit/choice_list.h"
#include "ui/kit/press_grace.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/frames/wide_frame.h"
#include "ui/lists/toolbar.h"
#include "ui/scaffold/theme_apply.h"

#include <QCalendarWidget>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

namespace expenses_test {
namespace {

class ExpenseScreens : public ExpensesBase {
protected:
    // The client signed in as one person, in a window of the given size, at a route.
    void open(const QString &email, QSize size = {390, 844}, const QString &at = QStringLiteral("/expenses")) {
        // The old window and client go before the new sign-in. closeClient() clears w and c first,
        // as they only point into the Person that `me` owns.
        closeClient();
        me = signIn(email);
        // Shared with the client, so a test sets the picker's answer here and the form's next file
        // choice receives it.
        picker = me->picker;
        c = me->c.get();
        // The Person owns the window and w only borrows it. The window is given *c, so the
        // container has to outlive it.
        me->w = std::make_unique<testing_support::RoutedWindow>(*c, registerExpenseScreens, size, at);
        w = me->w.get();
    }

    // Changes the width under a living screen, which keeps its client and state; open() with
    // another size would start afresh.
    void resize(QSize size) { w->resize(size); }

    // An empty `pick` leaves the choice to the type alone. The result can be null, so the tests
    // assert it before use.
    template <typename T> T *find(const std::function<bool(T *)> &pick = {}) { return w->find<T>(pick); }
    Sheet *sheet() { return testing_support::waitForSheet(w->window.get()); }
    // Answers the open pick sheet with the row of this label.
    bool pickRow(const QString &label) {
        // Returns false when no sheet comes, when its list never gets a first row, or when no row
        // has the label. In the last case the sheet is left open.
        Sheet *s = sheet();
        if (!s) return false;
        ChoiceList *list = nullptr;
        // The sheet can be there before its rows are built, so this waits for the widget of row 0
        // as well as for the list itself.
        if (!waitUntil([&] { return (list = s->findChild<ChoiceList *>()) && list->rowWidget(0); })) return false;
        for (int i = 0; i < list->count(); ++i) {
            // A row outside the visible part may have no widget yet, so each is scrolled in and
            // settled before its name is read. The null check below covers a row that still has
            // none.
            list->scrollToRow(i);
            settle();
            ZdRow *row = list->rowWidget(i);
            if (row && row->accessibleName() == label) {
                // The sheet is answered with the row's index, without a click on the row. The
                // index must therefore be that of the whole list and not of the visible part.
                s->finish(i);
                settle();
                return true;
            }
        }
        return false;
    }
    static ZdButton *button(QWidget *in, const QString &label) { return testing_support::buttonIn(in, label); }
    QString snack() { return testing_support::waitForSnack(w->window.get()); }
    static void type(ZdField *f, const QString &text) { testing_support::typeInto(f, text); }
    // Compares the whole text, so "Taxi" does not match "Taxi to the client site". Visibility is
    // judged relative to `in`, and a null `in` gives false, which lets a wait poll a pane that
    // does not exist yet.
    static bool shows(QWidget *in, const QString &text) {
        if (!in) return false;
        for (ZdText *t : in->findChildren<ZdText *>())
            if (t->text() == text && t->isVisibleTo(in)) return true;
        return false;
    }
    // For lines whose end varies or is checked elsewhere, such as a day followed by a status. Null
    // and hidden texts count as in shows().
    static bool showsStart(QWidget *in, const QString &text) {
        if (!in) return false;
        for (ZdText *t : in->findChildren<ZdText *>())
            if (t->text().startsWith(text) && t->isVisibleTo(in)) return true;
        return false;
    }
    // The descriptions of the table's data rows, in order.
    static QStringList tableRows(ExpensesScreen *s) {
        QStringList out;
        ZdTable *t = s->table();
        for (int i = 0; t && i < t->rowCount(); ++i) {
            if (!t->groupText(i).isEmpty()) continue;
            for (ZdText *x : t->rowWidget(i)->findChildren<ZdText *>())
                if (x->text().startsWith("Claim ") || x->style().weight == 500) {
                    out << x->text();
                    break;
                }
        }
        return out;
    }
    // The table comes with its own answer, which may follow the pane's.
    static expenses::PayTick *tickOf(QWidget *in, const QString &description) {
        // Null means either no table or no such tick. A wait for a tick to disappear must
        // therefore check the table too, or a table being rebuilt would pass for a paid claim.
        if (!in) return nullptr;
        for (auto *t : in->findChildren<expenses::PayTick *>())
            if (t->accessibleName() == "Pay " + description) return t;
        return nullptr;
    }
    QJsonObject newClaim(const QString &description, const QString &amount) {
        // The amount travels as text, so "0.10" reaches the server exactly as written. The day is
        // the company's today and not the computer's.
        return {{"amount", amount}, {"spent_on", today().toString(Qt::ISODate)}, {"description", description}};
    }

    void picture(const QString &name) {
        // Lets the window come to rest before the grab. The picture is only written to the output
        // folder; no test compares it, so a changed look fails nothing here.
        testing_support::settleForPicture(w->window.get());
        w->window->grab().save(testing_support::outputPath("expenses-" + name + ".png"));
    }
    void setDark(bool dark) {
        applyZdTheme(dark);
        settle();
    }

    std::shared_ptr<FakePicker> picker;
};

TEST_F(ExpenseScreens, AMembersClaimIsPaidBackFromTheOwnersPane) {
    QTemporaryDir files;
    const QString receipt = files.filePath("taxi-bill.png");
    {
        // A real image file, written before the picker hands out its path. Its name is checked
        // twice later: on the form's receipt card and in the upload's filename.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.save(receipt);
    }
    open(kAsha);
    // Pushed on top of the list and not opened directly, so the later wait for the path
    // "/expenses" proves that the form closed itself after sending.
    w->router->push("/expenses/add");
    auto *form = find<AddExpenseScreen>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->projectText(), "Not for a project");
    type(form->amountField(), "1249.75");
    type(form->descriptionField(), "Taxi to the client site");
    // The answer has to be set before chooseAFile() asks for it; awaiting the call means the
    // receipt is in the form when the checks run.
    picker->answer = receipt;
    await(form->chooseAFile());
    ASSERT_TRUE(form->receipt());
    EXPECT_TRUE(shows(form, "taxi-bill.png"));
    EXPECT_TRUE(shows(form, "Will be sent with the expense"));
    picture("add-phone-light");
    // Kept as a value, because the container it comes from goes with the next open(). The owner's
    // payment further down uses the same company's id.
    const QString org = c->orgIdProvider().value();
    const QString path = "/orgs/" + org + "/expenses/";
    server->clearLog();
    // The two clicks follow each other with no wait between, so the second comes before any answer
    // to the first could be handled.
    form->sendButton()->click();
    form->sendButton()->click();
    EXPECT_EQ(snack(), "Sent to the CEO");
    ASSERT_TRUE(waitUntil([&] { return w->router->path() == "/expenses"; }));
    EXPECT_EQ(server->count("POST", path), 1) << "a double press sends once";
    // Read as raw bytes because a send with a receipt is a multipart body, not JSON; lastBody()
    // serves the JSON sends.
    const QByteArray raw = server->lastRaw("POST", path);
    EXPECT_TRUE(raw.contains("multipart/form-data"));
    for (const char *part : {"name=\"amount\"", "name=\"spent_on\"", "name=\"description\"",
                             "name=\"receipt\"; filename=\"taxi-bill.png\""})
        EXPECT_TRUE(raw.contains(part)) << part;
    EXPECT_FALSE(raw.contains("name=\"project_id\"")) << "no project, no key";
    const QString taxi = idOf("Taxi to the client site");
    ASSERT_FALSE(taxi.isEmpty());
    // The upload is stored as one file row that belongs to the new expense, so the receipt arrived
    // together with the claim.
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM record_files WHERE owner_id = ?", {taxi}).toInt(), 1);

    // Under "Mine", in this month's group.
    auto *list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    // A member's list starts on their own claims; the owner's, further down, starts on "all".
    EXPECT_EQ(list->whose(), "mine");
    // The group's heading, such as "March 2026". The English locale is named so that the
    // computer's language does not change the expected text.
    const QString thisMonth =
        QLocale(QLocale::English).standaloneMonthName(today().month()) + " " + QString::number(today().year());
    // Only the first text is waited for. The checks after it can read at once, since the same
    // answer fills the whole list.
    ASSERT_TRUE(waitUntil([&] { return shows(list->phoneList(), "Taxi to the client site"); }));
    EXPECT_TRUE(shows(list->phoneList(), thisMonth));
    EXPECT_TRUE(shows(list->phoneList(), fmt::day(today()) + " · 1 receipt"));
    EXPECT_FALSE(shows(list->phoneList(), "Auto fare to the cafe site")) << "Ravi's is not Asha's";
    picture("list-phone-mine-light");

    // The owner at full width: the new claim is ticked; one that arrives live is not.
    open(kOwner, {1280, 800});
    list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->whose(), "all");
    // The ticks are set from the first answer, so reading them before seeded() would tell nothing
    // about what the owner gets to see.
    ASSERT_TRUE(waitUntil([&] { return list->splitView() && list->payButton() && list->ticks().seeded(); }));
    EXPECT_TRUE(list->ticks().isTicked(taxi));
    // Ravi writes through a client without a window, so the owner's screen learns of the claim
    // only by the live change.
    Person &ravi = person(kRavi);
    ravi.post("/orgs/" + ravi.org() + "/expenses/", newClaim("Toll on the highway", "0.10"));
    // The post was awaited, so the row exists already and the id can be read without a wait. The
    // screen needs one, as the change reaches it later.
    const QString toll = idOf("Toll on the highway");
    ASSERT_TRUE(waitUntil([&] { return tickOf(list->table(), "Toll on the highway") != nullptr; }));
    EXPECT_FALSE(list->ticks().isTicked(toll)) << "a claim the owner never saw ticked stays unticked";
    // Paying only Asha's taxi and Ravi's auto fare: untick the rest.
    const QString autoFare = idOf("Auto fare to the cafe site");
    const QStringList waiting =
        server->scalar("SELECT group_concat(id) FROM expenses WHERE status = 'submitted'").toString().split(',');
    // toggleTick() flips whatever is there. Without the isTicked() test this loop would tick the
    // toll, which arrived unticked.
    for (const QString &id : waiting)
        if (id != taxi && id != autoFare && list->ticks().isTicked(id)) list->toggleTick(id);
    // On and off again: the toll ends unticked but has been touched by the owner, and the totals
    // below must not contain its 0.10.
    list->toggleTick(toll);
    list->toggleTick(toll);
    settle();
    EXPECT_EQ(list->payLine()->text(), "2 expenses from 2 people are ticked.");
    EXPECT_EQ(list->payNoteText()->text(), "Asha and Ravi will be told.");
    // The taxi's 1,249.75 and the auto fare's 850.00 make 2,099.75. Had the toll stayed ticked,
    // the button would say 3 and ₹2,099.85.
    EXPECT_EQ(list->payButton()->label(), QString::fromUtf8("Mark 2 as paid · ₹2,099.75"));
    EXPECT_TRUE(shows(list->payPane(), "Asha · 1 expense"));
    EXPECT_TRUE(shows(list->payPane(), QString::fromUtf8("₹1,249.75")));
    list->setPaidHow("Cash");
    settle();
    picture("list-wide-owner-full-light");
    server->clearLog();
    list->payButton()->click();
    EXPECT_EQ(snack(), "Marked as paid");
    ASSERT_TRUE(waitUntil([&] { return statusOf(taxi) == "paid"; }));
    const QJsonObject body = server->lastBody("POST", "/orgs/" + org + "/expenses/pay/");
    const QStringList sent{body.value("ids").toArray()[0].toString(), body.value("ids").toArray()[1].toString()};
    EXPECT_EQ(sent, (QStringList{taxi, autoFare})) << "in the list's order";
    // The comparison above looks at the first two ids only, so a third one sent by mistake is
    // caught here.
    EXPECT_EQ(body.value("ids").toArray().size(), 2);
    EXPECT_EQ(body.value("paid_how").toString(), "Cash");
    // Unticked before the press, so the payment must have left it waiting.
    EXPECT_EQ(statusOf(idOf("Sanding discs")), "submitted");
    // The lists fetch again: the paid ones leave the pane, the rest are ticked again, the way stays.
    ASSERT_TRUE(
        waitUntil([&] { return list->table() && tickOf(list->table(), "Taxi to the client site") == nullptr; }));
    EXPECT_TRUE(list->ticks().isTicked(idOf("Sanding discs")));
    EXPECT_TRUE(list->ticks().isTicked(toll)) << "shown when paying and not paid: ticked again";
    // The way of paying was set before the lists were fetched again, so it has to survive the
    // change of rows and ticks.
    EXPECT_EQ(list->paidHow(), "Cash");

    // Asha's line tells how and when.
    open(kAsha);
    list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(waitUntil(
        [&] { return shows(list->phoneList(), fmt::day(today()) + " · paid by Cash on " + fmt::day(today())); }));
}

TEST_F(ExpenseScreens, ARejectedClaimIsCorrectedAndWaitsAgain) {
    const QString sanding = idOf("Sanding discs"); // Kabir's, waiting
    open(kOwner);
    auto *list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return shows(list->phoneList(), "Sanding discs"); }));
    Expense e;
    // Reads what the client already holds for the unfiltered list. The wait above makes sure it
    // has loaded; value_or() turns a missing answer into an empty list, and the assert below then
    // stops the test.
    for (const Expense &x : expensesProvider(*c, ExpenseList{})->value().value_or(QList<Expense>()))
        if (x.id == sanding) e = x;
    ASSERT_EQ(e.id, sanding);
    // Opens the claim's pick sheet. Choosing to reject leads to a second sheet for the reason,
    // which is why sheet() is called again afterwards.
    list->open(e);
    ASSERT_TRUE(pickRow("Reject with a reason"));
    Sheet *why = sheet();
    ASSERT_TRUE(why);
    EXPECT_TRUE(shows(why, "Kabir sees your reason and can correct it."));
    auto *field = why->findChild<ZdField *>();
    ASSERT_TRUE(field);
    type(field, "Send the shop's bill");
    button(why, "Reject")->click();
    EXPECT_EQ(snack(), "Rejected");
    ASSERT_TRUE(waitUntil([&] { return statusOf(sanding) == "rejected"; }));

    open(kKabir);
    list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    // The typographic quotes are not ASCII, so the text is read as UTF-8 to match what the screen
    // draws.
    const QString reason = QString::fromUtf8("rejected: “Send the shop's bill”");
    ASSERT_TRUE(waitUntil([&] {
        // The claim is dated three days back. The line's start and its end are checked apart, so
        // whatever stands between the day and the reason may change freely.
        return showsStart(list->phoneList(), fmt::day(today().addDays(-3))) && [&] {
            for (ZdText *t : list->phoneList()->findChildren<ZdText *>())
                if (t->text().endsWith(reason)) return true;
            return false;
        }();
    }));
    // `e` still holds the owner's copy from before the rejection. Kabir's own list has the
    // rejected one, and the status decides whether the sheet says that the claim is sent again.
    for (const Expense &x :
         expensesProvider(*c, ExpenseList{c->myIdProvider().value()})->value().value_or(QList<Expense>()))
        if (x.id == sanding) e = x;
    list->open(e);
    ASSERT_TRUE(pickRow("Correct it"));
    Sheet *fix = sheet();
    ASSERT_TRUE(fix);
    EXPECT_TRUE(shows(fix, "After saving it is sent to the CEO again."));
    ZdField *amount = nullptr;
    // The sheet's fields are told apart by their content. "1875" also proves that the field holds
    // no currency sign, comma or trailing ".00", which would get in the way of editing.
    for (ZdField *f : fix->findChildren<ZdField *>())
        if (f->text() == "1875") amount = f;
    ASSERT_TRUE(amount) << "the amount starts as a plain number";
    type(amount, "1850");
    button(fix, "Save")->click();
    ASSERT_TRUE(waitUntil([&] { return statusOf(sanding) == "submitted"; }));
    // Typed as "1850" and stored with two decimals, so the comparison is with the stored text and
    // not with a number.
    EXPECT_EQ(server->scalar("SELECT amount FROM expenses WHERE id = ?", {sanding}).toString(), "1850.00");
    EXPECT_TRUE(waitUntil([&] { return showsStart(list->phoneList(), fmt::day(today().addDays(-3)) + " · Sharma"); }));

    // A waiting claim's correction has no such note.
    Expense waiting;
    auto mine = expensesProvider(*c, ExpenseList{c->myIdProvider().value()});
    ASSERT_TRUE(waitUntil([&] {
        for (const Expense &x : mine->value().value_or(QList<Expense>()))
            if (x.id == sanding) waiting = x;
        return waiting.status == "submitted";
    }));
    list->open(waiting);
    ASSERT_TRUE(pickRow("Correct it"));
    fix = sheet();
    ASSERT_TRUE(fix);
    EXPECT_FALSE(shows(fix, "After saving it is sent to the CEO again."));
    fix->dismiss();
}

TEST_F(ExpenseScreens, WideFiltersAsOneTable) {
    // Asha's claims in two months, so that "Mine" has a month filter too.
    server->run("UPDATE expenses SET spent_on = ? WHERE description = 'Printouts of the concept'",
                {today().addMonths(-1).toString(Qt::ISODate)});
    // At this width the screen shows the table without the split view that it has at 1280.
    open(kOwner, {1000, 800});
    auto *list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->table() != nullptr; }));
    const QString ravi = server->userId(kRavi), asha = server->userId(kAsha);
    auto count = [&](const QString &sql, const QVariantList &v = {}) { return server->scalar(sql, v).toInt(); };
    struct Case {
        const char *what;
        QString whose;
        std::optional<QString> person, month;
        int rows; // -1: the "nothing for this person and month" note
        QString personValue; // empty: no person filter shown
        bool monthShown;
    };
    const int all = count("SELECT COUNT(*) FROM expenses");
    const int ravis = count("SELECT COUNT(*) FROM expenses WHERE user_id = ?", {ravi});
    const int ashas = count("SELECT COUNT(*) FROM expenses WHERE user_id = ?", {asha});
    const int ownerMine = count("SELECT COUNT(*) FROM expenses WHERE user_id = ?", {server->userId(kOwner)});
    // No month has more than 31 days, so 40 days back is never in the current month. From 10 March
    // 2026 it is 29 January: the filter's text is then "January 2026" and the query's "2026-01".
    const QString farMonth = QLocale(QLocale::English).standaloneMonthName(today().addDays(-40).month()) + " " +
                             QString::number(today().addDays(-40).year());
    const int ravisFar = count("SELECT COUNT(*) FROM expenses WHERE user_id = ? AND substr(spent_on, 1, 7) = ?",
                               {ravi, today().addDays(-40).toString("yyyy-MM")});
    // A person or month left empty means no such filter. When Ravi has no claim in the far month,
    // the count becomes -1 and the case expects the note in place of rows.
    const Case cases[] = {
        {"everyone", "all", {}, {}, all, "Everyone", true},
        {"Ravi", "all", ravi, {}, ravis, "Ravi", true},
        {"Asha", "all", asha, {}, ashas, "Asha", true},
        {"Ravi in the far month", "all", ravi, farMonth, ravisFar > 0 ? ravisFar : -1, "Ravi", true},
        // Ravi picked under "Everyone", then "Mine": hidden, so not in force.
        {"mine with Ravi picked", "mine", ravi, {}, ownerMine, "", false},
        {"mine, a month no longer listed", "mine", {}, QString("May 2020"), ownerMine, "", false},
    };
    for (const Case &k : cases) {
        // All three choices are set for each case, as the same screen serves them all and would
        // otherwise carry over the filters of the case before.
        list->setWhose(k.whose);
        list->setPerson(k.person);
        list->setMonth(k.month);
        ASSERT_TRUE(waitUntil([&] { return list->whose() == k.whose && list->wideTable(); })) << k.what;
        settle();
        EXPECT_TRUE(waitUntil([&] {
            if (k.rows < 0) return shows(list->wideTable(), "Nothing for this person and month.");
            // The table can be missing while the lists are fetched again; false lets the wait go
            // on.
            ZdTable *t = list->table();
            if (!t) return false;
            int n = 0;
            // The month headings are rows of the table too. Only rows with an empty group text
            // count, so three claims under two headings give 3 and not 5.
            for (int i = 0; i < t->rowCount(); ++i) n += t->groupText(i).isEmpty();
            return n == k.rows;
        })) << k.what;
        if (k.personValue.isEmpty()) {
            EXPECT_FALSE(list->personFilter()) << k.what;
        } else {
            ASSERT_TRUE(list->personFilter()) << k.what;
            EXPECT_EQ(list->personFilter()->valueText()->text(), k.personValue) << k.what;
        }
        EXPECT_EQ(list->monthFilter() != nullptr, k.monthShown) << k.what;
    }
    // The person filter through its sheet.
    list->setWhose("all");
    list->setPerson(std::nullopt);
    list->setMonth(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return list->personFilter() != nullptr; }));
    list->personFilter()->click();
    ASSERT_TRUE(pickRow("Ravi"));
    // The sheet lists names, but the screen keeps the user's id, which is what the claims are
    // filtered by.
    EXPECT_EQ(list->person(), ravi);
    picture("list-wide-owner-narrower-light");
}

// After paying, every expense still waiting is ticked again and the same
// button now pays those: a second press right after the first (a double
// press) pays nothing more.
TEST_F(ExpenseScreens, ASecondPressAfterPayingPaysNothingMore) {
    open(kOwner, {1280, 800});
    auto *list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->splitView() && list->payButton() && list->ticks().seeded(); }));
    const QString org = c->orgIdProvider().value();
    const QString path = "/orgs/" + org + "/expenses/pay/";
    const QStringList waiting =
        server->scalar("SELECT group_concat(id) FROM expenses WHERE status = 'submitted'").toString().split(',');
    // One claim is paid and at least one more has to be left, or a wrong second payment would have
    // nothing to take.
    ASSERT_GE(waiting.size(), 2);
    for (const QString &id : waiting.mid(1))
        if (list->ticks().isTicked(id)) list->toggleTick(id);
    settle();
    server->clearLog();
    list->payButton()->click();
    // The grace is stretched to an hour so that the second press falls within it however slowly
    // the test runs.
    press_grace::setGrace(list->window(), std::chrono::hours(1));
    ASSERT_TRUE(waitUntil([&] { return statusOf(waiting.first()) == "paid" && !list->payButton()->busy(); }));
    // The next claim must be ticked before the second press. Otherwise the button would have
    // nothing to pay and the press would prove nothing about the grace.
    ASSERT_TRUE(waitUntil([&] { return list->ticks().isTicked(waiting.at(1)); }));
    list->payButton()->click();
    // A press that is taken makes the button busy at once, so this shows that no request was
    // started; the count below confirms it.
    EXPECT_FALSE(list->payButton()->busy());
    settle();
    EXPECT_EQ(server->count("POST", path), 1);
    for (const QString &id : waiting.mid(1)) EXPECT_EQ(statusOf(id), "submitted");

    // Once the grace is over the button pays again.
    press_grace::setGrace(list->window(), std::chrono::milliseconds(0));
    // By now the remaining claims are ticked again, so the same press that was ignored above pays
    // them.
    list->payButton()->click();
    ASSERT_TRUE(waitUntil([&] { return statusOf(waiting.at(1)) == "paid"; }));
}

// The payment goes through but its answer is lost; the live change takes the
// claim out of the waiting ones. The pane says it is paid and ticks nothing the
// owner did not tick, so a second press at the same place pays nothing else.
TEST_F(ExpenseScreens, APressAgainAfterALostAnswerPaysNothingElse) {
    open(kOwner, {1400, 900});
    auto *list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitUntil([&] { return list->splitView() && list->payButton() && list->ticks().seeded(); }));
    const QStringList waiting =
        server->scalar("SELECT group_concat(id) FROM expenses WHERE status = 'submitted'").toString().split(',');
    ASSERT_GE(waiting.size(), 2);
    for (const QString &id : waiting.mid(1))
        if (list->ticks().isTicked(id)) list->toggleTick(id);
    settle();
    // The statuses before the press. Comparing them with those afterwards covers all expenses, not
    // just the ones this test unticked.
    const auto before = testing_support::statusesIn(*server, "expenses");
    // The helper presses, loses the answer and presses again. In between it waits for the given
    // condition: a label of "Mark 0 as paid" means that the paid claim has left the pane.
    const auto press = testing_support::pressLosingTheAnswerThenAgain(
        *server, list->payButton(), "POST", "/orgs/" + c->orgIdProvider().value() + "/expenses/pay/",
        [&] { return list->payButton()->label().startsWith("Mark 0 as paid"); });
    EXPECT_TRUE(press.meanwhile) << "the live change reached the pane";
    EXPECT_EQ(press.told, "Marked as paid");
    // Exactly the one ticked claim changed, so neither press paid another.
    EXPECT_EQ(testing_support::changedBetween(before, testing_support::statusesIn(*server, "expenses")),
              QStringList{waiting.first()});
    // After a payment whose answer arrives, the rest are ticked again. Here they must stay as the
    // owner left them, or the second press would pay them.
    for (const QString &id : waiting.mid(1)) EXPECT_FALSE(list->ticks().isTicked(id)) << qPrintable(id);
}

TEST_F(ExpenseScreens, OnePaymentPerPressAndARefusalKeepsTheChoices) {
    open(kOwner, {390, 844}, "/expenses/pay");
    auto *pay = find<ExpensesPayScreen>();
    ASSERT_TRUE(pay);
    ASSERT_TRUE(waitUntil([&] { return pay->payButton() && !pay->waiting().isEmpty(); }));
    // A copy taken now, because the screen's own list is empty after the payment and the ids are
    // still needed for comparison.
    const QList<Expense> waiting = pay->waiting();
    EXPECT_TRUE(shows(pay, expenses::waitingLine(waiting)));
    picture("pay-phone-ticked-light");
    const QString org = c->orgIdProvider().value();
    const QString path = "/orgs/" + org + "/expenses/pay/";
    QStringList expected;
    for (const Expense &e : waiting) expected << e.id;

    // A refusal: ticks and way stay.
    pay->setPaidHow("Bank transfer");
    // The next request is answered with this refusal and nothing is paid. The message is the
    // server's, and the snack bar has to show it word for word.
    server->failNext("POST", path, 409,
                     R"({"error":{"code":"conflict","message":"Some of these expenses are no longer waiting."}})");
    pay->payButton()->click();
    EXPECT_EQ(snack(), "Some of these expenses are no longer waiting.");
    // A press on a busy button is ignored, so the payment below can only start once this one has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !pay->payButton()->busy(); }));
    EXPECT_EQ(pay->paidHow(), "Bank transfer");
    EXPECT_EQ(pay->ticks().tickedOf(pay->waiting()).size(), waiting.size());

    // Pressed twice while slow, with a tick changed meanwhile: one request with the ids of the press.
    server->clearLog();
    // The delay of 400 ms keeps the first request open while the second press and the changed tick
    // happen.
    server->delayNext("POST", path, 400);
    pay->payButton()->click();
    pay->payButton()->click();
    // Takes the tick off a claim that is already being paid. It must still be among the ids sent,
    // since these are fixed at the press.
    pay->toggle(waiting.first().id);
    ASSERT_TRUE(waitUntil([&] { return server->count("POST", path) == 1 && statusOf(waiting.first().id) == "paid"; }));
    // The list read again after the payment: a second payment would have gone before it.
    EXPECT_TRUE(waitUntil([&] { return shows(pay, "Nothing to pay. Every expense is settled."); }));
    EXPECT_EQ(server->count("POST", path), 1);
    QStringList ids;
    for (const QJsonValue &v : server->lastBody("POST", path).value("ids").toArray()) ids << v.toString();
    EXPECT_EQ(ids, expected) << "in the list's order, as ticked at the press";
    EXPECT_FALSE(pay->payButton()) << "no foot bar over an empty list";
    picture("pay-phone-empty-light");
}

TEST_F(ExpenseScreens, TheAddFormShowsWhatTheServerRefuses) {
    open(kAsha, {390, 844}, "/expenses/add");
    auto *form = find<AddExpenseScreen>();
    ASSERT_TRUE(form);
    const QString path = "/orgs/" + c->orgIdProvider().value() + "/expenses/";
    // Nothing is checked here: an empty form goes and comes back with the server's words.
    form->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->error().has_value(); }));
    EXPECT_TRUE(form->amountField()->error());
    EXPECT_TRUE(form->descriptionField()->error());
    // The "x" would come back if the body had no amount at all, so an empty text proves that the
    // key was sent with an empty value.
    EXPECT_EQ(server->lastBody("POST", path).value("amount").toString("x"), "") << "sent also when empty";
    // A snack bar would come with the field errors, in the same turns.
    settle();
    EXPECT_EQ(SnackBar::current(w->window.get()), nullptr) << "shown under the fields, no snack bar";

    // A project that is no longer open: its message has no field, so it comes as a snack bar.
    const QString closed = server->scalar("SELECT id FROM projects WHERE status = 'closed'").toString();
    // Set directly, as the form's own choice offers just the active projects. The form shows it as
    // no project but still sends the id, which the check on the body relies on.
    form->setProjectId(closed);
    EXPECT_EQ(form->projectText(), "Not for a project") << "an id that is not among the active projects";
    type(form->amountField(), "120");
    type(form->descriptionField(), "Bus");
    form->sendButton()->click();
    EXPECT_EQ(snack(), QString::fromUtf8("Choose one of the company’s open projects."));
    EXPECT_EQ(server->lastBody("POST", path).value("project_id").toString(), closed);
    // The errors from the empty send must be gone, now that the server complains about something
    // else.
    EXPECT_FALSE(form->amountField()->error());
    // A future day (as the correction form could send): under the day and as a snack bar.
    form->setProjectId(std::nullopt);
    // Two days ahead lies in the future whichever zone the clocks are in; one day ahead might
    // already be today somewhere.
    form->setDay(now().addDays(2));
    form->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->dayError() && form->dayError()->isVisibleTo(form); }));
    EXPECT_EQ(form->dayError()->text(), "The day cannot be after today.");
    EXPECT_EQ(form->amountField()->text(), "120") << "a failed send keeps what was typed";
    picture("add-phone-errors-light");

    // The calendar ends today; a picked day replaces the chosen one.
    form->pickTheDay();
    Sheet *days = sheet();
    ASSERT_TRUE(days);
    auto *cal = days->findChild<QCalendarWidget *>();
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->maximumDate(), c->today());
    days->finish(today().addDays(-1));
    // Only the date is compared, because day() carries a time as well.
    ASSERT_TRUE(waitUntil([&] { return form->day().date() == today().addDays(-1); }));

    // A second file replaces the first; "Remove" leaves none, and the send goes as JSON again.
    QTemporaryDir files;
    for (const char *name : {"first.pdf", "second.pdf"}) {
        QFile f(files.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
        f.close();
        picker->answer = files.filePath(name);
        // Each choice is awaited before the next begins, so the second file really meets a form
        // that already has a receipt.
        await(form->chooseAFile());
    }
    settle();
    ASSERT_TRUE(form->receipt());
    EXPECT_EQ(form->receipt()->name, "second.pdf");
    EXPECT_TRUE(shows(form, "second.pdf"));
    EXPECT_FALSE(shows(form, "first.pdf"));
    // Searched by its accessible name and kept within this form, as other parts of the window may
    // have a tappable of the same name.
    auto *remove =
        find<ZdTappable>([&](ZdTappable *t) { return form->isAncestorOf(t) && t->accessibleName() == "Remove"; });
    ASSERT_TRUE(remove);
    remove->click();
    settle();
    EXPECT_FALSE(form->receipt());
    EXPECT_FALSE(form->receiptCard());
    server->clearLog();
    form->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return server->count("POST", path) == 1; }));
    // The day picked in the calendar is the one sent, so removing the receipt changed nothing else
    // in the form.
    EXPECT_EQ(server->lastBody("POST", path).value("spent_on").toString(), today().addDays(-1).toString(Qt::ISODate));
    EXPECT_FALSE(server->lastRaw("POST", path).contains("multipart/form-data"));
}

TEST_F(ExpenseScreens, ALostAnswerIsSentAgainAsTheSameExpense) {
    open(kAsha, {390, 844}, "/expenses/add");
    auto *form = find<AddExpenseScreen>();
    ASSERT_TRUE(form);
    const QString path = "/orgs/" + c->orgIdProvider().value() + "/expenses/";
    const QString lost = "Cannot reach the server. Check the connection and try again.";
    server->clearLog();
    // Paise are the smallest amount: a third decimal is refused before anything goes.
    // A day that is past in every zone, so the stand-in takes it whatever its clock says.
    form->setDay(now().addDays(-2));
    type(form->amountField(), "100.999");
    type(form->descriptionField(), "Parking at the site");
    form->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return form->amountField()->error().has_value(); }));
    EXPECT_EQ(*form->amountField()->error(), "An amount has at most two decimals (paise), like 1250.50.");
    settle();
    EXPECT_EQ(server->count("POST", path), 0);
    EXPECT_EQ(SnackBar::current(w->window.get()), nullptr) << "shown under the field only";

    // The server takes the claim but its answer is lost; the second press is the same claim.
    type(form->amountField(), "100.99");
    // The request is carried out and only its answer is cut off, unlike failNext(), where the
    // claim is never taken.
    server->dropAfterNext("POST", path);
    form->sendButton()->click();
    EXPECT_TRUE(waitUntil([&] { return testing_support::snackText(w->window.get()) == lost; }));
    // Without this wait the second press could meet a button that is still busy and send nothing.
    ASSERT_TRUE(waitUntil([&] { return !form->sendButton()->busy(); }));
    // The form closes after the successful send and may be deleted, so it is watched through a
    // QPointer. A null or a hidden form both count as closed.
    QPointer<AddExpenseScreen> first(form);
    form->sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return server->count("POST", path) == 2 && (!first || !first->isVisible()); }));
    const QList<QByteArray> keys = server->headers("POST", path, "Idempotency-Key");
    ASSERT_EQ(keys.size(), 2);
    // Two empty keys would be equal as well, so the first is checked on its own before the two are
    // compared. The equal key is what lets the server know the retry as the same claim.
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[1], keys[0]);

    // A new form is a new claim; with a receipt its retry is the same upload again.
    QTemporaryDir files;
    const QString receipt = files.filePath("parking.png");
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.save(receipt);
    }
    w->router->push("/expenses/add");
    // The first form may still exist while it closes, so the search leaves it out; typing into it
    // would not test a new claim.
    form = find<AddExpenseScreen>([&](AddExpenseScreen *f) { return f != first; });
    ASSERT_TRUE(form);
    form->setDay(now().addDays(-2));
    type(form->amountField(), "40");
    type(form->descriptionField(), "Parking again");
    picker->answer = receipt;
    await(form->chooseAFile());
    server->dropAfterNext("POST", path);
    form->sendButton()->click();
    EXPECT_TRUE(waitUntil([&] { return testing_support::snackText(w->window.get()) == lost; }));
    ASSERT_TRUE(waitUntil([&] { return !form->sendButton()->busy(); }));
    QPointer<AddExpenseScreen> second(form);
    form->sendButton()->click();
    // The log was not cleared, so the first form's two sends count too. The new form's are the
    // third and fourth, with keys at index 2 and 3.
    ASSERT_TRUE(waitUntil([&] { return server->count("POST", path) == 4 && (!second || !second->isVisible()); }));
    const QList<QByteArray> all = server->headers("POST", path, "Idempotency-Key");
    ASSERT_EQ(all.size(), 4);
    EXPECT_TRUE(server->lastRaw("POST", path).contains("multipart/form-data"));
    EXPECT_FALSE(all[2].isEmpty());
    EXPECT_NE(all[2], keys[0]) << "a new form, a new key";
    EXPECT_EQ(all[3], all[2]);
}

// The computer runs on UTC, the demo company in India (5:30 ahead): at 19:00 UTC
// it is already the next day there, and that is the day the form proposes.
TEST_F(ExpenseScreens, TheFormsDayIsTheCompanysToday) {
    // Lives until the end of the test, so the form and the calendar below are both built under
    // this zone.
    const testing_support::LocalZone utc("UTC");
    // 19:00 plus 5:30 is 00:30 on 10 March. A form that took the day from UTC or from the computer
    // would propose 9 March.
    const QDateTime moment(QDate(2026, 3, 9), QTime(19, 0), Qt::UTC);
    // `me` stays empty from here on, so the fixture's today() would ask another client than this
    // one. The dates below are therefore written out.
    closeClient();
    picker = std::make_shared<FakePicker>();
    // A client of this test's own, on its fixed clock; the fixture's pointers only borrow it.
    auto client = testing_support::signedInClient(server->baseUrl(), kAsha, kPassword,
                                                  {.filePicker = picker, .clock = [moment] { return moment; }});
    c = client.get();
    auto window =
        std::make_unique<testing_support::RoutedWindow>(*c, registerExpenseScreens, QSize(390, 844), "/expenses/add");
    w = window.get();
    // Locals are destroyed in reverse order, so this clears w and c before the window and the
    // client they point to are gone. Being a destructor, it also runs when an assert leaves the
    // test early.
    struct Unborrow {
        std::function<void()> done;
        ~Unborrow() { done(); }
    } unborrow{[this] { closeClient(); }};
    auto *form = find<AddExpenseScreen>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->day().date(), QDate(2026, 3, 10));
    // The calendar ends on the company's today too.
    form->pickTheDay();
    Sheet *days = sheet();
    ASSERT_TRUE(days);
    auto *cal = days->findChild<QCalendarWidget *>();
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->maximumDate(), QDate(2026, 3, 10));
    days->dismiss();
}

// Walks through the screens once in light and once in dark. The asserts are there to make sure
// that a screen has its data before it is drawn.
TEST_F(ExpenseScreens, Pictures) {
    for (const bool dark : {false, true}) {
        const QString tone = dark ? "dark" : "light";
        open(kOwner, {1280, 800}, "/expenses/add");
        // The theme is applied with the new window already open, and setDark() settles so that the
        // widgets have taken it on before the picture.
        setDark(dark);
        auto *form = find<AddExpenseScreen>();
        ASSERT_TRUE(form);
        picture("add-dialog-" + tone);

        open(kOwner, {390, 844});
        setDark(dark);
        auto *list = find<ExpensesScreen>();
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return shows(list->phoneList(), "Sanding discs"); }));
        picture("list-phone-everyone-" + tone);
        list->setWhose("mine");
        ASSERT_TRUE(waitUntil([&] { return shows(list->phoneList(), "Samples from the trade fair"); }));
        picture("list-phone-mine-" + tone);

        open(kAsha, {1280, 800});
        setDark(dark);
        list = find<ExpensesScreen>();
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return list->table() != nullptr; }));
        picture("list-wide-member-" + tone);

        open(kOwner, {1280, 800});
        setDark(dark);
        list = find<ExpensesScreen>();
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] { return list->table() && list->ticks().seeded(); }));
        list->setMonth(list->applied().month);
        settle();
        picture("list-wide-owner-full-" + tone);
        // The same screen goes from 1280 to 1000 wide. The wait is for the split view to go while
        // the pane stays, now further down the page.
        resize({1000, 800});
        ASSERT_TRUE(waitUntil([&] { return list->payPane() && !list->splitView(); }));
        picture("list-wide-owner-narrower-" + tone);
        // The pane's card at the end of the page.
        for (QWidget *up = list->payPane()->parentWidget(); up; up = up->parentWidget())
            if (auto *page = qobject_cast<WidePage *>(up)) {
                // The nearest page around the pane is the one that scrolls. At its maximum the
                // pane at the end comes into view for the next picture.
                page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                break;
            }
        picture("list-wide-owner-narrower-pane-" + tone);

        open(kOwner, {390, 844}, "/expenses/pay");
        setDark(dark);
        auto *pay = find<ExpensesPayScreen>();
        ASSERT_TRUE(pay);
        ASSERT_TRUE(waitUntil([&] { return pay->payButton() != nullptr; }));
        picture("pay-phone-ticked-" + tone);
        // All claims start out ticked, so one toggle each leaves none.
        for (const Expense &e : pay->waiting()) pay->toggle(e.id);
        settle();
        picture("pay-phone-none-" + tone);

        open(kOwner, {1280, 800}, "/expenses/pay");
        setDark(dark);
        pay = find<ExpensesPayScreen>();
        ASSERT_TRUE(pay);
        ASSERT_TRUE(waitUntil([&] { return pay->payButton() != nullptr; }));
        picture("pay-slide-ticked-" + tone);
    }
    // The theme is not tied to a window, so light is put back for whatever runs next in this
    // process.
    setDark(false);
}

// Money that does not read is no "nothing to pay": the owner's pane and the
// phone's pay-back screen show the error and "Try again", and offer no payment.
TEST_F(ExpenseScreens, UnreadableMoneyShowsTheErrorState) {
    const QString sanding = idOf("Sanding discs");
    // One is no number, one is beyond a double's range of about 1.8e308, and one has digits only
    // but is far above the largest 64-bit integer, about 9.2e18.
    for (const char *amount : {"abc", "1e400", "99999999999999999999999"}) {
        // Written straight into the table, as the normal way in would go through the checks on a
        // sent amount.
        server->run("UPDATE expenses SET amount = ? WHERE id = ?", {QString::fromLatin1(amount), sanding});
        open(kOwner, {1280, 800});
        auto *list = find<ExpensesScreen>();
        ASSERT_TRUE(list);
        ASSERT_TRUE(waitUntil([&] {
            return list->payPane() && shows(list->payPane(), "Something went wrong on this screen.");
        })) << amount;
        EXPECT_TRUE(testing_support::buttonIn(list->payPane(), "Try again")) << amount;
        EXPECT_FALSE(shows(list->payPane(), "Nothing to pay. Every expense is settled.")) << amount;
        // The wide pane keeps its button and hides it, so visibility is what counts. On the phone,
        // below, the whole foot bar is absent.
        EXPECT_FALSE(list->payButton()->isVisibleTo(list)) << amount;

        open(kOwner, {390, 844}, "/expenses/pay");
        auto *pay = find<ExpensesPayScreen>();
        ASSERT_TRUE(pay);
        ASSERT_TRUE(waitUntil([&] { return shows(pay, "Something went wrong on this screen."); })) << amount;
        EXPECT_FALSE(shows(pay, "Nothing to pay. Every expense is settled.")) << amount;
        EXPECT_EQ(pay->findChild<FootBar *>(), nullptr) << amount;
    }
    // Read again once the money reads: the pane offers the payment.
    server->run("UPDATE expenses SET amount = '250.00' WHERE id = ?", {sanding});
    open(kOwner, {1280, 800});
    auto *list = find<ExpensesScreen>();
    ASSERT_TRUE(list);
    // The button can exist while hidden, as in the error state above, so the wait asks for both.
    ASSERT_TRUE(waitUntil([&] { return list->payButton() && list->payButton()->isVisibleTo(list); }));
    EXPECT_FALSE(shows(list->payPane(), "Something went wrong on this screen."));
}

} // namespace
} // namespace expenses_test
