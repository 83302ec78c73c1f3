// The members on a wide page (the jobs table and the code card's column) and a
// removal through the screen, which passes the member's work on.
#include "people_fixture.h"

#include "data/readers.h"
#include "screens/people/people_screen.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/chip.h"
#include "ui/kit/loaded.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/lists/table.h"
#include "ui/prompts/sheet.h"
#include "print_qstring.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using testing_support::waitUntil;

namespace {

class PeopleMembers : public PeopleFixture {
protected:
    // Returns once the member list shows data. The requests, the code card and the projects' jobs
    // may come later, so tests that need them wait for them separately. A wait that runs out is
    // recorded as a failure, but the screen is still returned.
    PeopleScreen *open(Member &m, QSize size, bool dark = false) {
        auto *screen = new PeopleScreen(*m.c);
        m.show(screen, size, dark);
        EXPECT_TRUE(waitUntil([&] { return screen->membersLoaded()->showing() == Loaded::Showing::data; }));
        settle();
        return screen;
    }
    static void resize(Member &m, QSize size) {
        m.window->resize(size);
        settle();
    }
    // The table row of a member, by full name.
    static QWidget *rowOf(PeopleScreen *s, const QString &name) {
        // Null has two meanings here: the page has no table at this width, or no row holds the
        // name. The name must equal a whole text of the row, so "Ravi" alone would not find "Ravi
        // Kulkarni". Look the row up again after a reload, since a rebuilt table has new row
        // widgets.
        ZdTable *t = s->membersTable();
        if (!t) return nullptr;
        for (int i = 0; i < t->rowCount(); ++i)
            if (texts(t->rowWidget(i)).contains(name)) return t->rowWidget(i);
        return nullptr;
    }
    // A null row answers false, just like a row without the chip. A test that expects false should
    // therefore know from elsewhere that the row exists.
    static bool ownerChip(QWidget *row) {
        auto *chip = row ? row->findChild<ZdChip *>() : nullptr;
        return chip && chip->label() == "Owner";
    }
    // Waits for some sheet to be open and returns the last in the list, or null if none came. It
    // does not wait for a particular sheet: when one sheet leads to another, callers poll for a
    // button of the second.
    Sheet *topSheet(Member &m) {
        waitUntil([&] { return !Sheet::open(m.window.get()).isEmpty(); });
        settle();
        const auto open = Sheet::open(m.window.get());
        return open.isEmpty() ? nullptr : open.last();
    }
    QString projectsPath(Member &m) { return "/orgs/" + m.c->orgIdProvider().value() + "/projects/"; }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return server->db().scalar(sql, values); }
    // Looks the project up by name, so names must be unique in the demo data. A project that is
    // not found gives an empty string.
    QString managerOf(const QString &project) {
        return scalar("SELECT manager_id FROM projects WHERE name = ?", {project}).toString();
    }
};

