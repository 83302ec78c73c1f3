// The quotation screen lists the quotation's tasks under the company chosen
// now: choosing another company moves the list with it.
#include "demo_company.h"

#include "core/session.h"
#include "screens/quotations/quotation_screen.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Signs in the owner, adds a second company to the server, opens a quotation of the first company
// and then switches the session to the second. What the screen draws is not inspected: the outcome
// is judged by the GET queries the server logged.
class QuotationCompany : public DemoCompanyTest<> {};

TEST_F(QuotationCompany, TheTasksListFollowsTheChosenCompany) {
    DemoPerson &owner = as("owner");
    const QString first = owner.c->orgIdProvider().value();
    const QString other = server->addCompany(QStringLiteral("Second works"), owner.id);
    ASSERT_NE(first, other);
    const QString quotation =
        server->scalar("SELECT id FROM quotations WHERE org_id = ? ORDER BY number LIMIT 1", {first}).toString();
    ASSERT_FALSE(quotation.isEmpty());

    owner.window = showInForm(new QuotationScreen(*owner.c, quotation), Form::phone, &owner.nav).window;
    const QString firstTasks = "/orgs/" + first + "/tasks/";
    ASSERT_TRUE(waitUntil([&] { return !server->queries("GET", firstTasks).isEmpty(); }));
    EXPECT_TRUE(server->queries("GET", firstTasks).first().startsWith("quotation=" + quotation));

    // Emptied before the switch, so a query logged under the first company from here on can only
    // come from a list that did not move.
    server->clearLog();
    owner.c->sessionController().chooseOrg(other);
    const QString otherTasks = "/orgs/" + other + "/tasks/";
    ASSERT_TRUE(waitUntil([&] { return !server->queries("GET", otherTasks).isEmpty(); }))
        << "the list still asks " << server->queries("GET", firstTasks).size() << " times under the first company";
    // The company in the path changes while the quotation asked for stays the same.
    EXPECT_TRUE(server->queries("GET", otherTasks).first().startsWith("quotation=" + quotation));
    EXPECT_TRUE(server->queries("GET", firstTasks).isEmpty());
}

} // namespace
