/*
 * Builds the purchase request records from JSON: the short card for lists, the full detail with
 * its lines and attachments, and the history events. Card and detail are separate structs with
 * separate readers, although they cover many of the same keys. Amounts and quantities stay texts
 * all the way through, so nothing is rounded or added up here.
 */
#include "api/models/purchase.h"
#include "api/json_reader.h"
#include "api/models/item_make_key.h"

PurchaseCard PurchaseCard::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PurchaseCard>);
    PurchaseCard c;
    c.id = r.id("id");
    r.checkText("org");
    c.kind = r.text("kind");
    c.project = r.optional<ProjectRef>("project");
    r.checkInteger("number");
    c.title = r.text("title");
    c.status = r.text("status");
    r.checkInteger("line_count");
    r.checkText("vendor");
    c.estimatedCost = r.text("estimated_cost");
    r.checkText("actual_cost");
    // The card keeps two of the three amounts, the estimate and this one; the actual cost is
    // validated and left to the detail.
    c.cost = r.text("cost");
    r.checkOptDay("needed_by");
    c.expectedOn = r.optDay("expected_on");
    c.requestedBy = r.required<UserBrief>("requested_by");
    r.checkInteger("attachment_count");
    r.checkTexts("allowed_actions");
    c.createdAt = r.time("created_at");
    r.checkTime("updated_at");
    return c;
}

// The reads from "id" to "updated_at" name the same keys as PurchaseCard, written out a second
// time because the detail stores more of them, such as number, vendor and neededBy. A change to a
// shared key has to be made in both functions.
PurchaseDetail PurchaseDetail::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PurchaseDetail>);
    PurchaseDetail d;
    d.id = r.id("id");
    r.checkText("org");
    d.kind = r.text("kind");
    d.project = r.optional<ProjectRef>("project");
    d.number = r.integer("number");
    d.title = r.text("title");
    d.status = r.text("status");
    r.checkInteger("line_count");
    d.vendor = r.text("vendor");
    d.estimatedCost = r.text("estimated_cost");
    d.actualCost = r.optText("actual_cost");
    d.cost = r.text("cost");
    d.neededBy = r.optDay("needed_by");
    d.expectedOn = r.optDay("expected_on");
    d.requestedBy = r.required<UserBrief>("requested_by");
    r.checkInteger("attachment_count");
    d.allowedActions = r.texts("allowed_actions");
    d.createdAt = r.time("created_at");
    r.checkTime("updated_at");
    // The records themselves are stored, while "line_count" above is just checked as an integer
    // and not compared with this list. Use the size of lines for the number of lines.
    d.lines = r.list<PurchaseLine>("lines");
    d.description = r.text("description");
    d.link = r.text("link");
    d.orderReference = r.text("order_reference");
    r.checkOptional<UserBrief>("approved_by");
    d.approvedAt = r.optTime("approved_at");
    d.orderedAt = r.optTime("ordered_at");
    d.receivedAt = r.optTime("received_at");
    r.checkOptTime("closed_at");
    d.closedReason = r.text("closed_reason");
    d.returnReason = r.text("return_reason");
    d.attachments = r.list<PurchaseAttachment>("attachments");
    return d;
}

PurchaseLine PurchaseLine::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PurchaseLine>);
    PurchaseLine l;
    r.checkText("id");
    r.checkInteger("position");
    l.item = r.text("item");
    l.specification = r.text(itemSpecificationKey);
    l.quantity = r.text("quantity");
    l.unit = r.text("unit");
    l.estimatedCost = r.text("estimated_cost");
    // Optional, because a line need not come from a material list; an empty optional is different
    // from an optional that holds an empty text.
    l.materialLine = r.optText("material_line");
    return l;
}

PurchaseAttachment PurchaseAttachment::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PurchaseAttachment>);
    PurchaseAttachment a;
    r.checkText("id");
    a.file = r.required<StoredFile>("file");
    a.isBill = r.flag("is_bill");
    a.createdAt = r.time("created_at");
    return a;
}

PurchaseEvent PurchaseEvent::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PurchaseEvent>);
    PurchaseEvent e;
    r.checkText("id");
    e.type = r.text("type");
    e.actor = r.optional<UserBrief>("actor");
    // Both statuses are validated and dropped, so the record tells what happened through type and
    // note, not which status the request moved between.
    r.checkText("from_status");
    r.checkText("to_status");
    e.note = r.text("note");
    // "data" is ignored: any value is accepted.
    e.createdAt = r.time("created_at");
    return e;
}