TEST_F(PeopleMembers, TheWidePageShowsJobsAndTheCodeBeside) {
    Member &owner = as("owner");
    // On a phone the running projects are not read at all.
    PeopleScreen *phone = open(owner, {390, 844});
    EXPECT_EQ(phone->membersTable(), nullptr);
    EXPECT_EQ(server->faults().count("GET", projectsPath(owner)), 0);

    // The same screen is resized, not opened again, so the table has to come from the screen's own
    // answer to the new width. The variable keeps the name phone although the page is now wide.
    resize(owner, {1280, 800});
    ASSERT_TRUE(waitUntil([&] { return phone->membersTable() != nullptr; }));
    EXPECT_GE(server->faults().count("GET", projectsPath(owner)), 1);
    // Ravi also manages the kitchen on hold, which does not count.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *ravi = rowOf(phone, "Ravi Kulkarni");
        return ravi && texts(ravi).contains("Manager of Lotus cafe fit-out · checker of 1 project");
    }));
    // The table is made again when the projects come in: taken only now.
    ZdTable *table = phone->membersTable();
    QStringList heads;
    for (ZdText *l : table->headerLabels()) heads << l->text();
    // Comparing the whole list fixes the number and order of the columns too. The third column has
    // an empty heading.
    EXPECT_EQ(heads, (QStringList{"Person", "Jobs in projects", ""}));
    EXPECT_TRUE(ownerChip(rowOf(phone, "Nandini Rao")));
    EXPECT_FALSE(ownerChip(rowOf(phone, "Ravi Kulkarni")));
    // The owner stands in the first row. Both sides are widget pointers, so this is the very same
    // row and not one with equal text.
    EXPECT_EQ(table->rowWidget(0), rowOf(phone, "Nandini Rao"));
    // The code card stands in its own column at the right of the table.
    auto *code = phone->findChild<SelectableText *>("companyCode");
    ASSERT_TRUE(code && code->isVisibleTo(owner.window.get()));
    // The code and the table have different parents, so their own x values cannot be compared.
    // Both are mapped to the window first: the code's left edge, and the table's right edge as the
    // point at x = width().
    const int codeLeft = code->mapTo(owner.window.get(), QPoint()).x();
    const int tableRight = table->mapTo(owner.window.get(), QPoint(table->width(), 0)).x();
    EXPECT_GT(codeLeft, tableRight);
    save(owner, "people-owner-table-light");

    // Back on a phone: the list, and the table gone.
    resize(owner, {390, 844});
    ASSERT_TRUE(waitUntil([&] { return phone->membersTable() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return shows(phone, "Ravi Kulkarni"); }));

    PeopleScreen *dark = open(owner, {1280, 800}, true);
    ASSERT_TRUE(waitUntil([&] { return rowOf(dark, "Ravi Kulkarni") != nullptr; }));
    save(owner, "people-owner-table-dark");
}

// A new member list redraws the table only: the request cards (whose buttons
// may be busy) and the code card (whose code may be selected) stay standing.
TEST_F(PeopleMembers, ANewMemberListLeavesTheRequestsAndTheCodeStanding) {
    Member &owner = as("owner");
    // Both layouts are checked, the list at 390 and the table at 1280, because each draws the
    // members in its own way.
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        PeopleScreen *s = open(owner, size);
        ASSERT_TRUE(
            waitUntil([&] { return shows(s, "Asking to join · 1") && s->findChild<SelectableText *>("companyCode"); }));
        // A QPointer turns null when its widget is destroyed. That is how the checks at the end
        // tell a card that stayed from one that was made again with the same words.
        QPointer<QWidget> approve(buttonIn(s, "Approve"));
        QPointer<SelectableText> code(s->findChild<SelectableText *>("companyCode"));
        ASSERT_TRUE(approve && code);
        // The passes share one database, so each needs a new name. With "Kulkarni-Rao" in both,
        // the second pass would find the name on screen before any reload, and the wait below
        // would prove nothing.
        const QString last = size.width() < 900 ? "Kulkarni-Rao" : "Kulkarni-Shah";
        const QString renamed = "Ravi " + last;
        // The name is changed directly in the database, behind the client's back; invalidating the
        // provider is what makes the new list arrive.
        server->db().run("UPDATE users SET last_name = ? WHERE id = ?", {last, userId("ravi")});
        membersProvider(*owner.c)->invalidate();
        ASSERT_TRUE(waitUntil([&] { return shows(s, renamed); }));
        // Widgets may be deleted a turn after they are replaced. Settling first keeps a card that
        // is on its way out from passing as one that stayed.
        settle();
        EXPECT_TRUE(approve) << "the request's card was made again";
        EXPECT_TRUE(code) << "the code card was made again";
    }
}

