#include "api/models/task.h"
#include "api/json_reader.h"

namespace {

// The keys a card and a detail share, in their order. The card only validates
// priority, needs_approval and allowed_actions; the detail keeps them.
void readTaskKeys(const JsonReader &r, TaskCard &c, TaskDetail *d) {
    c.id = r.id("id");
    r.checkText("org");
    c.project = r.required<ProjectRef>("project");
    c.step = r.optional<StepRef>("step");
    r.checkText("quotation");
    r.checkInteger("number");
    c.title = r.text("title");
    c.status = r.text("status");
    if (d)
        d->priority = r.text("priority");
    else
        r.checkText("priority");
    c.assignee = r.required<UserBrief>("assignee");
    c.createdBy = r.required<UserBrief>("created_by");
    const bool needsApproval = r.flag("needs_approval");
    if (d) d->needsApproval = needsApproval;
    r.checkFlag("requires_proof");
    c.holdReason = r.text("hold_reason");
    r.checkOptDay("start_date");
    c.dueDate = r.optDay("due_date");
    c.dueTime = r.optText("due_time");
    c.dueAt = r.optTime("due_at");
    c.isOverdue = r.flag("is_overdue");
    c.isDeclined = r.flag("is_declined");
    c.revisionCount = r.integer("revision_count");
    c.checklistTotal = r.integer("checklist_total");
    c.checklistDone = r.integer("checklist_done");
    r.checkInteger("comment_count");
    r.checkInteger("attachment_count");
    QStringList actions = r.texts("allowed_actions");
    if (d) d->allowedActions = std::move(actions);
    r.checkTime("created_at");
    r.checkTime("updated_at");
}

} // namespace

TaskCard TaskCard::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskCard>);
    TaskCard c;
    readTaskKeys(r, c, nullptr);
    return c;
}

TaskDetail TaskDetail::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskDetail>);
    TaskDetail d;
    readTaskKeys(r, d, &d);
    d.description = r.text("description");
    d.coWorkers = r.list<UserBrief>("co_workers");
    d.approvers = r.list<UserBrief>("approvers");
    r.checkOptional<UserBrief>("approved_by");
    r.checkOptTime("started_at");
    d.submittedAt = r.optTime("submitted_at");
    r.checkOptTime("completed_at");
    r.checkOptTime("cancelled_at");
    r.checkOptTime("held_at");
    r.checkOptTime("declined_at");
    d.declineReason = r.text("decline_reason");
    d.returnReason = r.text("return_reason");
    d.checklist = r.list<ChecklistItem>("checklist");
    d.attachments = r.list<TaskAttachment>("attachments");
    return d;
}

ChecklistItem ChecklistItem::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ChecklistItem>);
    ChecklistItem i;
    i.id = r.id("id");
    i.text = r.text("text");
    i.isDone = r.flag("is_done");
    r.checkOptional<UserBrief>("done_by");
    r.checkOptTime("done_at");
    r.checkInteger("position");
    return i;
}

TaskAttachment TaskAttachment::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskAttachment>);
    TaskAttachment a;
    r.checkText("id");
    a.file = r.required<StoredFile>("file");
    a.isProof = r.flag("is_proof");
    r.checkTime("created_at");
    return a;
}

Comment Comment::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Comment>);
    Comment c;
    r.checkText("id");
    c.author = r.required<UserBrief>("author");
    c.body = r.text("body");
    r.checkOptTime("edited_at");
    c.createdAt = r.time("created_at");
    return c;
}

TaskEvent TaskEvent::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskEvent>);
    TaskEvent e;
    r.checkText("id");
    e.type = r.text("type");
    e.actor = r.optional<UserBrief>("actor");
    r.checkText("from_status");
    r.checkText("to_status");
    e.note = r.text("note");
    // "data" is ignored: any value is accepted.
    e.createdAt = r.time("created_at");
    return e;
}

TaskBucket TaskBucket::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskBucket>);
    TaskBucket b;
    b.count = r.integer("count");
    b.tasks = r.list<TaskCard>("tasks");
    return b;
}

MyWorkSummary MyWorkSummary::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<MyWorkSummary>);
    MyWorkSummary s;
    s.overdue = r.integer("overdue");
    s.dueToday = r.integer("due_today");
    return s;
}

MyWork MyWork::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<MyWork>);
    MyWork w;
    w.todo = r.required<TaskBucket>("todo");
    w.inProgress = r.required<TaskBucket>("in_progress");
    w.onHold = r.required<TaskBucket>("on_hold");
    w.waitingApproval = r.required<TaskBucket>("waiting_approval");
    w.toApprove = r.required<TaskBucket>("to_approve");
    w.assignedByMe = r.required<TaskBucket>("assigned_by_me");
    w.declined = r.required<TaskBucket>("declined");
    w.summary = r.required<MyWorkSummary>("summary");
    return w;
}
