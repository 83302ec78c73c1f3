// The wide frame's rules: areas of paths, the side bar's entries and counts,
// the top bar's search box width and bell text.
#include "screens/more/more_rules.h"
#include "ui/frames/side_bar.h"
#include "ui/frames/top_bar.h"

#include <gtest/gtest.h>

namespace {

// Returns a pointer into the list, or null when no entry has the label. The list must outlive the
// pointer, so the tests keep their groups in named variables.
const NavEntry *find(const QList<NavEntry> &list, const QString &label) {
    for (const NavEntry &e : list)
        if (e.label == label) return &e;
    return nullptr;
}

// The main group is searched first and wins if both groups have the label.
const NavEntry *find(const NavGroups &g, const QString &label) {
    if (const NavEntry *e = find(g.main, label)) return e;
    return find(g.company, label);
}

QStringList labels(const QList<NavEntry> &list) {
    QStringList out;
    for (const NavEntry &e : list) out << e.label;
    return out;
}

TEST(AreaOf, FirstMatchingPrefix) {
    // The detail paths do not always begin with their area's own path: /project/9/meetings belongs
    // to /projects and /purchase/7 to /buying. Under /stats, /stats/me is an area of its own while
    // /stats/person/3 falls under /stats/people.
    const struct {
        const char *path, *area;
    } cases[] = {
        {"/home", "/home"},
        {"/project/9/meetings", "/projects"},
        {"/projects", "/projects"},
        {"/project/start", "/projects"},
        {"/buy", "/buying"},
        {"/buying", "/buying"},
        {"/purchase/7", "/buying"},
        {"/chat/4", "/chat"},
        {"/tasks", "/tasks"},
        {"/task/new", "/tasks"},
        {"/quotations", "/quotations"},
        {"/quotation/2", "/quotations"},
        {"/expenses/pay", "/expenses"},
        {"/stats/me", "/stats/me"},
        {"/stats/person/3", "/stats/people"},
        {"/stats/people", "/stats/people"},
        {"/money", "/money"},
        {"/people", "/people"},
        {"/standard-steps", "/standard-steps"},
        {"/profile", "/profile"},
        {"/inbox", ""},
        {"/more", ""},
        {"/step/5", ""},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(areaOf(c.path), QString(c.area)) << c.path;
}

TEST(SideBarNav, EntriesAndCountsForOwnerAndMember) {
    // Each counter has a value of its own, so an entry that read the wrong one would show another
    // number. The 9 notifications appear as no entry's count.
    Badges b;
    b.toApprove = 2;
    b.stepsToCheck = 1;
    b.purchasesToApprove = 3;
    b.expensesToPay = 4;
    b.joinRequests = 5;
    b.chat = 6;
    b.notifications = 9;

    const NavGroups owner = sideBarNav(b, true);
    EXPECT_EQ(labels(owner.main),
              (QStringList{"Home", "Tasks", "Projects", "Buying", "Expenses", "Quotations", "Chat", "Numbers"}));
    EXPECT_EQ(labels(owner.company), (QStringList{"People", "Money, all projects", "Standard steps", "Settings"}));
    const NavGroups member = sideBarNav(b, false);
    EXPECT_EQ(labels(member.main), (QStringList{"Home", "Tasks", "Projects", "Buying", "Expenses", "Chat", "Numbers"}));
    EXPECT_EQ(labels(member.company), (QStringList{"People", "Settings"}));

    // Holds only labels that both roles have, because the loop looks each one up in both. The
    // owner's extra entries are covered by the label lists above. Buying shows 3 to the owner and
    // 0 to the member, though both are built from the same counters.
    const struct {
        const char *label;
        int owner, member;
    } counts[] = {
        {"Home", 10, 3}, {"Tasks", 2, 2},   {"Projects", 0, 0}, {"Buying", 3, 0},   {"Expenses", 4, 0},
        {"Chat", 6, 6},  {"Numbers", 0, 0}, {"People", 5, 0},   {"Settings", 0, 0},
    };
    for (const auto &c : counts) {
        // Stops the test here, as the lines below follow these pointers without asking again.
        ASSERT_TRUE(find(owner, c.label)) << c.label;
        ASSERT_TRUE(find(member, c.label)) << c.label;
        EXPECT_EQ(find(owner, c.label)->count, c.owner) << c.label;
        EXPECT_EQ(find(member, c.label)->count, c.member) << c.label;
    }
    EXPECT_EQ(find(owner, "Numbers")->path, "/stats/people");
    EXPECT_EQ(find(member, "Numbers")->path, "/stats/me");

    // No counters yet (or a failed read): nothing counts.
    for (bool isOwner : {true, false}) {
        const NavGroups none = sideBarNav(std::nullopt, isOwner);
        for (const QList<NavEntry> *list : {&none.main, &none.company})
            for (const NavEntry &e : *list) EXPECT_EQ(e.count, 0) << e.label.toStdString();
    }
}

// What the More menu offers at phone size is one click away in a wide window:
// each company entry has a side-bar entry that leads to its area, and those of
// the side bar's company group stand in the More menu's order.
TEST(SideBarNav, EveryCompanyEntryOfTheMoreMenuIsReachable) {
    for (const bool owner : {true, false}) {
        SCOPED_TRACE(owner ? "owner" : "member");
        const NavGroups g = sideBarNav(std::nullopt, owner);
        // The member's menu is made up by hand from the one company item a member is expected to
        // reach.
        const QList<MoreItem> more = owner ? companyItems(std::nullopt) : QList<MoreItem>{peopleItem()};
        // Starts below the first index, so an entry at 0 passes the comparison further down.
        int lastInCompany = -1;
        for (const MoreItem &item : more) {
            const QString area = areaOf(item.route);
            const NavEntry *leads = nullptr;
            int index = -1;
            // The main group is tried first and leaves `index` at -1, so a match found only there
            // takes no part in the order check. A match in the company group replaces it and sets
            // `index`.
            for (const NavEntry &e : g.main)
                if (navActive(e, area)) leads = &e;
            for (int i = 0; i < g.company.size(); ++i)
                if (navActive(g.company[i], area)) leads = &g.company[i], index = i;
            ASSERT_TRUE(leads) << item.title.toStdString() << " (" << item.route.toStdString() << ")";
            if (index >= 0) {
                // Strictly greater: after a match at 0 the next has to be at 1 or later, so two
                // menu items that lead to the same entry fail as well.
                EXPECT_GT(index, lastInCompany) << item.title.toStdString();
                lastInCompany = index;
            }
        }
    }
}

TEST(SideBarNav, ActiveEntryAndSpokenText) {
    const NavGroups owner = sideBarNav(std::nullopt, true);
    const NavGroups member = sideBarNav(std::nullopt, false);
    // Numbers is active for both roles on both stats paths, although its own path is /stats/people
    // for the owner and /stats/me for the member. So an entry can be active for an area that
    // differs from its path. /quotation/1 activates nothing for a member, who has no such entry.
    const struct {
        const char *path;
        const char *ownerActive, *memberActive; // "" for none
    } cases[] = {
        {"/purchase/7", "Buying", "Buying"},   {"/stats/person/3", "Numbers", "Numbers"},
        {"/stats/me", "Numbers", "Numbers"},   {"/profile", "Settings", "Settings"},
        {"/quotation/1", "Quotations", ""},    {"/more", "", ""},
        {"/money", "Money, all projects", ""},
    };
    // Collects the active entries of both groups, so a path that lit up two of them would fail the
    // comparison.
    auto activeIn = [](const NavGroups &g, const QString &area) {
        QStringList on;
        for (const QList<NavEntry> *list : {&g.main, &g.company})
            for (const NavEntry &e : *list)
                if (navActive(e, area)) on << e.label;
        return on.join(',');
    };
    for (const auto &c : cases) {
        EXPECT_EQ(activeIn(owner, areaOf(c.path)), QString(c.ownerActive)) << c.path;
        EXPECT_EQ(activeIn(member, areaOf(c.path)), QString(c.memberActive)) << c.path;
    }

    EXPECT_EQ(navAccessibleName({"Home", {}, {}, "/home", 0}), "Home");
    EXPECT_EQ(navAccessibleName({"Home", {}, {}, "/home", 10}), "Home, 10 waiting");
    // The spoken count is given in full, even with three digits, and a count of 0 adds no words at
    // all.
    EXPECT_EQ(navAccessibleName({"Chat", {}, {}, "/chat", 150}), "Chat, 150 waiting");
}

TEST(SideBarNav, RoleLine) {
    Me me;
    me.fullName = "Kabir Shah";
    EXPECT_EQ(roleLine(me, true), "CEO");
    EXPECT_EQ(roleLine(me, false), "Employee");
    // A job title of spaces only counts as none. For an owner the title is not looked at: "CEO"
    // stays even with "Carpenter" set.
    me.jobTitle = "  ";
    EXPECT_EQ(roleLine(me, false), "Employee");
    me.jobTitle = "Carpenter";
    EXPECT_EQ(roleLine(me, false), "Carpenter");
    EXPECT_EQ(roleLine(me, true), "CEO");
    EXPECT_EQ(roleLine(std::nullopt, false), "Employee");
}

TEST(TopBarRules, SearchWidthAndBellText) {
    // The values fit 30 percent of the inner width, cut down to a whole number and held between
    // 200 and 320. For 700 that is 210; for 1066 it is 319.8, which gives 319 and not 320; for 666
    // it is 199.8, which the lower bound lifts to 200.
    const struct {
        int inner, width;
    } widths[] = {{0, 200}, {666, 200}, {667, 200}, {700, 210}, {1000, 300}, {1066, 319}, {1067, 320}, {2000, 320}};
    for (const auto &c : widths) EXPECT_EQ(searchBoxWidth(c.inner), c.width) << c.inner;
    EXPECT_EQ(bellToolTip(0), "Inbox");
    // A negative count reads the same as none.
    EXPECT_EQ(bellToolTip(-1), "Inbox");
    EXPECT_EQ(bellToolTip(3), "Inbox, 3 unread");
}

} // namespace