TEST_F(PeopleMembers, AnEmployeesTableTakesTheWholeWidthAndOffersOnlyTheEmail) {
    Member &kabir = as("kabir");
    PeopleScreen *s = open(kabir, {1280, 800});
    ASSERT_TRUE(waitUntil([&] { return rowOf(s, "Asha Menon") != nullptr; }));
    EXPECT_EQ(s->findChild<SelectableText *>("companyCode"), nullptr);
    // More than 900 of the 1280 shows that no column is kept free for the code card, which an
    // employee does not get.
    EXPECT_GT(s->membersTable()->width(), 900);
    save(kabir, "people-employee-table-light");
    QTest::mouseClick(rowOf(s, "Asha Menon"), Qt::LeftButton);
    Sheet *sheet = topSheet(kabir);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shows(sheet, "asha@demo.zandrel.test"));
    EXPECT_FALSE(shows(sheet, "Remove from the company"));
}

// Ravi leaves with projects, helper and checker places and tasks to his name. The test notes his
// tasks first, removes him through the sheets, waits for both server and screen, and then checks
// where each piece of work went.
TEST_F(PeopleMembers, RemovalPassesTheirProjectsAndOpenTasksOn) {
    const QString ravi = userId("ravi"), kabir = userId("kabir"), owner = userId("owner");
    const QString org = scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'").toString();
    // The kitchen has nobody to take it over but the owner, who checks it.
    server->db().run(
        "DELETE FROM project_helpers WHERE project_id = (SELECT id FROM projects WHERE name = 'Verma kitchen')");
    // The ids are collected before the removal, because afterwards the assignee no longer tells
    // which tasks were his.
    QStringList openTasks;
    for (const QSqlRecord &t : server->db().all(
             "SELECT id FROM tasks WHERE org_id = ? AND assignee_id = ? AND status NOT IN ('done', 'cancelled')",
             {org, ravi}))
        openTasks << t.value("id").toString();
    // Without an open task the loop near the end would run zero times and pass without checking
    // anything.
    ASSERT_FALSE(openTasks.isEmpty());
    // Compared at the end with the count of all tasks still his. With 4 finished and 3 open, say,
    // that count has to fall from 7 to 4: a higher number means an open task stayed, a lower one
    // that finished work was moved.
    const int finished =
        scalar("SELECT COUNT(*) FROM tasks WHERE org_id = ? AND assignee_id = ? AND status IN ('done', 'cancelled')",
               {org, ravi})
            .toInt();

    Member &me = as("owner");
    PeopleScreen *s = open(me, {1280, 800});
    ASSERT_TRUE(waitUntil([&] { return rowOf(s, "Ravi Kulkarni") != nullptr; }));
    QTest::mouseClick(rowOf(s, "Ravi Kulkarni"), Qt::LeftButton);
    Sheet *choices = topSheet(me);
    ASSERT_TRUE(choices);
    ZdRow *remove = nullptr;
    for (ZdRow *r : choices->findChildren<ZdRow *>())
        if (r->text() == "Remove from the company") remove = r;
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    // The sheet with the choices may still be on top just after the click, so the top sheet is
    // fetched again on each try until it has the confirming button.
    ASSERT_TRUE(waitUntil([&] { return buttonIn(topSheet(me), "Remove") != nullptr; }));
    QTest::mouseClick(buttonIn(topSheet(me), "Remove"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {org, ravi}).toInt() == 0;
    }));
    // The table has to exist as well: rowOf also gives null without a table, so a page between two
    // builds would otherwise count as Ravi being gone.
    ASSERT_TRUE(waitUntil([&] { return s->membersTable() && !rowOf(s, "Ravi Kulkarni"); }));

    // His projects: to the first helper, who leaves the helpers; else to the owner,
    // whose checker slot empties, since a manager does not check their own project.
    EXPECT_EQ(managerOf("Lotus cafe fit-out"), kabir);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_helpers h JOIN projects p ON p.id = h.project_id"
                     " WHERE p.name = 'Lotus cafe fit-out' AND h.user_id = ?",
                     {kabir})
                  .toInt(),
              0);
    EXPECT_EQ(managerOf("Verma kitchen"), owner);
    EXPECT_TRUE(scalar("SELECT checker_id FROM projects WHERE name = 'Verma kitchen'").isNull());
    // He checked the office: nobody does now. He helps nowhere.
    EXPECT_TRUE(scalar("SELECT checker_id FROM projects WHERE name = 'Orchid office, 3rd floor'").isNull());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_helpers h JOIN projects p ON p.id = h.project_id"
                     " WHERE p.org_id = ? AND h.user_id = ?",
                     {org, ravi})
                  .toInt(),
              0);

    // His open tasks: to the new manager of each one's project, in the task's history.
    for (const QString &id : openTasks) {
        const auto t = server->db().one("SELECT t.assignee_id, p.manager_id, p.kind FROM tasks t"
                                        " JOIN projects p ON p.id = t.project_id WHERE t.id = ?",
                                        {id});
        ASSERT_TRUE(t);
        // Tasks of a project of kind "general" go to the owner whatever its manager_id says; the
        // others follow the manager, who by now is the new one.
        const QString expected = t->value("kind").toString() == "general" ? owner : t->value("manager_id").toString();
        EXPECT_EQ(t->value("assignee_id").toString(), expected) << id.toStdString();
        // Exactly one event for each task: none would mean a silent change, two that the task was
        // passed on twice.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM task_events WHERE task_id = ? AND type = 'reassigned'", {id}).toInt(),
                  1);
    }
    // Finished work stays his.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tasks WHERE org_id = ? AND assignee_id = ?", {org, ravi}).toInt(), finished);
}

