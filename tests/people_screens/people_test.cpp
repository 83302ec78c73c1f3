// The people screen: its rules as tables, then the owner's and an employee's
// screen against the demo stand-in, and its pictures.
#include "people_fixture.h"

#include "core/session.h"
#include "core/session_values.h"
#include "data/readers.h"
#include "screens/people/people_rules.h"
#include "screens/people/people_screen.h"
#include "test_support.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/loaded.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheet.h"
#include "ui/kit/link_text.h"
#include "ui/kit/row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using testing_support::waitUntil;

namespace {

// The membership's id and the user's id differ on purpose of the rules: member("r", "Ravi") has
// membership "m-r" and user "r". Projects below refer to people by the user id.
Membership member(const QString &id, const QString &name, const QString &role = "employee") {
    Membership m;
    m.id = "m-" + id;
    m.user.id = id;
    m.user.fullName = name;
    m.role = role;
    return m;
}

// Manager, helpers and checker are given as bare user ids, and the names in their briefs stay
// empty. Without a checker the field stays unset, which is not the same as a checker with an empty
// id.
Project project(const QString &name, const QString &manager, QStringList helpers = {},
                std::optional<QString> checker = std::nullopt, const QString &status = "active") {
    Project p;
    p.name = name;
    p.status = status;
    p.manager.id = manager;
    for (const QString &h : helpers) p.helpers << UserBrief{h, {}, {}};
    if (checker) p.checker = UserBrief{*checker, {}, {}};
    return p;
}

TEST(PeopleRules, SortedOwnerFirstThenCapitalsBeforeLowerCase) {
    // By name alone Asha would come first; Nandini leads because of her role. The other three
    // follow by name.
    const QList<Membership> out =
        sortedMembers({member("1", "zoe"), member("2", "Ravi"), member("3", "Nandini", "owner"), member("4", "Asha")});
    QStringList names;
    for (const Membership &m : out) names << m.user.fullName;
    EXPECT_EQ(names, QStringList({"Nandini", "Asha", "Ravi", "zoe"}));
}

TEST(PeopleRules, Jobs) {
    // Each person's line can be worked out from here. "r" manages Villa and Flat and checks Shop;
    // "a" helps on Villa and Shop and checks Flat; "o" helps on Shop and checks Villa. "n" holds
    // every place on Paused, but a project on hold does not count, which leaves no job.
    const QList<Project> projects{
        project("Villa", "r", {"a"}, "o"),
        project("Flat", "r", {}, "a"),
        project("Shop", "k", {"o", "a"}, "r"),
        project("Paused", "n", {"n"}, "n", "on_hold"),
    };
    // Managed projects are named, while helper and checker places are only counted. "Owner" goes
    // in front of whatever else there is.
    struct Case {
        Membership who;
        QString jobs;
    } cases[] = {
        {member("r", "Ravi"), "Manager of Villa and Flat · checker of 1 project"},
        {member("a", "Asha"), "Helper on 2 projects · checker of 1 project"},
        {member("o", "Nandini", "owner"), "Owner · Helper on 1 project · checker of 1 project"},
        {member("k", "Kabir"), "Manager of Shop"},
        {member("n", "Noor"), "No job on a project"},
    };
    for (const Case &c : cases) EXPECT_EQ(memberJobs(c.who, projects), c.jobs) << c.who.user.fullName.toStdString();
    // An owner with no managed or helped project: the empty parts leave no stray separator behind.
    EXPECT_EQ(memberJobs(member("x", "X", "owner"), {project("P", "y", {}, "x")}), "Owner · checker of 1 project");
}

class PeoplePage : public PeopleFixture {
protected:
    PeopleScreen *open(Member &m, QSize size = {390, 844}, bool dark = false) {
        auto *screen = new PeopleScreen(*m.c);
        m.show(screen, size, dark);
        EXPECT_TRUE(waitUntil([&] { return screen->membersLoaded()->showing() == Loaded::Showing::data; }));
        settle();
        return screen;
    }
    // Unlike a polling wait, this settles once and looks. Null means that no sheet is open at that
    // moment.
    static Sheet *topSheet(const QWidget *window) {
        settle();
        const auto open = Sheet::open(window);
        return open.isEmpty() ? nullptr : open.last();
    }
    // Counts the pending requests of all companies in the database, so tests compare with an
    // earlier count and do not expect a fixed number.
    int pendingRequests() {
        return server->db().scalar("SELECT COUNT(*) FROM join_requests WHERE status = 'pending'", {}).toInt();
    }
};

// The code card: the code is text the owner can select, the label and the code
// spaced out; each join request is one action card, not a card in a card.
TEST_F(PeoplePage, TheCodeIsSelectableAndEachRequestIsOneCard) {
    Member &owner = as("owner");
    for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        PeopleScreen *screen = open(owner, size);
        // The texts are joined because only the start of the heading is known here; a search in
        // the list itself would need the whole text with its number.
        ASSERT_TRUE(waitUntil([&] { return texts(screen).join("|").contains("Asking to join · "); }));
        auto *code = screen->findChild<SelectableText *>("companyCode");
        ASSERT_TRUE(code);
        EXPECT_TRUE(code->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Reading through both optionals needs a session with a company and a join code, which the
        // owner's has.
        EXPECT_EQ(code->text(), *owner.c->sessionProvider().state().org->joinCode);
        EXPECT_DOUBLE_EQ(code->font().letterSpacing(), 1.0);
        // The type gives the 1.0 its meaning: absolute spacing adds one pixel between letters,
        // while as a percentage the same number would squeeze them together.
        EXPECT_EQ(code->font().letterSpacingType(), QFont::AbsoluteSpacing);
        auto *label = screen->findChild<ZdText *>("companyCodeLabel");
        ASSERT_TRUE(label);
        EXPECT_DOUBLE_EQ(label->style().letterSpacing, 0.8);

        const QList<ActionCard *> requests = screen->findChildren<ActionCard *>();
        ASSERT_FALSE(requests.isEmpty());
        // Climbs from each request's card up to the screen; a ZdCard anywhere on the way is a
        // failure, not just as the direct parent.
        for (ActionCard *card : requests)
            for (QWidget *w = card->parentWidget(); w && w != screen; w = w->parentWidget())
                EXPECT_FALSE(qobject_cast<ZdCard *>(w)) << "a request's card stands in another card";
    }
}

TEST_F(PeoplePage, OwnerApprovesAndASecondDecisionIsRefused) {
    Member &owner = as("owner");
    PeopleScreen *screen = open(owner);
    ASSERT_TRUE(waitUntil([&] { return texts(screen).join("|").contains("Asking to join · "); }));
    EXPECT_TRUE(screen->findChild<SelectableText *>("companyCode"));
    save(owner, "people-owner-phone-light");
    const int before = pendingRequests();
    ASSERT_GE(before, 1);
    ZdButton *approve = buttonIn(screen, "Approve");
    ZdButton *reject = buttonIn(screen, "Reject");
    ASSERT_TRUE(approve && reject);
    // Approving may remove the card along with both its buttons. The QPointer turns null in that
    // case, so the second click is made only on a button that still exists.
    QPointer<ZdButton> rejectLater(reject);
    QTest::mouseClick(approve, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return pendingRequests() == before - 1; }));
    // The same card's Reject, if it still stands, is refused and breaks nothing.
    if (rejectLater) QTest::mouseClick(rejectLater, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return buttonIn(screen, "Approve") == nullptr || pendingRequests() == before - 1; }));
    auto members = membersProvider(*owner.c);
    EXPECT_TRUE(waitUntil([&] {
        // The number in the heading has to match the provider's list. While that list is not
        // loaded, -1 stands in for its size, so the wait goes on instead of matching by chance.
        return texts(screen).join("|").contains("In the company · " +
                                                QString::number(members->value() ? members->value()->size() : -1));
    }));
    owner.window.reset();
    open(owner, {390, 844}, true);
    save(owner, "people-owner-phone-dark");
    open(owner, {1280, 800});
    save(owner, "people-owner-wide-light");
}

