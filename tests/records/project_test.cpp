/*
 * Checks how projects, project overviews, meetings and material lines are built from JSON. Fixture
 * objects from project.json are first read whole and compared value by value. After that, single
 * keys are dropped or given another type to show which ones a record needs and which may be
 * missing. Nested records follow their own rules inside the outer one, so a broken meeting fails
 * the overview that carries it. Missing lists become empty lists, while some missing single values
 * stay empty optionals.
 */
#include "api/models/project.h"
#include "record_test_support.h"

using namespace records_test;

TEST(ProjectRecords, FixtureReadsWhole) {
    const Project p = Project::fromJson(fixtureObject("project.json", "project"));
    EXPECT_EQ(p.id, "p1");
    EXPECT_EQ(p.name, "Pump house");
    EXPECT_EQ(p.client, "City Water Board");
    EXPECT_EQ(p.color, "#1f77b4");
    EXPECT_EQ(p.status, "active");
    EXPECT_EQ(p.manager.id, "u1");
    ASSERT_EQ(p.helpers.size(), 1);
    EXPECT_EQ(p.helpers[0].fullName, "Vikram Shah");
    ASSERT_TRUE(p.checker);
    EXPECT_EQ(p.checker->id, "u3");
    EXPECT_EQ(p.myJob, "manager");
    EXPECT_TRUE(p.canChangePlan);
    EXPECT_EQ(p.stepsTotal, 8);
    EXPECT_EQ(p.stepsDone, 3);
    EXPECT_EQ(p.stepsWorking, 1);
    EXPECT_EQ(p.stepsWaiting, 1);
    EXPECT_EQ(p.workingSteps, QStringList{"Wiring"});
    EXPECT_EQ(p.waitingSteps, QStringList{"Panel design"});
    EXPECT_EQ(p.taskOpen, 7);
    EXPECT_EQ(p.taskOverdue, 2);
    EXPECT_EQ(p.poState, "received");
    EXPECT_EQ(p.warnings, QStringList{"Checker not set for software"});

    const ProjectOverview o = ProjectOverview::fromJson(fixtureObject("project.json", "project_overview"));
    EXPECT_EQ(o.project.id, "p1");
    // The project inside an overview may come without helpers, although the full project fixture
    // above has one.
    EXPECT_TRUE(o.project.helpers.isEmpty());
    EXPECT_EQ(o.lists.material.lines, 12);
    EXPECT_EQ(o.lists.material.notRequested, 4);
    EXPECT_EQ(o.lists.component.lines, 5);
    ASSERT_TRUE(o.lastMeeting);
    EXPECT_EQ(o.lastMeeting->heldOn, QDate(2024, 5, 1));

    const Meeting m = Meeting::fromJson(fixtureObject("project.json", "meeting"));
    EXPECT_EQ(m.id, "mt1");
    EXPECT_EQ(m.heldOn, QDate(2024, 5, 1));
    EXPECT_EQ(m.attendees, "Asha, Vikram");
    EXPECT_EQ(m.points, "Panel delay");
    EXPECT_EQ(m.decisions, "Order today");
    EXPECT_EQ(m.createdBy.id, "u1");
    EXPECT_TRUE(m.canEdit);

    const MaterialLine l = MaterialLine::fromJson(fixtureObject("project.json", "material_line"));
    EXPECT_EQ(l.id, "ml1");
    EXPECT_EQ(l.kind, "material");
    EXPECT_EQ(l.item, "Copper cable");
    EXPECT_EQ(l.specification, "4 sq mm");
    // Quantities and costs are compared as texts, so their digits stay as sent: "120.5" and "0.00"
    // are not turned into numbers.
    EXPECT_EQ(l.quantity, "120.5");
    EXPECT_EQ(l.unit, "m");
    EXPECT_EQ(l.estimatedCost, "0.00");
    EXPECT_FALSE(l.inStock);
    EXPECT_EQ(l.state, "requested");
}

