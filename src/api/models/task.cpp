/*
 * Builds the task records from JSON: cards, details, checklist items, attachments, comments,
 * history events and the grouped "my work" answer. Card and detail share readTask, which takes the
 * detail as an optional pointer and does the extra reads when it is set. MyWork nests furthest: it
 * holds buckets, each bucket holds cards, and a card holds its people, project and step. Nothing
 * is shared between calls.
 */
#include "api/models/task.h"
#include "api/json_reader.h"

namespace {

// A card's keys, and a detail's too when d is given, in the order the answers carry
// them (sorted, as Qt writes an object), so that each is found where the search starts.
// The card only validates priority, needs_approval and allowed_actions; the detail
// keeps them.
void readTask(const JsonReader &r, TaskCard &c, TaskDetail *d) {
    // Read before the test on d so that a card's list is validated as well. For a card the local
    // list is simply discarded on return; for a detail it is moved into place, and must not be
    // used after that.
    QStringList actions = r.texts("allowed_actions");
    if (d) {
        d->allowedActions = std::move(actions);
        r.checkOptional<UserBrief>("approved_by");
        d->approvers = r.list<UserBrief>("approvers");
    }
    c.assignee = r.required<UserBrief>("assignee");
    r.checkInteger("attachment_count");
    // The detail's keys are split over several small blocks instead of one, to keep the sorted
    // order: "attachments" comes after "attachment_count" because '_' sorts before 's'. Put a new
    // key at its sorted place, even if that needs another test on d.
    if (d) {
        d->attachments = r.list<TaskAttachment>("attachments");
        r.checkOptTime("cancelled_at");
        d->checklist = r.list<ChecklistItem>("checklist");
    }
    c.checklistDone = r.integer("checklist_done");
    c.checklistTotal = r.integer("checklist_total");
    if (d) d->coWorkers = r.list<UserBrief>("co_workers");
    r.checkInteger("comment_count");
    if (d) r.checkOptTime("completed_at");
    r.checkTime("created_at");
    c.createdBy = r.required<UserBrief>("created_by");
    if (d) {
        d->declineReason = r.text("decline_reason");
        r.checkOptTime("declined_at");
        d->description = r.text("description");
    }
    c.dueAt = r.optTime("due_at");
    c.dueDate = r.optDay("due_date");
    c.dueTime = r.optText("due_time");
    if (d) r.checkOptTime("held_at");
    c.holdReason = r.text("hold_reason");
    c.id = r.id("id");
    c.isDeclined = r.flag("is_declined");
    c.isOverdue = r.flag("is_overdue");
    // Read once into a local for both cases: the key is validated for a card too, and a second
    // search for it is avoided for a detail.
    const bool needsApproval = r.flag("needs_approval");
    if (d) d->needsApproval = needsApproval;
    r.checkInteger("number");
    r.checkText("org");
    if (d)
        d->priority = r.text("priority");
    else
        r.checkText("priority");
    c.project = r.required<ProjectRef>("project");
    r.checkText("quotation");
    r.checkFlag("requires_proof");
    if (d) d->returnReason = r.text("return_reason");
    c.revisionCount = r.integer("revision_count");
    // This comes before "started_at" because '_' sorts before 'e', and both come before "status"
    // because 'r' sorts before 't'.
    r.checkOptDay("start_date");
    if (d) r.checkOptTime("started_at");
    c.status = r.text("status");
    c.step = r.optional<StepRef>("step");
    if (d) d->submittedAt = r.optTime("submitted_at");
    c.title = r.text("title");
    r.checkTime("updated_at");
}

} // namespace

TaskCard TaskCard::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskCard>);
    TaskCard c;
    // The null pointer selects the card's reads, so the keys that only a detail has are not asked
    // for.
    readTask(r, c, nullptr);
    return c;
}

TaskDetail TaskDetail::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskDetail>);
    TaskDetail d;
    // The same object goes in twice: as the TaskCard whose common fields are filled, and as the
    // detail that receives the rest. Both parameters therefore write to d, each to its own fields.
    readTask(r, d, &d);
    return d;
}

ChecklistItem ChecklistItem::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ChecklistItem>);
    ChecklistItem i;
    r.checkOptTime("done_at");
    r.checkOptional<UserBrief>("done_by");
    i.id = r.id("id");
    i.isDone = r.flag("is_done");
    r.checkInteger("position");
    i.text = r.text("text");
    return i;
}

TaskAttachment TaskAttachment::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<TaskAttachment>);
    TaskAttachment a;
    r.checkTime("created_at");
    a.file = r.required<StoredFile>("file");
    r.checkText("id");
    a.isProof = r.flag("is_proof");
    return a;
}

Comment Comment::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Comment>);
    Comment c;
    r.checkText("id");
    c.author = r.required<UserBrief>("author");
    c.body = r.text("body");
    // The edit time is validated but not kept, so the record does not show whether a comment was
    // edited.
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
    // The count is the server's own figure and is not compared with the list below. Code that
    // walks the tasks should go by the size of the list, not by this number.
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
    // All seven buckets and the summary are read as required, so an empty group still needs its
    // own bucket object. The groups are copied as sent: a task that appears in two of them becomes
    // two separate TaskCard values.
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
