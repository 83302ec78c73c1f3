/*
 * Reads the dashboard overview, project money and people's figures from JSON into records, one
 * fromJson for each type. Large records are built from smaller ones: the overview from its people,
 * a project's finances from its payments, the people's statistics from one row per person. Many
 * figures are checked without being stored, and several record types have no fields at all: they
 * exist so that their part of the answer has a type to be checked as. Amounts stay texts from the
 * answer to the field, and nothing here adds, rounds or compares them.
 */
#include "api/models/numbers.h"
#include "api/json_reader.h"

namespace {
// Checks a run of whole-number keys and stores none of them. The keys arrive as plain pointers, so
// each is wrapped as a Latin-1 view before it becomes a JsonKey; keep them ASCII. The list holds
// only pointers, which is enough because the callers pass string literals, and those live as long
// as the program.
void integers(const JsonReader &r, std::initializer_list<const char *> keys) {
    for (const char *key : keys) r.checkInteger(JsonKey(QLatin1StringView(key)));
}
} // namespace

OverviewTasks OverviewTasks::fromJson(const JsonSource &json) {
    // The reader is a temporary bound to the helper's const reference, so it lives until the call
    // has finished. A named reader is needed only where other kinds of value are checked too, as
    // in OverviewProject.
    integers(JsonReader(json, jsonLayout<OverviewTasks>), {"open", "todo", "in_progress", "on_hold", "waiting_approval",
                                                           "overdue", "due_today", "declined", "done_this_week"});
    // The record has no fields, so any two of them compare equal. To show one of these counters,
    // give it a field and read it with integer instead of listing it above.
    return {};
}

OverviewQuotations OverviewQuotations::fromJson(const JsonSource &json) {
    integers(JsonReader(json, jsonLayout<OverviewQuotations>), {"preparing", "sent", "approved_without_project"});
    return {};
}

OverviewPurchases OverviewPurchases::fromJson(const JsonSource &json) {
    integers(JsonReader(json, jsonLayout<OverviewPurchases>), {"waiting_for_approval", "open"});
    return {};
}

OverviewProject OverviewProject::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<OverviewProject>);
    r.checkText("id");
    r.checkText("name");
    r.checkText("color");
    r.checkText("client");
    // Current steps are a list of texts, unlike the single texts around them, hence the plural
    // call.
    r.checkTexts("current_steps");
    r.checkFlag("waiting_for_check");
    r.checkText("po_state");
    integers(r, {"total", "open", "done", "overdue", "progress"});
    return {};
}

OverviewPerson OverviewPerson::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<OverviewPerson>);
    OverviewPerson p;
    p.user = r.required<UserBrief>("user");
    r.checkText("role");
    p.open = r.integer("open");
    p.overdue = r.integer("overdue");
    r.checkInteger("waiting_approval");
    p.doneThisWeek = r.integer("done_this_week");
    return p;
}

OrgOverview OrgOverview::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<OrgOverview>);
    OrgOverview o;
    // Only the people end up in the result. Tasks, projects, purchases and quotations are checked
    // as their own record types and then dropped, so OrgOverview compares equal when only those
    // parts differ.
    r.check<OverviewTasks>("tasks");
    o.people = r.list<OverviewPerson>("people");
    r.checkList<OverviewProject>("projects");
    r.check<OverviewPurchases>("purchases");
    r.check<OverviewQuotations>("quotations");
    return o;
}

Payment Payment::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Payment>);
    Payment p;
    p.id = r.id("id");
    p.label = r.text("label");
    // Stays a decimal text, since a double cannot hold most decimal fractions exactly: 0.10 would
    // already be slightly off. Code that needs to calculate must convert it itself.
    p.amount = r.text("amount");
    p.dueDate = r.optDay("due_date");
    p.receivedOn = r.optDay("received_on");
    p.isReceived = r.flag("is_received");
    p.reference = r.text("reference");
    r.checkText("note");
    r.checkOptional<UserBrief>("recorded_by");
    r.checkTime("created_at");
    return p;
}

FinanceProject FinanceProject::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FinanceProject>);
    FinanceProject p;
    p.id = r.id("id");
    p.name = r.text("name");
    r.checkText("client");
    p.color = r.text("color");
    p.status = r.text("status");
    return p;
}

FinanceDetail FinanceDetail::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FinanceDetail>);
    FinanceDetail f;
    // The project is checked but not kept, so the caller must already know which project these
    // figures belong to. FinanceRow does keep it, because its rows stand side by side.
    r.check<FinanceProject>("project");
    f.poState = r.text("po_state");
    // Read separately from poState, which has its own "not_needed" word. Nothing here makes the
    // two agree; both are taken as sent.
    f.poNotNeeded = r.flag("po_not_needed");
    f.poNumber = r.text("po_number");
    f.poValue = r.text("po_value");
    f.poDate = r.optDay("po_date");
    f.received = r.text("received");
    r.checkText("expected");
    f.outstanding = r.text("outstanding");
    r.checkText("overdue_amount");
    r.checkOptDay("next_due_date");
    f.spent = r.text("spent");
    f.committed = r.text("committed");
    f.expenses = r.text("expenses");
    f.expensesWaiting = r.text("expenses_waiting");
    f.margin = r.text("margin");
    r.checkText("payment_status");
    f.canEdit = r.flag("can_edit");
    f.poFile = r.optional<StoredFile>("po_file");
    r.checkText("notes");
    f.payments = r.list<Payment>("payments");
    return f;
}

