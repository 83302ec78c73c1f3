#include "api/models/purchase.h"
#include "api/json_reader.h"

PurchaseCard PurchaseCard::fromJson(const QJsonObject &json) {
    const JsonReader r(json);
    PurchaseCard c;
    c.id = r.id("id");
    r.optText("org");
    c.kind = r.text("kind");
    c.project = r.optional<ProjectRef>("project");
    r.integer("number");
    c.title = r.text("title");
    c.status = r.text("status");
    r.integer("line_count");
    r.optText("vendor");
    c.estimatedCost = r.text("estimated_cost");
    r.optText("actual_cost");
    c.cost = r.text("cost");
    r.optDay("needed_by");
    c.expectedOn = r.optDay("expected_on");
    c.requestedBy = r.required<UserBrief>("requested_by");
    r.integer("attachment_count");
    r.texts("allowed_actions");
    c.createdAt = r.time("created_at");
    r.time("updated_at");
    return c;
}

PurchaseDetail PurchaseDetail::fromJson(const QJsonObject &json) {
    const JsonReader r(json);
    PurchaseDetail d;
    d.id = r.id("id");
    r.optText("org");
    d.kind = r.text("kind");
    d.project = r.optional<ProjectRef>("project");
    d.number = r.integer("number");
    d.title = r.text("title");
    d.status = r.text("status");
    r.integer("line_count");
    d.vendor = r.text("vendor");
    d.estimatedCost = r.text("estimated_cost");
    d.actualCost = r.optText("actual_cost");
    d.cost = r.text("cost");
    d.neededBy = r.optDay("needed_by");
    d.expectedOn = r.optDay("expected_on");
    d.requestedBy = r.required<UserBrief>("requested_by");
    r.integer("attachment_count");
    d.allowedActions = r.texts("allowed_actions");
    d.createdAt = r.time("created_at");
    r.time("updated_at");
    d.lines = r.list<PurchaseLine>("lines");
    d.description = r.text("description");
    d.link = r.text("link");
    d.orderReference = r.text("order_reference");
    r.optional<UserBrief>("approved_by");
    d.approvedAt = r.optTime("approved_at");
    d.orderedAt = r.optTime("ordered_at");
    d.receivedAt = r.optTime("received_at");
    r.optTime("closed_at");
    d.closedReason = r.text("closed_reason");
    d.returnReason = r.text("return_reason");
    d.attachments = r.list<PurchaseAttachment>("attachments");
    return d;
}

PurchaseLine PurchaseLine::fromJson(const QJsonObject &json) {
    const JsonReader r(json);
    PurchaseLine l;
    r.optText("id");
    r.integer("position");
    l.item = r.text("item");
    l.specification = r.text("specification");
    l.quantity = r.text("quantity");
    l.unit = r.text("unit");
    l.estimatedCost = r.text("estimated_cost");
    l.materialLine = r.optText("material_line");
    return l;
}

PurchaseAttachment PurchaseAttachment::fromJson(const QJsonObject &json) {
    const JsonReader r(json);
    PurchaseAttachment a;
    r.optText("id");
    a.file = r.required<StoredFile>("file");
    a.isBill = r.flag("is_bill");
    a.createdAt = r.time("created_at");
    return a;
}

PurchaseEvent PurchaseEvent::fromJson(const QJsonObject &json) {
    const JsonReader r(json);
    PurchaseEvent e;
    r.optText("id");
    e.type = r.text("type");
    e.actor = r.optional<UserBrief>("actor");
    r.optText("from_status");
    r.optText("to_status");
    e.note = r.text("note");
    // "data" is ignored: any value is accepted.
    e.createdAt = r.time("created_at");
    return e;
}
