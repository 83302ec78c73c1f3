/*
 * Builds the project records from JSON: the project itself, its overview page, its meetings and
 * its material lines. The larger records are put together from smaller ones: ProjectOverview asks
 * the reader for a Project, two sets of list figures and an optional Meeting, and each type names
 * the keys of its own level. Many keys are validated and then dropped, and a few types exist for
 * that purpose alone. No function keeps state between calls.
 */
#include "api/models/project.h"
#include "api/json_reader.h"
#include "api/models/item_make_key.h"

StepRef StepRef::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<StepRef>);
    StepRef s;
    r.checkText("id");
    r.checkText("kind");
    s.name = r.text("name");
    r.checkInteger("position");
    r.checkText("state");
    r.checkText("track");
    return s;
}

// The struct has no fields, so the empty value returned says just that the keys were gone through.
// Any two QuotationRef values compare equal.
QuotationRef QuotationRef::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<QuotationRef>);
    r.checkText("id");
    r.checkInteger("number");
    r.checkText("title");
    return {};
}

Project Project::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Project>);
    Project p;
    p.id = r.id("id");
    r.checkText("org");
    r.checkText("kind");
    p.name = r.text("name");
    r.checkText("description");
    p.client = r.text("client");
    p.color = r.text("color");
    p.status = r.text("status");
    r.checkOptDay("start_date");
    r.checkOptDay("due_date");
    p.manager = r.required<UserBrief>("manager");
    p.helpers = r.list<UserBrief>("helpers");
    p.checker = r.optional<UserBrief>("checker");
    // Validated as a QuotationRef when there is one, but Project has no field for it: a caller
    // cannot tell from the record whether the project came from a quotation.
    r.checkOptional<QuotationRef>("quotation");
    p.myJob = r.optText("my_job");
    r.checkFlag("can_run");
    p.canChangePlan = r.flag("can_change_plan");
    r.checkInteger("progress");
    r.checkList<StepRef>("current_steps");
    // The counts and the name lists below are separate keys, copied independently. Nothing here
    // ties stepsWaiting to the length of waitingSteps, so do not use one as an index limit for the
    // other.
    p.stepsTotal = r.integer("steps_total");
    p.stepsDone = r.integer("steps_done");
    p.stepsWorking = r.integer("steps_working");
    p.stepsWaiting = r.integer("steps_waiting");
    p.workingSteps = r.texts("working_steps");
    p.waitingSteps = r.texts("waiting_steps");
    r.checkInteger("task_total");
    p.taskOpen = r.integer("task_open");
    r.checkInteger("task_done");
    p.taskOverdue = r.integer("task_overdue");
    p.poState = r.text("po_state");
    p.warnings = r.texts("warnings");
    r.checkOptTime("closed_at");
    r.checkTime("created_at");
    r.checkTime("updated_at");
    return p;
}

ListFigures ListFigures::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ListFigures>);
    ListFigures f;
    f.lines = r.integer("lines");
    f.notRequested = r.integer("not_requested");
    r.checkInteger("received");
    return f;
}

BothLists BothLists::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<BothLists>);
    BothLists b;
    b.material = r.required<ListFigures>("material");
    b.component = r.required<ListFigures>("component");
    return b;
}

TaskCounts TaskCounts::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskCounts>);
    // The keys differ but the kind does not, so one loop checks all six as integers. The loop
    // variable is a plain character pointer, hence the explicit wrapping into a JsonKey.
    for (const char *key : {"todo", "in_progress", "on_hold", "waiting_approval", "done", "overdue"})
        r.checkInteger(JsonKey(QLatin1StringView(key)));
    return {};
}

PurchaseCounts PurchaseCounts::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PurchaseCounts>);
    r.checkInteger("waiting_for_approval");
    r.checkInteger("open");
    return {};
}

Meeting Meeting::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Meeting>);
    Meeting m;
    m.id = r.id("id");
    r.checkText("project");
    m.heldOn = r.day("held_on");
    r.checkText("title");
    m.attendees = r.text("attendees");
    m.points = r.text("points");
    m.decisions = r.text("decisions");
    m.createdBy = r.required<UserBrief>("created_by");
    m.canEdit = r.flag("can_edit");
    r.checkTime("created_at");
    r.checkTime("updated_at");
    return m;
}

ProjectOverview ProjectOverview::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ProjectOverview>);
    ProjectOverview o;
    o.project = r.required<Project>("project");
    r.checkList<StepRef>("steps");
    // Tasks and purchases are checked through their empty types and not stored, so an overview in
    // which just these counts changed equals the earlier one.
    r.check<TaskCounts>("tasks");
    r.check<PurchaseCounts>("purchases");
    o.lists = r.required<BothLists>("lists");
    o.lastMeeting = r.optional<Meeting>("last_meeting");
    r.checkInteger("meeting_count");
    return o;
}

MaterialLine MaterialLine::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<MaterialLine>);
    MaterialLine l;
    l.id = r.id("id");
    r.checkText("project");
    l.kind = r.text("kind");
    r.checkInteger("position");
    l.item = r.text("item");
    // The key comes from a shared constant, which PurchaseLine in purchase.cpp uses too: changing
    // it changes what both records read.
    l.specification = r.text(itemSpecificationKey);
    l.quantity = r.text("quantity");
    l.unit = r.text("unit");
    l.estimatedCost = r.optText("estimated_cost");
    l.inStock = r.flag("in_stock");
    r.checkText("note");
    l.state = r.text("state");
    // Kept as a raw object instead of a typed record, because its values may arrive as different
    // kinds. This call does not look at the keys inside; whoever reads them has to allow for that.
    l.purchase = r.optObject("purchase");
    r.check<UserBrief>("created_by");
    r.checkTime("created_at");
    r.checkTime("updated_at");
    return l;
}
