/*
 * Builds the records of a project's plan from JSON. Each fromJson opens a JsonReader with the
 * layout of its own type, fills a fresh struct key by key and returns it by value, so the
 * functions share no state. The check calls validate a key without storing it. As operator==
 * compares stored fields alone, two answers that differ just in a checked key give equal records.
 */
#include "api/models/plan.h"
#include "api/json_reader.h"

StepAttachment StepAttachment::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<StepAttachment>);
    StepAttachment a;
    r.checkText("id");
    a.file = r.required<StoredFile>("file");
    r.checkTime("created_at");
    return a;
}

PlanStep PlanStep::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PlanStep>);
    PlanStep s;
    s.id = r.id("id");
    s.project = r.id("project");
    r.checkInteger("position");
    s.name = r.text("name");
    s.track = r.text("track");
    s.kind = r.text("kind");
    s.rule = r.text("rule");
    s.state = r.text("state");
    r.checkFlag("needs_check");
    r.checkOptTime("opened_at");
    s.handedInAt = r.optTime("handed_in_at");
    s.handedInBy = r.optional<UserBrief>("handed_in_by");
    s.checkedAt = r.optTime("checked_at");
    s.checkedBy = r.optional<UserBrief>("checked_by");
    s.returnReason = r.text("return_reason");
    s.clientApprovedOn = r.optDay("client_approved_on");
    r.checkOptTime("finished_at");
    r.checkOptional<UserBrief>("finished_by");
    s.note = r.text("note");
    // Total and done are kept, open is checked and dropped: with a total of 5, 2 open and 3 done,
    // the record holds 5 and 3.
    s.taskTotal = r.integer("task_total");
    r.checkInteger("task_open");
    s.taskDone = r.integer("task_done");
    s.workStarted = r.flag("work_started");
    s.allowedActions = r.texts("allowed_actions");
    s.blockers = r.texts("blockers");
    s.attachments = r.list<StepAttachment>("attachments");
    return s;
}

StepTemplate StepTemplate::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<StepTemplate>);
    StepTemplate t;
    t.id = r.id("id");
    r.checkInteger("position");
    t.name = r.text("name");
    t.track = r.text("track");
    t.kind = r.text("kind");
    r.checkText("rule");
    t.needsCheck = r.flag("needs_check");
    t.defaultOn = r.flag("default_on");
    return t;
}

PlanEvent PlanEvent::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PlanEvent>);
    PlanEvent e;
    r.checkText("id");
    e.type = r.text("type");
    r.checkText("step");
    // The record carries the step's name but not the text under "step", so an event cannot be
    // matched to a PlanStep by id.
    e.stepName = r.text("step_name");
    e.actor = r.optional<UserBrief>("actor");
    e.note = r.text("note");
    // "data" is ignored: any value is accepted.
    e.createdAt = r.time("created_at");
    return e;
}
