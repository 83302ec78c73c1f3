// The dashboard's and the new-task form's rules as tables.
#include "screens/home/home_rules.h"
#include "screens/task_new/task_new_rules.h"
#include "ui/router/router_table.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Overdue is a flag the caller sets, not something worked out from the due date, so a past date
// alone does not make a card late.
TaskCard card(const QString &id, const QString &status, std::optional<QDate> due = std::nullopt, bool overdue = false,
              std::optional<QDateTime> dueAt = std::nullopt) {
    TaskCard t;
    t.id = id;
    t.status = status;
    t.dueDate = due;
    t.dueAt = dueAt;
    t.isOverdue = overdue;
    return t;
}

// A fixed moment, so the order of the cards does not change with the day the tests run.
const QDateTime kNow(QDate(2026, 3, 11), QTime(10, 0)); // a Wednesday

QStringList ids(const QList<TaskCard> &l) {
    QStringList out;
    for (const TaskCard &t : l) out << t.id;
    return out;
}

TEST(HomeRules, GreetingTurnsAtNoonAndFive) {
    // Each turning point is tried one minute before and exactly on it: noon and 17:00 belong to
    // the later greeting.
    EXPECT_EQ(home::greeting(QTime(11, 59)), "Good morning");
    EXPECT_EQ(home::greeting(QTime(12, 0)), "Good afternoon");
    EXPECT_EQ(home::greeting(QTime(16, 59)), "Good afternoon");
    EXPECT_EQ(home::greeting(QTime(17, 0)), "Good evening");
}

TEST(HomeRules, RankAndSort) {
    const QDate today = kNow.date();
    MyWork w;
    // The lists are deliberately out of order, so the expected result can only come from sorting.
    w.inProgress.tasks = {card("ip-none", "in_progress"), card("ip-tomorrow", "in_progress", today.addDays(1)),
                          card("late-ip", "in_progress", today.addDays(-2), true)};
    w.todo.tasks = {card("later", "todo", today.addDays(3)),
                    card("at9", "todo", std::nullopt, false, QDateTime(today, QTime(9, 0))),
                    card("dayonly", "todo", today), card("nodate", "todo"), card("nodate2", "todo")};
    // The counts are totals and may exceed the cards listed; allOpenShown below compares the two.
    w.inProgress.count = 3;
    w.todo.count = 5;
    const QList<TaskCard> ranked = home::rankedOpen(w, kNow);
    // Overdue comes first, then work in progress whatever its date, then what is due today, then
    // the rest. Within a group earlier dates lead and undated cards come last. A card with only a
    // day precedes one with a time on that day, and at9 counts as due today through dueAt alone.
    EXPECT_EQ(ids(ranked),
              QStringList({"late-ip", "ip-tomorrow", "ip-none", "dayonly", "at9", "later", "nodate", "nodate2"}));
    EXPECT_EQ(home::rank(ranked.at(0), kNow), 0);
    EXPECT_EQ(home::rank(ranked.at(3), kNow), 2);
    EXPECT_EQ(home::rank(ranked.at(5), kNow), 3);
    EXPECT_TRUE(home::allOpenShown(w, ranked));
    // Now 33 open tasks are counted but only 8 are ranked, so the list is incomplete.
    w.todo.count = 30;
    EXPECT_FALSE(home::allOpenShown(w, ranked));
}

TEST(HomeRules, TilesCountOnlyOpenListedTodos) {
    MyWork w;
    w.summary.overdue = 2;
    w.summary.dueToday = 1;
    w.todo.count = 30;
    w.todo.tasks = {card("a", "todo"), card("b", "in_progress"), card("c", "on_hold")};
    // The first two figures come straight from the summary. The third starts from the group's
    // total of 30, not from the three cards listed, and one of those is taken off to give 29.
    EXPECT_EQ(home::tileCounts(w), (home::TileCounts{2, 1, 29}));
}

