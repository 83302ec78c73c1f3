// The project card's status line and step counts, what comes next for a
// purchase request and its four stops, as tables; the rows' parts and taps.
#include "test_support.h"
#include "core/clock.h"
#include "core/format.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/icon.h"
#include "ui/kit/text.h"
#include "ui/rows/project_widgets.h"
#include "ui/rows/purchase_widgets.h"
#include "print_qstring.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

UserBrief who(const QString &id, const QString &name) {
    UserBrief u;
    u.id = id;
    u.fullName = name;
    return u;
}

// Counts left out of a designated initialiser are zero and names are empty, so a case writes down
// only what it is about. The counts and name lists are independent: nothing here makes them agree.
struct Steps {
    int done = 0, working = 0, waiting = 0, overdue = 0;
    QStringList workingNames{}, waitingNames{};
};

// Every project has ten steps in total. No checker and a checker with an empty id are different
// inputs: nullopt leaves the field untouched, while "" fills it with a person whose id is empty,
// which the signed-out case relies on.
Project project(const QString &status, Steps s, std::optional<QString> checker = std::nullopt) {
    Project p;
    p.id = "p1";
    p.name = "Villa Rao";
    p.status = status;
    p.stepsTotal = 10;
    p.stepsDone = s.done;
    p.stepsWorking = s.working;
    p.stepsWaiting = s.waiting;
    p.taskOverdue = s.overdue;
    p.workingSteps = s.workingNames;
    p.waitingSteps = s.waitingNames;
    if (checker) p.checker = who(*checker, "Checker Person");
    return p;
}

TEST(ProjectStatusLine, Table) {
    // An empty want means the card has no status line at all, which is different from a line with
    // an empty note.
    struct Case {
        const char *what;
        Project project;
        QString me;
        bool owner;
        std::optional<ProjectStatus> want;
    };
    // Late, working and waiting steps all at once, so the cases that use it show which one wins.
    const Steps lateAndWorking{
        .done = 1, .working = 2, .waiting = 1, .overdue = 2, .workingNames = {"A", "B"}, .waitingNames = {"Wiring"}};
    const Steps oneWaiting{.waiting = 1, .waitingNames = {"Wiring"}};
    const Steps twoWaiting{.working = 1, .waiting = 2, .workingNames = {"Paint"}, .waitingNames = {"Wiring", "Tiles"}};
    // The order of precedence is closed, late, waiting for a check, working, and last not started,
    // which needs zero steps done. With three done and nothing under way there is no line. A
    // waiting step is "Your check" for the named checker, or for the owner when no checker is
    // named; an owner with another checker, u7, only sees it waiting. Two empty ids do not count
    // as the same person.
    const Case cases[] = {
        {"closed wins over late tasks", project("closed", lateAndWorking), "me", true,
         ProjectStatus{{"done", "Closed"}, ""}},
        {"late tasks name the working steps", project("active", lateAndWorking, "me"), "me", true,
         ProjectStatus{{"late", "2 tasks late"}, "A, B"}},
        {"one late task", project("active", Steps{.overdue = 1}), "me", false,
         ProjectStatus{{"late", "1 task late"}, ""}},
        {"the checker's own check", project("active", oneWaiting, "me"), "me", false,
         ProjectStatus{{"waiting", "Your check"}, "Wiring waits for your check"}},
        {"two waiting steps wait", project("active", twoWaiting, "me"), "me", false,
         ProjectStatus{{"waiting", "Your check"}, "Wiring, Tiles wait for your check"}},
        {"someone else checks", project("active", oneWaiting, "u7"), "me", true,
         ProjectStatus{{"waiting", "Waiting for check"}, "Wiring"}},
        {"no checker: the owner checks", project("active", oneWaiting), "me", true,
         ProjectStatus{{"waiting", "Your check"}, "Wiring waits for your check"}},
        {"no checker: a member only sees it waiting", project("active", oneWaiting), "me", false,
         ProjectStatus{{"waiting", "Waiting for check"}, "Wiring"}},
        {"signed out never matches a checker", project("active", oneWaiting, ""), "", false,
         ProjectStatus{{"waiting", "Waiting for check"}, "Wiring"}},
        {"working", project("active", Steps{.done = 3, .working = 1, .workingNames = {"Paint"}}), "me", true,
         ProjectStatus{{"working", "Working"}, "Paint"}},
        {"steps done, nothing under way: no line", project("active", Steps{.done = 3}), "me", true, std::nullopt},
        {"nothing done yet", project("active", Steps{}), "me", true, ProjectStatus{{"todo", "Not started"}, ""}},
    };
    for (const Case &c : cases) EXPECT_EQ(projectStatusLine(c.project, c.me, c.owner), c.want) << c.what;
}