TEST_F(PeopleMembers, HandOverSendsTheMembershipAndTheOwnersPartsGo) {
    Member &me = as("owner");
    PeopleScreen *s = open(me, {1280, 800});
    // The requests and the code are seen first, so that their absence at the end is a result of
    // the hand-over and not of a page still loading.
    ASSERT_TRUE(waitUntil([&] { return rowOf(s, "Asha Menon") && shows(s, "Asking to join · 1"); }));
    ASSERT_TRUE(s->findChild<SelectableText *>("companyCode"));
    QTest::mouseClick(rowOf(s, "Asha Menon"), Qt::LeftButton);
    Sheet *choices = topSheet(me);
    ASSERT_TRUE(choices);
    ZdRow *handOver = nullptr;
    for (ZdRow *r : choices->findChildren<ZdRow *>())
        if (r->text() == "Make them the owner") handOver = r;
    ASSERT_TRUE(handOver);
    QTest::mouseClick(handOver, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return buttonIn(topSheet(me), "Hand over the company") != nullptr; }));
    EXPECT_TRUE(shows(topSheet(me), "Make Asha the CEO?"));
    QTest::mouseClick(buttonIn(topSheet(me), "Hand over the company"), Qt::LeftButton);

    const QString org = me.c->orgIdProvider().value();
    // The client's own idea of who owns the company has to change, not just the server's. Once it
    // has, the request has been sent and can be read from the log.
    ASSERT_TRUE(waitUntil([&] { return !me.c->isOwnerProvider().value(); }));
    const auto sent = server->faults().last("POST", "/orgs/" + org + "/transfer/");
    ASSERT_TRUE(sent);
    const QString ashas =
        scalar("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?", {org, userId("asha")}).toString();
    // The request names the membership, not the user. These are different ids, hence the lookup by
    // user just above.
    EXPECT_EQ(QJsonDocument::fromJson(sent->body).object().value("membership_id").toString(), ashas);
    EXPECT_EQ(scalar("SELECT role FROM memberships WHERE id = ?", {ashas}).toString(), "owner");
    // Once the session is back: no code card, no requests, and the table without a column for the card.
    EXPECT_TRUE(waitUntil([&] { return s->findChild<SelectableText *>("companyCode") == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return !texts(s).join("|").contains("Asking to join"); }));
    ASSERT_TRUE(waitUntil([&] { return s->membersTable() && s->membersTable()->width() > 900; }));
    // Both rows are checked together, since the chip has to move: Asha gains it and Nandini loses
    // it.
    EXPECT_TRUE(waitUntil([&] { return ownerChip(rowOf(s, "Asha Menon")) && !ownerChip(rowOf(s, "Nandini Rao")); }));
}

} // namespace
