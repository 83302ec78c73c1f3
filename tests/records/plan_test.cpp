/*
 * Checks how plan steps, step templates and plan events are built from JSON. The first test reads
 * one fixture object of each kind from plan.json and compares what the record holds, so a change
 * to that fixture has to be matched here. The other tests start from a valid object, change one
 * key at a time and state whether the read should still succeed. Where success alone says too
 * little, the changed object is read again and the value itself is compared.
 */
#include "api/models/plan.h"
#include "record_test_support.h"

using namespace records_test;

TEST(PlanRecords, FixtureReadsWhole) {
    const PlanStep s = PlanStep::fromJson(fixtureObject("plan.json", "plan_step"));
    EXPECT_EQ(s.id, "s1");
    EXPECT_EQ(s.project, "p1");
    EXPECT_EQ(s.name, "Panel design");
    EXPECT_EQ(s.track, "hardware");
    EXPECT_EQ(s.kind, "work");
    EXPECT_EQ(s.rule, "material_list");
    EXPECT_EQ(s.state, PlanStep::waitingCheck);
    // ASSERT ends the test here when the time is missing, because the next line dereferences the
    // optional.
    ASSERT_TRUE(s.handedInAt);
    EXPECT_EQ(s.handedInAt->toUTC(), QDateTime(QDate(2024, 4, 20), QTime(16, 0), Qt::UTC));
    ASSERT_TRUE(s.handedInBy);
    EXPECT_EQ(s.handedInBy->id, "u2");
    EXPECT_FALSE(s.checkedAt || s.checkedBy);
    EXPECT_EQ(s.returnReason, "Label the breakers");
    // An empty optional does not equal a date, so this comparison also proves that the day is
    // present.
    EXPECT_EQ(s.clientApprovedOn, QDate(2024, 4, 22));
    EXPECT_EQ(s.note, "Second try");
    EXPECT_EQ(s.taskTotal, 4);
    EXPECT_EQ(s.taskDone, 3);
    EXPECT_TRUE(s.workStarted);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces; the single blocker on the next line has no such comma.
    EXPECT_EQ(s.allowedActions, (QStringList{"approve", "rename"}));
    EXPECT_EQ(s.blockers, QStringList{"Two tasks open"});
    ASSERT_EQ(s.attachments.size(), 1);
    EXPECT_EQ(s.attachments[0].file.name, "panel.pdf");

    const StepTemplate t = StepTemplate::fromJson(fixtureObject("plan.json", "step_template"));
    EXPECT_EQ(t.id, "t1");
    EXPECT_EQ(t.name, "Client sign-off");
    EXPECT_EQ(t.track, "common");
    EXPECT_EQ(t.kind, "client");
    EXPECT_TRUE(t.needsCheck);
    EXPECT_TRUE(t.defaultOn);

    const PlanEvent e = PlanEvent::fromJson(fixtureObject("plan.json", "plan_event"));
    EXPECT_EQ(e.type, "sent_back");
    EXPECT_EQ(e.stepName, "Panel design");
    ASSERT_TRUE(e.actor);
    EXPECT_EQ(e.actor->id, "u3");
    EXPECT_EQ(e.note, "Label the breakers");
    EXPECT_EQ(e.createdAt.toUTC(), QDateTime(QDate(2024, 4, 21), QTime(10, 0), Qt::UTC));
}

TEST(PlanRecords, EmptyStep) {
    EXPECT_FALSE(reads<PlanStep>({})); // a step needs its id and its project's
    const PlanStep s = PlanStep::fromJson(QJsonObject{{"id", "s1"}, {"project", "p1"}});
    EXPECT_TRUE(s.name.isEmpty() && s.state.isEmpty() && s.note.isEmpty());
    EXPECT_FALSE(s.handedInAt || s.handedInBy || s.checkedAt || s.checkedBy || s.clientApprovedOn);
    // Missing counts read as 0 instead of failing, while the missing times above stay empty
    // optionals.
    EXPECT_EQ(s.taskTotal + s.taskDone, 0);
    EXPECT_FALSE(s.workStarted);
    EXPECT_TRUE(s.allowedActions.isEmpty() && s.blockers.isEmpty() && s.attachments.isEmpty());
}

TEST(PlanRecords, StepRules) {
    const QJsonObject valid = fixtureObject("plan.json", "plan_step");
    // Each row puts a JSON text in place of one key, or drops the key for "absent", and its last
    // value says whether the read should pass. A person is an object or null, so the bare id "u2"
    // fails. In the first attachments row the file has its created_at but the attachment around it
    // has none.
    expectMutations<PlanStep>(valid, {
                                         {"handed_in_by", "null", true},
                                         {"handed_in_by", R"("u2")", false},
                                         {"finished_by", R"("u1")", false}, // validated though not held
                                         {"needs_check", "absent", true},
                                         {"needs_check", R"("yes")", false},
                                         {"attachments", R"([{"file":{"uploaded_by":{},"created_at":"2024-04-20"}}])",
                                          false}, // no created_at
                                         {"attachments", R"([{"created_at":"2024-04-20"}])", false}, // no file
                                         {"client_approved_on", R"("2024-04-22T23:30:00-08:00")", true},
                                     });
    EXPECT_FALSE(PlanStep::fromJson(with(valid, "handed_in_by", "null")).handedInBy);
    // A date and time in a day key keeps the date as written, not moved to this zone.
    EXPECT_EQ(PlanStep::fromJson(with(valid, "client_approved_on", R"("2024-04-22T23:30:00-08:00")")).clientApprovedOn,
              QDate(2024, 4, 22));
}

TEST(PlanRecords, TemplateAndEventRules) {
    const QJsonObject t = fixtureObject("plan.json", "step_template");
    // Flags are not converted from other types: neither 1 nor the text "true" will do.
    expectMutations<StepTemplate>(t, {
                                         {"rule", "absent", true},
                                         {"rule", R"("material_list")", true},
                                         {"rule", "3", false},
                                         {"default_on", "1", false},
                                         {"default_on", R"("true")", false},
                                     });
    // The fixture's own default_on is true, so the false seen here comes from the missing key.
    EXPECT_FALSE(StepTemplate::fromJson(with(t, "default_on", "absent")).defaultOn);
    EXPECT_FALSE(StepTemplate::fromJson(with(t, "default_on", "false")).defaultOn);

    // The event's data is not held to one shape: a list with a null in it passes, and so does a
    // missing key. A number for step still fails.
    expectMutations<PlanEvent>(fixtureObject("plan.json", "plan_event"), {
                                                                             {"created_at", "absent", false},
                                                                             {"data", "[1,null]", true},
                                                                             {"data", "absent", true},
                                                                             {"actor", "null", true},
                                                                             {"step", "1", false},
                                                                         });
}