FinanceStatusCounts FinanceStatusCounts::fromJson(const JsonSource &json) {
    integers(JsonReader(json, jsonLayout<FinanceStatusCounts>),
             {"no_order", "pending", "part_paid", "overdue", "paid"});
    return {};
}

FinanceSummary FinanceSummary::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FinanceSummary>);
    FinanceSummary s;
    s.poValue = r.text("po_value");
    s.received = r.text("received");
    s.outstanding = r.text("outstanding");
    // These six amounts are texts like the three kept above, so they are checked as texts. The
    // helper integers would be the wrong check for them.
    for (const char *key : {"overdue_amount", "spent", "committed", "expenses", "expenses_waiting", "margin"})
        r.checkText(JsonKey(QLatin1StringView(key)));
    r.checkInteger("po_waiting");
    // Here "count" is an object holding one number per payment status, not a single number as in a
    // Notice.
    r.check<FinanceStatusCounts>("count");
    return s;
}

// Takes the same money keys as FinanceDetail but keeps fewer. The order's number and date,
// poNotNeeded, committed, expensesWaiting and margin are only checked here, so a view that needs
// them must use FinanceDetail or add fields to this record.
FinanceRow FinanceRow::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FinanceRow>);
    FinanceRow f;
    f.project = r.required<FinanceProject>("project");
    f.poState = r.text("po_state");
    r.checkFlag("po_not_needed");
    r.checkText("po_number");
    f.poValue = r.text("po_value");
    r.checkOptDay("po_date");
    f.received = r.text("received");
    r.checkText("expected");
    f.outstanding = r.text("outstanding");
    r.checkText("overdue_amount");
    r.checkOptDay("next_due_date");
    f.spent = r.text("spent");
    r.checkText("committed");
    f.expenses = r.text("expenses");
    r.checkText("expenses_waiting");
    r.checkText("margin");
    r.checkText("payment_status");
    return f;
}

StatsProject StatsProject::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<StatsProject>);
    StatsProject p;
    p.id = r.id("id");
    p.name = r.text("name");
    p.color = r.text("color");
    p.job = r.text("job");
    return p;
}

PersonStats PersonStats::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PersonStats>);
    PersonStats s;
    s.user = r.required<UserBrief>("user");
    s.tasksFinished = r.integer("tasks_finished");
    // The counters are copied as sent. Nothing checks that onTime and late add up to
    // tasksFinished, so 10 finished with 6 on time and 3 late is kept as it is.
    s.onTime = r.integer("on_time");
    s.late = r.integer("late");
    s.sentBack = r.integer("sent_back");
    s.openNow = r.integer("open_now");
    s.overdueNow = r.integer("overdue_now");
    s.onHoldNow = r.integer("on_hold_now");
    s.waitingApprovalNow = r.integer("waiting_approval_now");
    s.expensesClaimed = r.text("expenses_claimed");
    s.expensesPaid = r.text("expenses_paid");
    s.expensesWaiting = r.text("expenses_waiting");
    s.projects = r.list<StatsProject>("projects");
    // The period is checked but not stored, so the caller has to remember which dates it asked
    // for. PeopleStats keeps both dates, once for all its rows.
    r.checkDay("date_from");
    r.checkDay("date_to");
    return s;
}

StatsRow StatsRow::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<StatsRow>);
    StatsRow s;
    s.user = r.required<UserBrief>("user");
    s.tasksFinished = r.integer("tasks_finished");
    s.onTime = r.integer("on_time");
    s.late = r.integer("late");
    // Six figures that PersonStats keeps are only checked in this row: sent back, open, on hold,
    // waiting approval, expenses paid and expenses waiting.
    r.checkInteger("sent_back");
    r.checkInteger("open_now");
    s.overdueNow = r.integer("overdue_now");
    r.checkInteger("on_hold_now");
    r.checkInteger("waiting_approval_now");
    s.expensesClaimed = r.text("expenses_claimed");
    r.checkText("expenses_paid");
    r.checkText("expenses_waiting");
    s.projects = r.list<StatsProject>("projects");
    return s;
}

PeopleStats PeopleStats::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PeopleStats>);
    PeopleStats s;
    s.dateFrom = r.day("date_from");
    s.dateTo = r.day("date_to");
    s.people = r.list<StatsRow>("people");
    return s;
}