TEST(ProjectCardParts, StatusLinePoFactAndTap) {
    RowEnv owner;
    owner.me = "me";
    owner.isOwner = true;
    QStringList opened;
    // The callback holds opened by reference, so the list is declared before the cards that may
    // call it.
    owner.open = [&](const QString &p) { opened << p; };

    // Two steps done and none under way gives no status line, so the purchase order fact is seen
    // to appear without one.
    Project waitingPo = project("active", Steps{.done = 2});
    waitingPo.poState = "waiting";
    waitingPo.client = "Rao family";
    ProjectCard forOwner(waitingPo, owner);
    EXPECT_EQ(forOwner.statusLine(), nullptr);
    ASSERT_NE(forOwner.poFact(), nullptr);
    forOwner.click();
    EXPECT_EQ(opened, QStringList{"/project/p1"});

    // A copy of the owner's environment with one flag changed, so the missing fact can only come
    // from not being the owner.
    RowEnv member = owner;
    member.isOwner = false;
    EXPECT_EQ(ProjectCard(waitingPo, member).poFact(), nullptr);

    // Closing hides both the three late tasks and the waiting purchase order, even for the owner.
    Project closed = project("closed", Steps{.overdue = 3});
    closed.poState = "waiting";
    ProjectCard closedCard(closed, owner);
    EXPECT_EQ(closedCard.poFact(), nullptr);
    // A chip with no note stands alone.
    ASSERT_NE(closedCard.statusChip(), nullptr);
    // With no note to sit beside, the line is the chip itself rather than a wrapper around it, so
    // the two pointers are equal.
    EXPECT_EQ(closedCard.statusLine(), closedCard.statusChip());
    EXPECT_EQ(closedCard.statusChip()->lamp().label, "Closed");

    // The note carries the names of the working steps, while the late count goes into the chip's
    // label.
    ProjectCard late(project("active", Steps{.working = 2, .overdue = 2, .workingNames = {"A", "B"}}), owner);
    ASSERT_NE(late.note(), nullptr);
    EXPECT_EQ(late.note()->text(), "A, B");
}

TEST(StepsLineText, Table) {
    struct Case {
        int done, total, working, waiting;
        const char *want;
    };
    // Working and waiting are mentioned only when above zero, in that order. The "of" part stays
    // even for 0 of 0, and a waiting count is shown as given although the total is zero.
    const Case cases[] = {
        {3, 8, 0, 0, "3 of 8 steps done"},
        {3, 8, 2, 1, "3 of 8 steps done · 2 working · 1 waiting for check"},
        {0, 0, 0, 4, "0 of 0 steps done · 4 waiting for check"},
    };
    for (const Case &c : cases) EXPECT_EQ(StepsLine(c.done, c.total, c.working, c.waiting).text(), QString(c.want));
}

// The default requester is "me", so a test changes it to see the wording for somebody else's
// request. The project is filled in for each kind, even "company", and createdAt is 6 January, the
// day before the moment the tests below use as now.
PurchaseCard purchase(const QString &status, const QString &kind = "project", const QString &requester = "me") {
    PurchaseCard p;
    p.id = "b1";
    p.kind = kind;
    p.project = ProjectRef{};
    p.project->id = "p1";
    p.project->name = "Villa Rao";
    p.title = "Teak planks";
    p.status = status;
    p.cost = "12500.00";
    p.requestedBy = who(requester, "Meera Iyer");
    p.createdAt = QDateTime(QDate(2026, 1, 6), QTime(9, 0));
    return p;
}