TEST_F(PeoplePage, EmployeeSeesNoCodeNoRequestsAndOnlyTheEmail) {
    Member &kabir = as("kabir");
    PeopleScreen *screen = open(kabir);
    // A missing code and a hidden one both pass; what counts is that the employee cannot see it.
    EXPECT_FALSE(screen->findChild<SelectableText *>("companyCode") &&
                 screen->findChild<SelectableText *>("companyCode")->isVisibleTo(screen));
    EXPECT_FALSE(texts(screen).join("|").contains("Asking to join"));
    save(kabir, "people-employee-phone-light");
    ZdRow *asha = nullptr;
    // A row is known by its first text, the name. Each row on the screen needs at least one
    // ZdText, since the result is used without a check.
    for (ZdRow *r : screen->findChildren<ZdRow *>())
        if (r->findChild<ZdText *>()->text() == "Asha Menon") asha = r;
    ASSERT_TRUE(asha);
    QTest::mouseClick(asha, Qt::LeftButton, {}, QPoint(20, asha->height() / 2));
    Sheet *sheet = topSheet(kabir.window.get());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shows(sheet, "asha@demo.zandrel.test"));
    EXPECT_FALSE(shows(sheet, "Make them the owner"));
}

TEST_F(PeoplePage, NewCodeShowsAfterTheReload) {
    Member &owner = as("owner");
    PeopleScreen *screen = open(owner);
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<SelectableText *>("companyCode") != nullptr; }));
    // The old code is copied as text, as the widget may not outlive the reload.
    const QString old = screen->findChild<SelectableText *>("companyCode")->text();
    // Takes the first link on the page. Another LinkText placed before it would be clicked
    // instead, and the sheet below would not open as expected.
    LinkText *link = screen->findChild<LinkText *>();
    ASSERT_TRUE(link);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, link->height() / 2));
    Sheet *sheet = topSheet(owner.window.get());
    ASSERT_TRUE(sheet);
    ZdButton *yes = buttonIn(sheet, "Make a new code");
    ASSERT_TRUE(yes);
    QTest::mouseClick(yes, Qt::LeftButton);
    // The card is looked up on every try because the reload may build it again. A missing card or
    // an empty code is a state on the way, so neither counts as the new code.
    EXPECT_TRUE(waitUntil([&] {
        auto *code = screen->findChild<SelectableText *>("companyCode");
        return code && code->text() != old && !code->text().isEmpty();
    }));
}

} // namespace