TEST(HomeRules, WaitingForYouRows) {
    MyWork w;
    // Two of the three cards share an assignee, so that the subtitle can be seen to name each
    // person once.
    TaskCard a = card("t1", "submitted"), b = card("t2", "submitted"), c = card("t3", "submitted");
    a.assignee.fullName = "Kabir Shah";
    b.assignee.fullName = "Asha Rao";
    c.assignee.fullName = "Kabir Shah";
    w.toApprove.count = 5;
    w.toApprove.tasks = {a, b, c};
    TaskCard d = card("t9", "todo");
    d.assignee.fullName = "  Ravi Kumar ";
    d.title = "Paint the door";
    w.declined.count = 1;
    w.declined.tasks = {d};
    home::WaitInputs in;
    in.me = "me";
    Project mine, other, free;
    mine.id = "p1", mine.name = "Villa", mine.stepsWaiting = 1, mine.waitingSteps = {"Frame"};
    mine.checker = UserBrief{"me", {}, "Me"};
    other.id = "p2", other.name = "Shop", other.stepsWaiting = 2, other.checker = UserBrief{"x", {}, "X"};
    free.id = "p3", free.name = "Office", free.stepsWaiting = 2, free.waitingSteps = {"Wiring", "Paint"};
    in.projects = QList<Project>{mine, other, free};
    PurchaseCard p1, p2;
    p1.id = "b1", p1.estimatedCost = "1200.50";
    // The unreadable cost adds nothing to the sum, but the request is still counted.
    p2.id = "b2", p2.estimatedCost = "not a number";
    in.purchases = QList<PurchaseCard>{p1, p2};
    Badges badges;
    badges.joinRequests = 1;
    in.badges = badges;
    const QList<home::WaitItem> rows = home::waitingForYou(w, in);
    // ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(rows.size(), 5);
    // Villa's 1 step and Office's 2 make 3; the row counts steps, not projects.
    EXPECT_EQ(rows[0].title, "3 steps to check");
    EXPECT_EQ(rows[0].subtitle, "Villa · Frame · Office · Wiring, Paint");
    // One row covers several projects, and its link opens the first of them.
    EXPECT_EQ(rows[0].target.path, routes::pathWith("/project/", "p1", "?tab=plan"));
    // The title uses the group's total of 5, though only three cards came with it to supply names.
    EXPECT_EQ(rows[1].title, "5 tasks finished, waiting for your check");
    EXPECT_EQ(rows[1].subtitle, "Kabir, Asha");
    EXPECT_EQ(rows[1].target.kind, home::Target::Kind::list);
    EXPECT_EQ(rows[2].title, "2 purchase requests wait for you");
    EXPECT_EQ(rows[2].subtitle, "₹1,200.50 in all");
    EXPECT_EQ(rows[2].target, (home::Target{home::Target::Kind::go, "/buying"}));
    EXPECT_EQ(rows[3].title, "Ravi cannot do this");
    EXPECT_EQ(rows[4].title, "1 person asks to join");
    int total = 0;
    for (const auto &r : rows) total += r.count;
    // Adding the row counts gives 12, so the steps row has to carry 3 and not the number of its
    // projects.
    EXPECT_EQ(total, 3 + 5 + 2 + 1 + 1);
    // Readers without a value add nothing.
    EXPECT_TRUE(home::waitingForYou(MyWork{}, home::WaitInputs{}).isEmpty());
}

TEST(HomeRules, TasksYouGaveOpensOneTaskOrTheList) {
    MyWork w;
    TaskCard a = card("t1", "submitted");
    a.assignee.fullName = "Kabir Shah";
    a.title = "Fit the mesh";
    // A total of 1 with its card listed: the row can name the task and open it directly.
    w.toApprove = {1, {a}};
    w.assignedByMe.count = 3;
    // The second group has a total but no cards, which is enough for its row.
    QList<home::WaitItem> rows = home::tasksYouGave(w);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].subtitle, "Kabir: Fit the mesh");
    EXPECT_EQ(rows[0].target.kind, home::Target::Kind::open);
    EXPECT_EQ(rows[1].title, "3 open tasks you gave");
    // Still one card listed but two in total, so opening that card would hide the other; the row
    // leads to the list instead.
    w.toApprove.count = 2;
    EXPECT_EQ(home::tasksYouGave(w)[0].target.kind, home::Target::Kind::list);
    EXPECT_TRUE(home::tasksYouGave(MyWork{}).isEmpty());
}

TEST(HomeRules, TaskListLocationSurvivesTheRouter) {
    // Both values hold characters with a meaning in a URL. Unless they are escaped, the & would
    // end the title early and the router would read back something else.
    const QString loc = home::taskListLocation("Waiting & done?", "/me/tasks/?bucket=to_approve");
    const RouteMatch m = routes::match(loc);
    EXPECT_EQ(m.query.value("title").toString(), "Waiting & done?");
    EXPECT_EQ(m.query.value("path").toString(), "/me/tasks/?bucket=to_approve");
}