TEST(ProjectRecords, ProjectRules) {
    const QJsonObject valid = fixtureObject("project.json", "project");
    // Optional does not mean unchecked: the quotation may be an object, but a bare id fails the
    // whole project. One wrong element is enough to fail a list, as the 3 among the warnings does.
    // Days are written year first, so "01/04/2024" is refused.
    expectMutations<Project>(valid, {
                                        {"manager", "absent", false},
                                        {"created_at", "absent", false},
                                        {"updated_at", "absent", false},
                                        {"warnings", R"(["a",3])", false},
                                        {"checker", "null", true},
                                        {"quotation", "{}", true},
                                        {"quotation", R"("q1")", false}, // validated though not held
                                        {"current_steps", "[{}]", true},
                                        {"current_steps", R"(["Wiring"])", false},
                                        {"progress", R"("40")", false},
                                        {"start_date", R"("01/04/2024")", false},
                                    });
    // The keys are removed from a copy, all at once, to show that a project can be read with none
    // of them.
    QJsonObject bare = valid;
    for (const char *key : {"helpers", "working_steps", "waiting_steps", "warnings", "checker", "my_job"})
        bare.remove(QLatin1StringView(key));
    const Project p = Project::fromJson(bare);
    EXPECT_TRUE(p.helpers.isEmpty() && p.workingSteps.isEmpty() && p.waitingSteps.isEmpty() && p.warnings.isEmpty());
    // Both are optionals, so this asks whether a value is present and not whether a text is empty.
    EXPECT_FALSE(p.checker || p.myJob);
}

TEST(ProjectRecords, OverviewNeedsItsParts) {
    const QJsonObject valid = fixtureObject("project.json", "project_overview");
    // The lists object needs both of its parts, but each part may be empty, so
    // {"material":{},"component":{}} passes while material alone does not. A last meeting may be
    // null, yet once it is given it has to be a whole meeting: an id alone fails.
    expectMutations<ProjectOverview>(valid, {
                                                {"tasks", "absent", false},
                                                {"purchases", "absent", false},
                                                {"lists", "absent", false},
                                                {"lists", R"({"material":{}})", false},
                                                {"lists", R"({"material":{},"component":{}})", true},
                                                {"tasks", R"({"done":"13"})", false},
                                                {"last_meeting", "null", true},
                                                {"last_meeting", R"({"id":"mt1"})", false},
                                                {"meeting_count", "absent", true},
                                            });
    EXPECT_FALSE(ProjectOverview::fromJson(with(valid, "last_meeting", "null")).lastMeeting);
    // Figures that are missing read as 0, which is why the row above with two empty parts is
    // accepted.
    const ListFigures empty = ListFigures::fromJson(QJsonObject{});
    EXPECT_EQ(empty.lines, 0);
    EXPECT_EQ(empty.notRequested, 0);
}

TEST(ProjectRecords, MeetingNeedsItsDayAndAuthor) {
    // The day has to be in the year-first form, so "1 May" fails although a person could read it.
    // A number is not turned into a text for the title.
    expectMutations<Meeting>(fixtureObject("project.json", "meeting"), {
                                                                           {"held_on", "absent", false},
                                                                           {"held_on", R"("1 May")", false},
                                                                           {"created_by", "absent", false},
                                                                           {"updated_at", "absent", false},
                                                                           {"title", "5", false},
                                                                       });
}

TEST(ProjectRecords, MaterialLineRules) {
    const QJsonObject valid = fixtureObject("project.json", "material_line");
    // A cost may be missing, but when it is there it must be a text: the number 0 fails. A
    // purchase is an object or null, and an empty list does not count as none.
    expectMutations<MaterialLine>(valid, {
                                             {"estimated_cost", "absent", true},
                                             {"estimated_cost", "0", false},
                                             {"purchase", "null", true},
                                             {"purchase", "[]", false},
                                             {"created_by", "absent", false},
                                             {"created_by", R"("u1")", false},
                                             {"created_at", "absent", false},
                                             {"updated_at", "absent", false},
                                         });
    // A missing cost stays distinct from a cost of zero: here the optional is empty, while the
    // fixture's "0.00" is a value.
    EXPECT_FALSE(MaterialLine::fromJson(with(valid, "estimated_cost", "absent")).estimatedCost);
    EXPECT_FALSE(MaterialLine::fromJson(with(valid, "purchase", "null")).purchase);

    // The purchase is kept as sent; its id, number and status are read as texts.
    const MaterialLine l = MaterialLine::fromJson(valid);
    // The checks below dereference the purchase, so the test has to stop here if there is none.
    ASSERT_TRUE(l.purchase);
    EXPECT_EQ(jsonText(*l.purchase, QLatin1StringView("id")), "42");
    EXPECT_EQ(jsonText(*l.purchase, QLatin1StringView("number")), "7");
    EXPECT_EQ(jsonText(*l.purchase, QLatin1StringView("status")), "requested");
    // A key that is not there gives an empty text and no error, so a caller can't tell it from an
    // empty value.
    EXPECT_EQ(jsonText(*l.purchase, QLatin1StringView("missing")), "");
}
