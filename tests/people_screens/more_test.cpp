// The More menu: its rules as tables, then the real menu for the owner and a
// member against the demo stand-in, and its pictures.
#include "people_fixture.h"

#include "data/readers.h"
#include "screens/more/more_rules.h"
#include "screens/more/more_screen.h"
#include "test_support.h"
#include "ui/kit/text.h"

#include <QTest>
#include "ui/kit/row.h"
#include "ui/rows/status.h"

using testing_support::waitUntil;

namespace {

// Being the owner wins over any job title, so a Carpenter who owns the company still reads "CEO".
// A title of spaces alone counts as no title.
TEST(MoreRules, RoleLine) {
    Me withTitle;
    withTitle.jobTitle = "Carpenter";
    Me blank;
    blank.jobTitle = "  ";
    EXPECT_EQ(moreRole(true, withTitle), "CEO");
    EXPECT_EQ(moreRole(true, std::nullopt), "CEO");
    EXPECT_EQ(moreRole(false, withTitle), "Carpenter");
    EXPECT_EQ(moreRole(false, blank), "Employee");
    EXPECT_EQ(moreRole(false, std::nullopt), "Employee");
}

TEST(MoreRules, ExpensesTile) {
    ExpenseSummary none;
    // An amount with a count of zero: the count decides, so 1200.00 still reads "Nothing waiting".
    none.waiting = "1200.00";
    none.waitingCount = 0;
    ExpenseSummary some;
    some.waiting = "1200.00";
    some.waitingCount = 2;
    EXPECT_EQ(expensesTileSubtitle(std::nullopt), "Nothing waiting");
    EXPECT_EQ(expensesTileSubtitle(none), "Nothing waiting");
    EXPECT_TRUE(expensesTileSubtitle(some).endsWith(" waiting"));
    // "Nothing waiting" ends in " waiting" as well, so the check above would pass on it; this one
    // rules it out.
    EXPECT_NE(expensesTileSubtitle(some), "Nothing waiting");
}

TEST(MoreRules, CompanyItemsAndCounts) {
    const auto routesOf = [](const QList<MoreItem> &items) {
        QStringList r;
        for (const MoreItem &i : items) r << i.route;
        return r;
    };
    // Before the badges arrive the items are already there in their fixed order, each with a count
    // of 0. The checks further down read by index and lean on this order.
    const QList<MoreItem> before = companyItems(std::nullopt);
    EXPECT_EQ(routesOf(before),
              QStringList({"/quotations", "/expenses/pay", "/people", "/stats/people", "/money", "/standard-steps"}));
    for (const MoreItem &i : before) EXPECT_EQ(i.count, 0) << i.title.toStdString();
    Badges b;
    b.expensesToPay = 3;
    b.joinRequests = 1;
    // A count that belongs to no company item. It must not turn up on one, which the sum of the
    // other four counts shows.
    b.chat = 9;
    const QList<MoreItem> after = companyItems(b);
    EXPECT_EQ(after[1].count, 3);
    EXPECT_EQ(after[2].count, 1);
    EXPECT_EQ(after[0].count + after[3].count + after[4].count + after[5].count, 0);
    // The People item made on its own, outside the company list, carries no count.
    EXPECT_EQ(peopleItem().count, 0);
}

class MoreMenu : public PeopleFixture {
protected:
    // The screen belongs to the member's window, so the returned pointer is good only until the
    // next open() for that member or a reset of the window.
    MoreScreen *open(Member &m, QSize size = {390, 844}, bool dark = false) {
        auto *screen = new MoreScreen(*m.c, *m.theme);
        m.show(screen, size, dark);
        return screen;
    }
    // Takes the first text in each row as its title. Visibility is asked relative to the window,
    // so rows hidden inside the screen are left out.
    static QStringList titles(const QWidget *root) {
        QStringList out;
        for (ZdRow *r : root->findChildren<ZdRow *>())
            if (r->isVisibleTo(root->window())) out << r->findChild<ZdText *>()->text();
        return out;
    }
    // Counts the dots on show, not the numbers they stand for.
    static int dots(const QWidget *root) {
        int n = 0;
        for (CountDot *d : root->findChildren<CountDot *>())
            if (d->isVisibleTo(root->window())) ++n;
        return n;
    }
};

TEST_F(MoreMenu, OwnerHasTheCompanyWithCounts) {
    Member &owner = as("owner");
    MoreScreen *screen = open(owner);
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Nandini Rao"); }));
    EXPECT_TRUE(shows(screen, "CEO · profile"));
    EXPECT_TRUE(shows(screen, "Company"));
    // indexOf gives -1 for a missing title, which would come before everything, so contains() is
    // asked first. For the owner, People must not stand above Look.
    EXPECT_FALSE(titles(screen).contains("People") &&
                 titles(screen).indexOf("People") < titles(screen).indexOf("Look"));
    const QStringList t = titles(screen);
    EXPECT_LT(t.indexOf("Software update"), t.indexOf("Quotations"));
    // The demo holds join requests and expenses to pay: once the badges come, dots show.
    auto badges = badgesProvider(*owner.c);
    ASSERT_TRUE(waitUntil([&] { return badges->value().has_value(); }));
    const Badges b = *badges->value();
    // A row has one dot however high its count: 3 expenses to pay and 1 join request make 2 dots,
    // not 4.
    const int expected = (b.expensesToPay > 0 ? 1 : 0) + (b.joinRequests > 0 ? 1 : 0);
    // Waits again, because the badges having a value doesn't mean the rows have been redrawn yet.
    EXPECT_TRUE(waitUntil([&] { return dots(screen) == expected; }));
    save(owner, "more-owner-phone-light");
    // Drops the old screen before open() builds the next one; `screen` must not be used after
    // this. The member's client and theme stay.
    owner.window.reset();
    open(owner, {390, 844}, true);
    save(owner, "more-owner-phone-dark");
    open(owner, {1280, 800}, false);
    save(owner, "more-owner-wide-light");
}

TEST_F(MoreMenu, MemberSeesPeopleWithoutCountAndNoCompany) {
    Member &kabir = as("kabir");
    MoreScreen *screen = open(kabir);
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Kabir Shah"); }));
    EXPECT_TRUE(shows(screen, "Carpenter · profile"));
    EXPECT_FALSE(shows(screen, "Company"));
    EXPECT_FALSE(titles(screen).contains("Quotations"));
    EXPECT_EQ(dots(screen), 0);
    const QStringList t = titles(screen);
    // Without the company list, People moves up above Notifications.
    EXPECT_LT(t.indexOf("People"), t.indexOf("Notifications"));
    save(kabir, "more-member-phone-light");
    open(kabir, {1280, 800}, true);
    save(kabir, "more-member-wide-dark");
}

TEST_F(MoreMenu, RowsPushTheirRoutesAndLookSwitchesTheTheme) {
    Member &owner = as("owner");
    MoreScreen *screen = open(owner);
    ASSERT_TRUE(waitUntil([&] { return shows(screen, "Nandini Rao"); }));
    const auto tap = [&](const QString &title) {
        for (ZdRow *r : screen->findChildren<ZdRow *>())
            if (r->findChild<ZdText *>()->text() == title) {
                // Clicks near the left edge at mid height, not at the row's centre, which is the
                // default.
                QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(20, r->height() / 2));
                return;
            }
        ADD_FAILURE() << title.toStdString();
    };
    tap("Nandini Rao");
    tap("Standard steps");
    tap("Expenses to pay back");
    EXPECT_EQ(owner.nav.pushed, QStringList({"/profile", "/standard-steps", "/expenses/pay"}));
    // Only the first switcher is clicked. Leaving the loop at once also means no pointer from the
    // list is used after the click.
    for (Switcher *s : screen->findChildren<Switcher *>()) {
        QTest::mouseClick(s->segments().at(1), Qt::LeftButton);
        break;
    }
    settle();
    // Widgets given to deleteLater remain children until this event is delivered, so a replaced
    // switcher could still be found and spoil the count of one below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner.theme->mode(), ThemeMode::dark);
    ASSERT_EQ(screen->findChildren<Switcher *>().size(), 1);
    EXPECT_EQ(screen->findChildren<Switcher *>().first()->selectedIndex(), 1);
}

} // namespace
