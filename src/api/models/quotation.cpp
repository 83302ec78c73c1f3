/*
 * Builds the records for quotations and for expense claims from JSON. The quotation card and
 * detail run through one shared template for their common keys, and the detail then adds its
 * notes, files and project. Expenses are read in the same manner, with their receipts as nested
 * records, and the summary holds company-wide figures plus one PersonTotal per listed person.
 * Money stays text and is never calculated with.
 */
#include "api/models/quotation.h"
#include "api/json_reader.h"

namespace {

// The keys of a quotation card, which the detail shares.
template <typename Q> void readQuotationKeys(const JsonReader &r, Q &q) {
    // Q can be any struct with these field names. QuotationCard and QuotationDetail have no common
    // base, so the template binds to each by name: a field stored here must exist in both structs
    // with a fitting type, or one of the two calls does not compile.
    q.id = r.id("id");
    r.checkText("org");
    q.number = r.integer("number");
    q.client = r.text("client");
    q.title = r.text("title");
    q.status = r.text("status");
    q.revision = r.integer("revision");
    q.prepareBy = r.optDay("prepare_by");
    q.isLate = r.flag("is_late");
    q.sentAt = r.optTime("sent_at");
    r.checkOptTime("decided_at");
    r.check<UserBrief>("created_by");
    q.fileCount = r.integer("file_count");
    q.openTasks = r.integer("open_tasks");
    q.allowedActions = r.texts("allowed_actions");
    r.checkTime("created_at");
    r.checkTime("updated_at");
}

} // namespace

QuotationCard QuotationCard::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<QuotationCard>);
    QuotationCard q;
    readQuotationKeys(r, q);
    return q;
}

QuotationDetail QuotationDetail::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<QuotationDetail>);
    QuotationDetail q;
    // Fills the shared fields first through the same reader; the three reads below add what the
    // card does not have.
    readQuotationKeys(r, q);
    q.requirementNotes = r.text("requirement_notes");
    q.files = r.list<QuotationFile>("files");
    q.project = r.optional<ProjectRef>("project");
    return q;
}

QuotationFile QuotationFile::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<QuotationFile>);
    QuotationFile f;
    r.checkText("id");
    f.file = r.required<StoredFile>("file");
    f.revision = r.integer("revision");
    f.createdAt = r.time("created_at");
    return f;
}

ExpenseReceipt ExpenseReceipt::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ExpenseReceipt>);
    ExpenseReceipt e;
    e.id = r.id("id");
    e.file = r.required<StoredFile>("file");
    r.checkTime("created_at");
    return e;
}

Expense Expense::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Expense>);
    Expense e;
    e.id = r.id("id");
    r.checkText("org");
    r.checkInteger("number");
    e.user = r.required<UserBrief>("user");
    e.project = r.optional<ProjectRef>("project");
    e.spentOn = r.day("spent_on");
    e.amount = r.text("amount");
    e.description = r.text("description");
    e.status = r.text("status");
    e.paidOn = r.optDay("paid_on");
    // Who paid is validated but not kept; the record holds just when and how, in paidOn and
    // paidHow.
    r.checkOptional<UserBrief>("paid_by");
    e.paidHow = r.text("paid_how");
    r.checkOptTime("decided_at");
    e.decisionNote = r.text("decision_note");
    e.receipts = r.list<ExpenseReceipt>("receipts");
    e.allowedActions = r.texts("allowed_actions");
    r.checkTime("created_at");
    r.checkTime("updated_at");
    return e;
}

PersonTotal PersonTotal::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PersonTotal>);
    PersonTotal p;
    p.user = r.required<UserBrief>("user");
    // The two amounts of a person are checked and dropped, the count is kept: a waiting amount of
    // "1200.00" over 3 claims leaves waitingCount at 3 and no amount.
    r.checkText("waiting");
    p.waitingCount = r.integer("waiting_count");
    r.checkText("paid");
    return p;
}

ExpenseSummary ExpenseSummary::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ExpenseSummary>);
    ExpenseSummary s;
    // The period is validated but not stored, so a caller that shows the dates has to know them
    // from elsewhere.
    r.checkDay("date_from");
    r.checkDay("date_to");
    s.myWaiting = r.text("my_waiting");
    s.myPaid = r.text("my_paid");
    s.waiting = r.text("waiting");
    s.waitingCount = r.integer("waiting_count");
    s.paid = r.text("paid");
    s.people = r.list<PersonTotal>("people");
    return s;
}