TEST(PurchaseNext, Table) {
    // The current time is passed in, so the expected day texts do not depend on when the test
    // runs.
    const QDateTime now(QDate(2026, 1, 7), QTime(10, 0));
    PurchaseCard expected = purchase("ordered");
    expected.expectedOn = QDate(2026, 1, 12);
    struct Case {
        PurchaseCard purchase;
        QString ceo, me;
        const char *want;
    };
    // An approved request names the viewer only when the requester's id is theirs: "me" reads "You
    // or the CEO order it", while u5 gives "To be ordered". Two empty ids do not match either. The
    // second name is put into the sentence exactly as given. "Requested" with a capital is an
    // unknown status and falls to "Cancelled".
    const Case cases[] = {
        {purchase("requested"), "Nandini", "me", "Nandini checks it"},
        {purchase("returned"), "Nandini", "me", "Change it and send again"},
        {purchase("approved"), "the CEO", "me", "You or the CEO order it"},
        {purchase("approved", "project", "u5"), "Nandini", "me", "To be ordered"},
        {purchase("approved", "project", ""), "Nandini", "", "To be ordered"},
        {expected, "Nandini", "me", "Expected Mon 12 Jan"},
        {purchase("ordered"), "Nandini", "me", "On the way"},
        {purchase("received"), "Nandini", "me", "Received"},
        {purchase("rejected"), "Nandini", "me", "Not bought"},
        {purchase("cancelled"), "Nandini", "me", "Cancelled"},
        {purchase("Requested"), "Nandini", "me", "Cancelled"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(purchaseNext(c.purchase, c.ceo, c.me, now), QString(c.want)) << c.purchase.status.toStdString();
}

TEST(StopsBarStops, Table) {
    // A null string; QString compares null and empty as equal, so either one from stopsOf
    // satisfies the table.
    const QString o; // a stop still ahead
    struct Case {
        const char *status;
        QList<QString> stops;
    };
    // The first stop is done for every status here, and later ones fill from the left. Rejection
    // marks the second stop "late" and goes no further; cancelled and the empty status leave the
    // last three ahead.
    const Case cases[] = {
        {"requested", {"done", "waiting", o, o}},
        {"returned", {"done", "waiting", o, o}},
        {"approved", {"done", "done", "waiting", o}},
        {"ordered", {"done", "done", "done", "working"}},
        {"received", {"done", "done", "done", "done"}},
        {"rejected", {"done", "late", o, o}},
        {"cancelled", {"done", o, o, o}},
        {"", {"done", o, o, o}},
    };
    for (const Case &c : cases) EXPECT_EQ(StopsBar::stopsOf(c.status), c.stops) << c.status;

    // Four equal segments with 4 px between them.
    StopsBar bar("ordered");
    // Three gaps of 4 take 12 of the 212, which leaves 200, or 50 for each segment; the last one
    // must end exactly at the right edge.
    bar.resize(212, 5);
    const QList<QRectF> r = bar.segmentRects();
    ASSERT_EQ(r.size(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(r[i].width(), 50.0);
    EXPECT_DOUBLE_EQ(r[1].left() - r[0].right(), 4.0);
    EXPECT_DOUBLE_EQ(r[3].right(), 212.0);
}

TEST(PurchaseRows, KindPlaceAmountAndTaps) {
    struct Case {
        const char *kind;
        bool withProject;
        const char *chip, *icon, *place;
    };
    // For "company" the place is the word "Company" even though a project is set. The other two
    // kinds show the project's name, and the place is empty once the project is removed.
    const Case cases[] = {
        {"company", true, "Company", "business", "Company"},
        {"general", true, "General", "work_outline", "Villa Rao"},
        {"project", true, "Project", "pending", "Villa Rao"},
        {"project", false, "Project", "pending", ""},
    };
    for (const Case &c : cases) {
        PurchaseCard p = purchase("requested", c.kind);
        if (!c.withProject) p.project.reset();
        PurchaseRow row(p, "Nandini");
        EXPECT_EQ(row.kindChip()->label(), c.chip) << c.kind;
        EXPECT_EQ(row.kindChip()->icon(), c.icon) << c.kind;
        EXPECT_FALSE(iconGlyph(row.kindChip()->icon()).isEmpty()) << c.kind;
        EXPECT_EQ(row.place()->text(), c.place) << c.kind;
        // The expected text goes through the same formatter, so this checks that the row uses it,
        // not how money is written.
        EXPECT_EQ(row.amount()->text(), fmt::money("12500.00"));
    }

    QStringList opened;
    RowEnv env;
    env.me = "me";
    env.open = [&](const QString &p) { opened << p; };
    // The row is selected because its own path, built from the id "b1", is the one this callback
    // says is open.
    env.isOpenHere = [](const QString &p) { return p == "/purchase/b1"; };
    PurchaseRow open(purchase("approved"), "Nandini", env);
    EXPECT_TRUE(open.selected());
    EXPECT_EQ(open.next()->text(), "You or Nandini order it");
    open.click();
    // It gets the same environment, in which its path counts as open, and still must not report
    // itself selected.
    ProjectPurchaseRow inProject(purchase("ordered"), env);
    EXPECT_FALSE(inProject.selectedState()); // never highlighted
    inProject.click();
    // One entry for each click: both kinds of row open the same purchase.
    EXPECT_EQ(opened, (QStringList{"/purchase/b1", "/purchase/b1"}));
}

TEST(PurchaseRows, OrderedWithoutADayReadsDifferentlyInTheTwoRows) {
    const QDateTime now(QDate(2026, 1, 7), QTime(10, 0));
    // No expected day is set yet. One text then says it is on the way, while the other falls back
    // to the day of createdAt, 6 January, seen from the 7th.
    PurchaseCard p = purchase("ordered");
    EXPECT_EQ(purchaseNext(p, "Nandini", "me", now), "On the way");
    EXPECT_EQ(ProjectPurchaseRow::whenText(p, now), "yesterday");
    p.expectedOn = QDate(2026, 1, 9);
    EXPECT_EQ(ProjectPurchaseRow::whenText(p, now), "Expected Fri 9 Jan");
    // The expected day is still set, but after receipt it no longer matters and the text returns
    // to "yesterday".
    p.status = "received";
    EXPECT_EQ(ProjectPurchaseRow::whenText(p, now), "yesterday");
}

// Every icon the rows draw is in the embedded icon table, so none is drawn
// through the font's ligatures (which show words when the font is missing).
TEST(RowIcons, AllInTheIconTable) {
    const QDateTime now(QDate(2026, 1, 7), QTime(10, 0));
    // The widgets below are given no time of their own, so the clock is pinned to the moment that
    // dueDate is taken from.
    const ClockOverride clock(now);
    // Flags that seldom meet are set together so that the optional parts of a row have something
    // to show. The three copies below inherit them and change only what they name.
    TaskCard t;
    t.id = "t";
    t.status = "submitted";
    t.isDeclined = true;
    t.isOverdue = true;
    t.dueDate = now.date();
    t.createdBy = who("u2", "Ravi Kulkarni");
    t.assignee = who("u3", "Kabir Shah");
    TaskCard held = t;
    held.status = "on_hold";
    held.holdReason = "Tiles";
    TaskCard back = t;
    back.status = "in_progress";
    back.revisionCount = 2;
    TaskCard planned = t;
    planned.step = StepRef{"Wiring"};
    Project p = project("active", Steps{.overdue = 1});
    p.client = "Rao family";
    p.poState = "waiting";
    RowEnv owner;
    owner.isOwner = true;

    // Adding a widget to the layout makes it a child of host, which both deletes it at the end and
    // lets findChildren reach it. The host is never shown, so names are read from the widgets and
    // not from anything painted.
    QWidget host;
    auto *lay = new QVBoxLayout(&host);
    for (const TaskCard &x : {t, held, back, planned}) lay->addWidget(new TaskRow(x, true, true, true));
    lay->addWidget(new TaskGroups({}, "me", false, false));
    lay->addWidget(new ProjectCard(p, owner));
    for (const char *kind : {"company", "general", "project"})
        lay->addWidget(new PurchaseRow(purchase("requested", kind), "N"));
    // These five map to five different lamp keys: waiting, working, done, rejected and cancelled.
    // The statuses "returned" and "approved" share the waiting key.
    for (const char *status : {"requested", "ordered", "received", "rejected", "cancelled"}) {
        lay->addWidget(new ProjectPurchaseRow(purchase(status)));
        lay->addWidget(new StatusLamp(purchaseLampOf(status).key, 32, true));
    }
    // Here the lamps are round, whose icons follow the key; the square ones above do not show
    // those.
    for (const QString &key : ZdColors::lampKeys()) lay->addWidget(new StatusLamp(key, 32));

    // Each widget type reports its icons through its own accessor, so a new type that draws icons
    // has to be added here or its names go unchecked.
    QStringList used;
    for (Glyph *g : host.findChildren<Glyph *>()) used << g->name();
    for (ZdIcon *i : host.findChildren<ZdIcon *>()) used << i->name();
    for (KindChip *k : host.findChildren<KindChip *>()) used << k->icon();
    for (StatusLamp *l : host.findChildren<StatusLamp *>()) used << l->iconName();
    for (TaskRow *r : host.findChildren<TaskRow *>()) used << r->iconNames();
    used.removeAll(QString());
    used.removeDuplicates();
    // Without this an empty list would let the loop below pass having checked nothing.
    ASSERT_FALSE(used.isEmpty());
    for (const QString &name : used) EXPECT_FALSE(iconGlyph(name).isEmpty()) << name.toStdString();
}

} // namespace