TEST(HomeRules, QuotationLine) {
    const QDateTime now(QDate(2026, 1, 6), QTime(10, 0));
    // One card serves all the cases, so the loop sets all four fields each time and nothing
    // carries over from the case before.
    QuotationCard q;
    struct Case {
        QString status;
        std::optional<QDate> prepareBy;
        std::optional<QDateTime> sentAt;
        bool late;
        QString want;
    };
    // The late flag adds a follow-up only when there is a sending date: without one the line is
    // just "sent". A preparing quotation names its day only if it has one, and cancelled reads as
    // rejected.
    const Case cases[] = {
        {"preparing", std::nullopt, std::nullopt, false, "preparing"},
        {"preparing", QDate(2026, 1, 5), std::nullopt, false, "prepare by Mon 5 Jan"},
        {"rework", std::nullopt, std::nullopt, false, "client wants changes"},
        {"sent", std::nullopt, std::nullopt, true, "sent"},
        {"sent", std::nullopt, now, true, "sent today, follow up today"},
        {"sent", std::nullopt, now.addDays(-1), false, "sent yesterday"},
        {"approved", std::nullopt, std::nullopt, false, "approved"},
        {"cancelled", std::nullopt, std::nullopt, false, "rejected"},
    };
    for (const Case &c : cases) {
        q.status = c.status;
        q.prepareBy = c.prepareBy;
        q.sentAt = c.sentAt;
        q.isLate = c.late;
        EXPECT_EQ(quotationLine(q, now), c.want) << c.status.toStdString();
    }
}

TEST(NewTaskRules, ThisWeekForEveryWeekday) {
    const QDate monday(2026, 3, 9);
    // Days to add to reach Friday. Friday itself adds 0, while Saturday and Sunday go on to the
    // next one: Saturday the 14th plus 6 is Friday the 20th.
    const int want[] = {4, 3, 2, 1, 0, 6, 5}; // Monday .. Sunday
    for (int i = 0; i < 7; ++i) EXPECT_EQ(new_task::thisWeek(monday.addDays(i)), monday.addDays(i + want[i])) << i;
}

TEST(NewTaskRules, TomorrowAcrossAClockChange) {
    qputenv("TZ", "Europe/London");
    tzset();
    const QDate change(2026, 3, 29); // 23 hours long there
    // The next calendar date is wanted, however many hours the day has.
    EXPECT_EQ(new_task::tomorrow(change), QDate(2026, 3, 30));
    qunsetenv("TZ");
    tzset();
}

TEST(NewTaskRules, SaveLabelAndBody) {
    const auto name = [](const QString &id) { return id == "me" ? QString("Me") : id.toUpper(); };
    // With nobody chosen the task is one's own, just as when only "me" is chosen.
    EXPECT_EQ(new_task::saveLabel({}, "me", name), "Add to my tasks");
    EXPECT_EQ(new_task::saveLabel({"me"}, "me", name), "Add to my tasks");
    // The first person is named and the others are only counted, oneself included.
    EXPECT_EQ(new_task::saveLabel({"b", "a", "me"}, "me", name), "Give task to B + 2");
    EXPECT_EQ(new_task::saveLabel({"b"}, "me", name), "Give task to B");

    new_task::Draft d;
    d.title = "  Fit it  ";
    // Order matters: the first becomes the assignee and the rest become co-workers in the order
    // given.
    d.people = {"b", "a", "me"};
    d.due = QDate(2026, 3, 11);
    d.time = QTime(9, 5);
    d.checklist = {"one", "two"};
    d.step = "s1";
    // Step and quotation are both set in the two drafts, and the general flag decides which is
    // sent: a draft that is not general keeps the step, a general one the quotation.
    d.quotation = "q1";
    QJsonObject b = new_task::body(d, "me");
    EXPECT_EQ(b.value("title").toString(), "Fit it");
    EXPECT_EQ(b.value("assignee_id").toString(), "b");
    EXPECT_EQ(b.value("co_worker_ids").toArray(), QJsonArray({"a", "me"}));
    // Sent in 24-hour form with a leading zero, unlike the times shown on screen.
    EXPECT_EQ(b.value("due_time").toString(), "09:05");
    EXPECT_EQ(b.value("priority").toString(), "none");
    EXPECT_EQ(b.value("step_id").toString(), "s1");
    EXPECT_FALSE(b.contains("quotation_id"));
    // An empty description is left out of the body, not sent as empty text.
    EXPECT_FALSE(b.contains("description"));
    EXPECT_TRUE(b.value("needs_approval").toBool());

    new_task::Draft g;
    g.general = true;
    g.quotation = "q1";
    g.step = "s1";
    g.time = QTime(17, 30); // no day: no time either
    g.urgent = true;
    b = new_task::body(g, "me");
    // Nobody was chosen, so the task falls to the person creating it.
    EXPECT_EQ(b.value("assignee_id").toString(), "me");
    EXPECT_TRUE(b.value("co_worker_ids").toArray().isEmpty());
    EXPECT_FALSE(b.contains("due_date"));
    EXPECT_FALSE(b.contains("due_time"));
    EXPECT_FALSE(b.contains("step_id"));
    EXPECT_EQ(b.value("quotation_id").toString(), "q1");
    EXPECT_EQ(b.value("priority").toString(), "high");
}

} // namespace
