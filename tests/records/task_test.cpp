/*
 * Checks how task records are read from JSON: cards, details, comments, events, the my-work answer
 * and checklist lines. The first tests run fromJson on members of task.json and compare the
 * resulting fields with known values. The rule tests start from the same members and pass them to
 * expectMutations, which learns only whether a read succeeds or throws ReadError, so results that
 * matter beyond that are asserted separately. Editing the fixture can therefore move several tests
 * at once. The last test builds its own text and reads it both from the tape and from Qt's object,
 * expecting one and the same error text.
 */
#include "api/models/task.h"
#include "record_test_support.h"

using namespace records_test;

namespace {
// Rows and lamps take cards; a detail must pass through unchanged.
QString cardSummary(const TaskCard &c) {
    // The arg overload taking several strings fills all places in one pass, so a "%1" inside a
    // hold reason is not expanded again. It accepts strings only, hence QString::number for the
    // count. An unset due date or time leaves its place empty, as in "t1||0||".
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(c.id, c.holdReason, QString::number(c.checklistDone), c.dueAt ? c.dueAt->toString(Qt::ISODate) : QString(),
             c.dueTime.value_or(QString()));
}
} // namespace

TEST(TaskRecords, FixtureReadsWhole) {
    const TaskCard c = TaskCard::fromJson(fixtureObject("task.json", "task_card"));
    EXPECT_EQ(c.id, "t1");
    EXPECT_EQ(c.project.name, "Pump house");
    // ASSERT rather than EXPECT, since the next line dereferences the optional; a failure here
    // ends the whole test, including the records below.
    ASSERT_TRUE(c.step);
    EXPECT_EQ(c.step->name, "Wiring");
    EXPECT_EQ(c.title, "Pull cable to panel");
    EXPECT_EQ(c.status, TaskCard::onHold);
    EXPECT_EQ(c.assignee.id, "u2");
    EXPECT_EQ(c.createdBy.id, "u1");
    EXPECT_EQ(c.holdReason, "Cable not delivered");
    EXPECT_EQ(c.dueDate, QDate(2024, 5, 3));
    EXPECT_EQ(c.dueTime, "17:30");
    ASSERT_TRUE(c.dueAt);
    // Compares the instant, whatever offset the text was sent with, while dueTime above stays the
    // plain text.
    EXPECT_EQ(c.dueAt->toUTC(), QDateTime(QDate(2024, 5, 3), QTime(12, 0), Qt::UTC));
    EXPECT_TRUE(c.isOverdue);
    EXPECT_FALSE(c.isDeclined);
    EXPECT_EQ(c.revisionCount, 1);
    EXPECT_EQ(c.checklistTotal, 3);
    EXPECT_EQ(c.checklistDone, 2);

    const TaskDetail d = TaskDetail::fromJson(fixtureObject("task.json", "task_detail"));
    EXPECT_FALSE(d.step);
    EXPECT_EQ(d.priority, "critical");
    EXPECT_TRUE(d.needsApproval);
    // The outer parentheses are needed: braces do not shield the comma from the preprocessor,
    // which would split the list into two macro arguments.
    EXPECT_EQ(d.allowedActions, (QStringList{"approve", "send_back"}));
    EXPECT_EQ(d.description, "Along the east wall");
    ASSERT_EQ(d.coWorkers.size(), 1);
    EXPECT_EQ(d.coWorkers[0].id, "u4");
    ASSERT_EQ(d.approvers.size(), 1);
    EXPECT_EQ(d.approvers[0].id, "u1");
    ASSERT_TRUE(d.submittedAt);
    EXPECT_EQ(d.submittedAt->toUTC(), QDateTime(QDate(2024, 5, 2), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(d.declineReason, "");
    EXPECT_EQ(d.returnReason, "Photos missing");
    ASSERT_EQ(d.checklist.size(), 2);
    EXPECT_EQ(d.checklist[0].id, "c1");
    EXPECT_EQ(d.checklist[0].text, "Lay tray");
    EXPECT_TRUE(d.checklist[0].isDone);
    EXPECT_FALSE(d.checklist[1].isDone);
    ASSERT_EQ(d.attachments.size(), 1);
    EXPECT_TRUE(d.attachments[0].isProof);
    EXPECT_EQ(d.attachments[0].file.size, 52000);

    const Comment n = Comment::fromJson(fixtureObject("task.json", "comment"));
    EXPECT_EQ(n.author.id, "u1");
    EXPECT_EQ(n.body, "Call the vendor");
    EXPECT_TRUE(n.createdAt.isValid());

    const TaskEvent e = TaskEvent::fromJson(fixtureObject("task.json", "task_event"));
    EXPECT_EQ(e.type, "held");
    // An event without an actor is valid and gives an empty optional; an actor of the wrong type
    // is an error, as EventsAndMyWork checks.
    EXPECT_FALSE(e.actor);
    EXPECT_EQ(e.note, "Cable not delivered");

    const MyWork w = MyWork::fromJson(fixtureObject("task.json", "my_work"));
    EXPECT_EQ(w.todo.count, 12); // held as sent, beside its one task
    ASSERT_EQ(w.todo.tasks.size(), 1);
    EXPECT_EQ(w.todo.tasks[0].title, "Survey");
    EXPECT_EQ(w.onHold.count, 0);
    EXPECT_TRUE(w.declined.tasks.isEmpty());
    EXPECT_EQ(w.toApprove.count, 2);
    EXPECT_EQ(w.summary.overdue, 3);
    EXPECT_EQ(w.summary.dueToday, 1);
}

TEST(TaskRecords, DetailStandsWhereACardIsExpected) {
    QJsonObject o = fixtureObject("task.json", "task_detail");
    const TaskDetail d = TaskDetail::fromJson(o);
    const TaskCard c = TaskCard::fromJson(o);
    // Binding to a card reference compiles only while a detail can stand in for a card, so this
    // line checks the types as well as the values.
    const TaskCard &asCard = d;
    EXPECT_EQ(cardSummary(asCard), cardSummary(c));
    // The equality above would also hold if both reads lost the same field, so the text is pinned
    // here. The due time keeps its seconds because it is held as text. The fixture must carry
    // due_at, as c.dueAt is dereferenced.
    EXPECT_EQ(cardSummary(d), "t1|Cable not delivered|1|" + c.dueAt->toString(Qt::ISODate) + "|17:30:00");
}

TEST(TaskRecords, CardRules) {
    const QJsonObject valid = fixtureObject("task.json", "task_card");
    // Optional means the key may be missing or null, not that its type is free: step reads when
    // absent or null but fails as a string. Likewise an unreadable due_at fails the card instead
    // of leaving the time empty, and a numeric id is not converted to text.
    expectMutations<TaskCard>(valid, {
                                         {"project", "absent", false},
                                         {"project", "null", false},
                                         {"assignee", "absent", false},
                                         {"created_by", "absent", false},
                                         {"created_at", "absent", false},
                                         {"updated_at", "absent", false},
                                         {"step", "absent", true},
                                         {"step", "null", true},
                                         {"step", R"("Wiring")", false},
                                         {"due_at", R"("tomorrow")", false},
                                         {"priority", "absent", true},
                                         {"priority", "2", false}, // validated though not held
                                         {"allowed_actions", "[1]", false}, // validated though not held
                                         {"needs_approval", R"("yes")", false},
                                         {"id", "31", false},
                                     });
    // The table changes one key at a time, so removing all three due keys together needs its own
    // object.
    QJsonObject noDue = valid;
    for (const char *key : {"due_date", "due_time", "due_at"}) noDue.remove(QLatin1StringView(key));
    const TaskCard c = TaskCard::fromJson(noDue);
    EXPECT_FALSE(c.dueDate || c.dueTime || c.dueAt);
}

TEST(TaskRecords, DetailRules) {
    const QJsonObject valid = fixtureObject("task.json", "task_detail");
    // The card's rules hold for a detail too, as the assignee row shows. One bad element fails its
    // whole list: the null after a good co-worker is not skipped.
    expectMutations<TaskDetail>(
        valid,
        {
            {"allowed_actions", "absent", true},
            {"priority", "2", false},
            {"checklist", R"([{"id":"c1","text":"x"}])", true}, // a checklist line needs no time
            {"checklist", "[null]", false},
            {"attachments", R"([{"file":{"uploaded_by":{},"created_at":"2024-05-01"}}])", false}, // no created_at
            {"co_workers", R"([{"id":"u4"},null])", false},
            {"approved_by", R"("u1")", false},
            {"declined_at", R"("2024-13-01")", false},
            {"assignee", "absent", false},
        });
    // The table shows only that the read succeeds; this shows that a missing key gives an empty
    // list.
    EXPECT_TRUE(TaskDetail::fromJson(with(valid, "allowed_actions", "absent")).allowedActions.isEmpty());
}

TEST(TaskRecords, EventsAndMyWork) {
    // The event's data may be any nested JSON, such as an array holding a number and an object,
    // while from_status must be text.
    expectMutations<TaskEvent>(fixtureObject("task.json", "task_event"), {
                                                                             {"data", R"({"a":[1,{}]})", true},
                                                                             {"actor", R"("system")", false},
                                                                             {"from_status", "1", false},
                                                                             {"created_at", "absent", false},
                                                                         });
    expectMutations<Comment>(fixtureObject("task.json", "comment"), {
                                                                        {"author", "absent", false},
                                                                        {"created_at", "absent", false},
                                                                    });
    const QJsonObject work = fixtureObject("task.json", "my_work");
    // A group must be present, but its own keys may be missing: "declined" reads as {} and fails
    // when absent.
    expectMutations<MyWork>(
        work, {
                  {"declined", "absent", false},
                  {"declined", "{}", true},
                  {"summary", "absent", false},
                  {"todo", R"({"tasks":[{"title":"no project"}]})", false}, // one broken card fails the whole answer
              });
}

// A person read only for its checks (who ticked a line) fails from the bytes exactly
// as from Qt's objects, though its texts are never made.
TEST(TaskRecords, ACheckedPersonFailsAsARead) {
    struct Case {
        const char *doneBy;
        const char *error; // "" when the line reads
    };
    // Errors are matched word for word, path included: a bad key inside the person is reported as
    // "done_by.id", a person of the wrong type as "done_by" alone. An empty id counts as missing,
    // and a null person is accepted.
    const Case cases[] = {
        {R"({"id":"u1","email":"a@b.test","full_name":"A"})", ""},
        {"null", ""},
        {R"({"id":""})", "done_by.id: required id is missing"},
        {R"({"email":"a@b.test"})", "done_by.id: required id is missing"},
        {R"({"id":7})", "done_by.id: expected a string, got a number"},
        {R"({"id":"u1","email":7})", "done_by.email: expected a string, got a number"},
        {R"({"id":"u1","avatar_url":[]})", "done_by.avatar_url: expected a string, got an array"},
        {R"("u1")", "done_by: expected an object, got a string"},
    };
    for (const Case &c : cases) {
        // The case is spliced in as raw JSON: "null" gives
        // {"id":"c1","text":"Line","done_by":null}.
        const QByteArray json = QByteArray(R"({"id":"c1","text":"Line","done_by":)") + c.doneBy + "}";
        // Turns a read into a comparable text, empty on success, to match the error column. Only
        // ReadError is caught; any other exception fails the test.
        const auto outcome = [](auto read) {
            try {
                read();
                return std::string();
            } catch (const ReadError &e) {
                // Copied into a string because the pointer from what() does not outlive the
                // exception.
                return std::string(e.what());
            }
        };
        const auto tape = JsonTape::read(json);
        // A case the tape declines could not test the byte path, so new cases must be plain JSON
        // without repeated keys.
        ASSERT_TRUE(tape) << json.constData();
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        // Index 0 is the root object. Both reads are held to the same literal, so a mismatch shows
        // which of the two ways went wrong.
        EXPECT_EQ(outcome([&] { ChecklistItem::fromJson(JsonSource(*tape, 0)); }), c.error) << json.constData();
        EXPECT_EQ(outcome([&] { ChecklistItem::fromJson(o); }), c.error) << json.constData();
    }
}
