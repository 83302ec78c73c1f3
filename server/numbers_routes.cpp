// The company's figures as the client reads them: the home dashboard's overview, one
// project's money, the money of all projects, and the numbers of people for a period.
// Amounts are summed in cents (work::toCents) so no rounding creeps in.
#include "records.h"
#include "work_access.h"
#include "work_records.h"

#include <QDate>
#include <QJsonArray>
#include <algorithm>

namespace {

// Spliced into SQL wherever work still lies with the assignee. It leaves out 'submitted', so a
// task waiting for approval counts neither as overdue nor as due today.
const char *openNow = "('todo', 'in_progress', 'on_hold')";

int count(Database &db, const QString &sql, const QVariantList &values) { return db.scalar(sql, values).toInt(); }

// Adds up the first column of the result, so each query must select the amount first. Rows are
// added as whole cents here rather than with SUM in the database: "0.10" and "0.20" give 10 + 20 =
// 30. No rows give 0.
qint64 cents(Database &db, const QString &sql, const QVariantList &values) {
    qint64 sum = 0;
    for (const QSqlRecord &r : db.all(sql, values)) sum += work::toCents(r.value(0).toString());
    return sum;
}

// For handlers that need the right but not the role itself; those that use the role later call the
// two checks on their own.
void requireOrgAction(RequestContext &ctx, const QString &orgId, const QString &action) {
    const QString role = rights::requireMember(ctx, orgId);
    rights::require("org", "*", role, action);
}

// ---- money ----

struct Money {
    // All amounts are in cents. Margin can fall below zero, while outstanding is held at zero or
    // above. financeSummary also uses this struct as a running total and leaves expected, nextDue
    // and paymentStatus unused there.
    qint64 poValue = 0, received = 0, expected = 0, outstanding = 0, overdue = 0;
    qint64 spent = 0, committed = 0, expenses = 0, expensesWaiting = 0, margin = 0;
    QString nextDue, paymentStatus;
};

// Works out one project's money from its order value, payments, purchases and expenses. Example
// for 2024-05-31: an order of 1000.00, 400.00 received and 300.00 unpaid since 2024-05-01 give
// expected 700.00, outstanding 600.00, overdue 300.00 and the status "overdue".
Money moneyOf(Database &db, const QSqlRecord &p, const QString &today) {
    const QString id = p.value("id").toString();
    Money m;
    m.poValue = work::toCents(p.value("po_value").toString());
    for (const QSqlRecord &pay :
         db.all("SELECT amount, due_date, is_received FROM payments WHERE project_id = ?", {id})) {
        const qint64 amount = work::toCents(pay.value("amount").toString());
        const QString due = pay.value("due_date").toString();
        // Expected is the sum of all payments, received or not; it stands in for the order value
        // further down.
        m.expected += amount;
        // Money that has come in can be neither late nor next due, whatever its due date says.
        if (pay.value("is_received").toInt()) {
            m.received += amount;
            continue;
        }
        // Days are ISO text, so comparing strings compares dates. A payment due today is not
        // overdue but can be the next one. One without a due date adds to expected only.
        if (!due.isEmpty() && due < today)
            m.overdue += amount;
        else if (!due.isEmpty() && (m.nextDue.isEmpty() || due < m.nextDue))
            m.nextDue = due;
    }
    // Without an order value, what was agreed in payments is what the client owes.
    const qint64 owed = m.poValue > 0 ? m.poValue : m.expected;
    // A client who paid more than was owed has nothing outstanding: 1000.00 owed and 1200.00
    // received give 0, not -200.00.
    m.outstanding = std::max<qint64>(0, owed - m.received);
    // The actual cost counts once it is known; until then the estimate takes its place.
    m.spent = cents(
        db, "SELECT COALESCE(actual_cost, estimated_cost) FROM purchases WHERE project_id = ? AND status = 'received'",
        {id});
    // These states exclude 'received', so no purchase is counted both here and as spent. Purchases
    // in any other state count in neither.
    m.committed = cents(
        db, "SELECT estimated_cost FROM purchases WHERE project_id = ? AND status IN ('approved', 'ordered')", {id});
    m.expenses = cents(db, "SELECT amount FROM expenses WHERE project_id = ? AND status = 'paid'", {id});
    m.expensesWaiting = cents(db, "SELECT amount FROM expenses WHERE project_id = ? AND status = 'submitted'", {id});
    // Based on what is owed, not on what has come in, and expenses still waiting are deducted as
    // well. With 1000.00 owed, 300.00 spent, 200.00 committed, 50.00 paid expenses and 25.00
    // waiting, the margin is 425.00.
    m.margin = owed - m.spent - m.committed - m.expenses - m.expensesWaiting;
    // The order of the tests decides: a project that is partly paid but has a late payment reads
    // "overdue", not "part_paid". "no_order" means that neither an order value nor payments give
    // an amount owed. The names must match the keys that financeSummary counts by.
    if (owed == 0)
        m.paymentStatus = "no_order";
    else if (m.overdue > 0)
        m.paymentStatus = "overdue";
    else if (m.received == 0)
        m.paymentStatus = "pending";
    else if (m.outstanding > 0)
        m.paymentStatus = "part_paid";
    else
        m.paymentStatus = "paid";
    return m;
}

// An absent day goes out as null, not as an empty string.
QJsonValue dayOrNull(const QString &day) { return day.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(day); }

QJsonObject financeProject(const QSqlRecord &p) {
    return {{"id", p.value("id").toString()},
            {"name", p.value("name").toString()},
            {"client", p.value("client").toString()},
            {"color", p.value("color").toString()},
            {"status", p.value("status").toString()}};
}

// The keys a project's money and its row in the money of all projects share.
QJsonObject financeRow(Database &db, const QSqlRecord &p, const QString &today) {
    // The caller passes today in, so all rows of one list are judged by the same day.
    const Money m = moneyOf(db, p, today);
    const QString poState = p.value("po_state").toString();
    // po_not_needed is derived from po_state on each call, so the two cannot disagree. Amounts
    // leave as fromCents makes them, after all adding is done.
    return {{"project", financeProject(p)},
            {"po_state", poState},
            {"po_not_needed", poState == "not_needed"},
            {"po_number", p.value("po_number").toString()},
            {"po_value", work::fromCents(m.poValue)},
            {"po_date", records::text(p, "po_date")},
            {"received", work::fromCents(m.received)},
            {"expected", work::fromCents(m.expected)},
            {"outstanding", work::fromCents(m.outstanding)},
            {"overdue_amount", work::fromCents(m.overdue)},
            {"next_due_date", dayOrNull(m.nextDue)},
            {"spent", work::fromCents(m.spent)},
            {"committed", work::fromCents(m.committed)},
            {"expenses", work::fromCents(m.expenses)},
            {"expenses_waiting", work::fromCents(m.expensesWaiting)},
            {"margin", work::fromCents(m.margin)},
            {"payment_status", m.paymentStatus}};
}

// One payment as the client reads it. The amount is the stored text, unconverted because nothing
// is added up here, and the stored number for is_received becomes a JSON boolean.
QJsonObject payment(Database &db, const QSqlRecord &p) {
    return {{"id", p.value("id").toString()},
            {"label", p.value("label").toString()},
            {"amount", p.value("amount").toString()},
            {"due_date", records::text(p, "due_date")},
            {"received_on", records::text(p, "received_on")},
            {"is_received", p.value("is_received").toInt() != 0},
            {"reference", p.value("reference").toString()},
            {"note", p.value("note").toString()},
            {"recorded_by", records::userBrief(db, p.value("recorded_by").toString())},
            {"created_at", p.value("created_at").toString()}};
}

// The money of one project. The allowed actions are fetched once and answer two questions: whether
// the caller sees the money at all, and whether can_edit is true. A caller without "see_money" is
// refused before any amount is read.
HttpReply projectFinance(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    const QStringList allowed = work::actions(ctx.db, "project", found.row, ctx.me().id);
    if (!allowed.contains("see_money"))
        throw Refusal::forbidden("Only the CEO and the people who run this project see its money.");
    QJsonObject out = financeRow(ctx.db, found.row, work::today(ctx, found.row.value("org_id").toString()));
    out.insert("can_edit", allowed.contains("edit_money"));
    // Stays null in two cases: the project has no order file, or its id is set but no record is
    // found for it.
    QJsonValue file(QJsonValue::Null);
    if (!found.row.value("po_file_id").isNull()) {
        const QJsonObject f = records::storedFile(ctx.db, found.row.value("po_file_id").toString());
        if (!f.isEmpty()) file = f;
    }
    out.insert("po_file", file);
    out.insert("notes", found.row.value("finance_notes").toString());
    QJsonArray payments;
    // Payments are placed by the day received, else the day due, else the time they were created;
    // created_at also settles ties.
    for (const QSqlRecord &p : ctx.db.all("SELECT * FROM payments WHERE project_id = ?"
                                          " ORDER BY COALESCE(received_on, due_date, created_at), created_at",
                                          {found.row.value("id")}))
        payments.append(payment(ctx.db, p));
    out.insert("payments", payments);
    return jsonReply(out);
}

// The list and the summary both take their projects from here, so their figures cover the same
// set. Projects of another kind are left out.
QList<QSqlRecord> moneyProjects(RequestContext &ctx, const QString &orgId) {
    return ctx.db.all("SELECT * FROM projects WHERE org_id = ? AND kind = 'project' ORDER BY created_at DESC", {orgId});
}

// One row for each project, newest first. Every row is worked out before pagedReply gets the list,
// so a single page costs as much as all of them.
HttpReply financeList(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    requireOrgAction(ctx, orgId, "see_finance");
    const QString today = work::today(ctx, orgId);
    QJsonArray out;
    for (const QSqlRecord &p : moneyProjects(ctx, orgId)) out.append(financeRow(ctx.db, p, today));
    return pagedReply(ctx.request, out);
}

// Adds up the figures of all projects in cents and converts only the totals. It goes through
// moneyOf like the list does, so a rule changed there changes both.
HttpReply financeSummary(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    requireOrgAction(ctx, orgId, "see_finance");
    const QString today = work::today(ctx, orgId);
    Money total;
    int poWaiting = 0;
    // Every status starts at 0, so the client finds all five keys even when no project has that
    // status.
    QJsonObject counts{{"no_order", 0}, {"pending", 0}, {"part_paid", 0}, {"overdue", 0}, {"paid", 0}};
    for (const QSqlRecord &p : moneyProjects(ctx, orgId)) {
        const Money m = moneyOf(ctx.db, p, today);
        total.poValue += m.poValue;
        total.received += m.received;
        // Each project's outstanding is already held at zero, so an overpaid project does not hide
        // another's debt: 200.00 too much on one and 500.00 owed on another give 500.00, not
        // 300.00.
        total.outstanding += m.outstanding;
        total.overdue += m.overdue;
        total.spent += m.spent;
        total.committed += m.committed;
        total.expenses += m.expenses;
        total.expensesWaiting += m.expensesWaiting;
        total.margin += m.margin;
        if (p.value("po_state").toString() == "waiting") ++poWaiting;
        counts.insert(m.paymentStatus, counts.value(m.paymentStatus).toInt() + 1);
    }
    return jsonReply(QJsonObject{{"po_value", work::fromCents(total.poValue)},
                                 {"received", work::fromCents(total.received)},
                                 {"outstanding", work::fromCents(total.outstanding)},
                                 {"overdue_amount", work::fromCents(total.overdue)},
                                 {"spent", work::fromCents(total.spent)},
                                 {"committed", work::fromCents(total.committed)},
                                 {"expenses", work::fromCents(total.expenses)},
                                 {"expenses_waiting", work::fromCents(total.expensesWaiting)},
                                 {"margin", work::fromCents(total.margin)},
                                 {"po_waiting", poWaiting},
                                 {"count", counts}});
}

// ---- the company overview ----

QString weekStart(const QDate &today) { return today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate); }

// Gathers the dashboard in one reply: task counts for the company, then for each member and each
// active project, then purchases and quotations. Every count is a query of its own, so the work
// grows with the number of members and projects.
HttpReply orgOverview(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    requireOrgAction(ctx, orgId, "see_overview");
    Database &db = ctx.db;
    const QString today = work::today(ctx, orgId);
    // weekStart goes back to Monday: Friday 2024-05-31 is day 5, so 1 - 5 = -4 days gives
    // 2024-05-27; a Monday stays where it is.
    const QString monday = weekStart(fields::companyToday(db, orgId));
    // The condition is SQL text written in this file, and values reach it only as bound
    // parameters. The company's id is bound first, so extra must follow the order of the question
    // marks in where.
    auto tasks = [&](const QString &where, QVariantList extra = {}) {
        return count(db, "SELECT COUNT(*) FROM tasks WHERE org_id = ? AND " + where, QVariantList{orgId} + extra);
    };
    // Takes one value, today. A task due today is not late yet, and one without a due date cannot
    // be.
    const QString lateSql = QString("status IN %1 AND due_date IS NOT NULL AND due_date < ?").arg(openNow);
    // The first ten characters of completed_at are its day, which can be compared with the Monday
    // as text.
    const QString doneSql = "status = 'done' AND substr(completed_at, 1, 10) >= ?";
    const QJsonObject taskFigures{{"open", tasks("status IN ('todo', 'in_progress', 'submitted', 'on_hold')")},
                                  {"todo", tasks("status = 'todo'")},
                                  {"in_progress", tasks("status = 'in_progress'")},
                                  {"on_hold", tasks("status = 'on_hold'")},
                                  {"waiting_approval", tasks("status = 'submitted'")},
                                  {"overdue", tasks(lateSql, {today})},
                                  {"due_today", tasks(QString("status IN %1 AND due_date = ?").arg(openNow), {today})},
                                  {"declined", tasks("status = 'todo' AND is_declined = 1")},
                                  {"done_this_week", tasks(doneSql, {monday})}};

    QJsonArray people;
    for (const QSqlRecord &m : db.all("SELECT m.user_id, m.role FROM memberships m JOIN users u ON u.id = m.user_id"
                                      " WHERE m.org_id = ? ORDER BY m.role = 'owner' DESC, u.first_name, u.last_name",
                                      {orgId})) {
        const QString user = m.value("user_id").toString();
        // Builds on tasks(), so the values are bound as company, person, then the extras; the
        // assignee condition has to stay in front.
        auto mine = [&](const QString &where, QVariantList extra = {}) {
            return tasks("assignee_id = ? AND " + where, QVariantList{user} + extra);
        };
        // Unlike the company's figure, a person's "open" leaves out submitted tasks; those show up
        // under waiting_approval only.
        people.append(QJsonObject{{"user", records::userBrief(db, user)},
                                  {"role", m.value("role").toString()},
                                  {"open", mine(QString("status IN %1").arg(openNow))},
                                  {"overdue", mine(lateSql, {today})},
                                  {"waiting_approval", mine("status = 'submitted'")},
                                  {"done_this_week", mine(doneSql, {monday})}});
    }

    QJsonArray projects;
    for (const QSqlRecord &p :
         db.all("SELECT * FROM projects WHERE org_id = ? AND kind = 'project' AND status = 'active'"
                " ORDER BY created_at DESC",
                {orgId})) {
        const QString id = p.value("id").toString();
        QStringList current;
        bool waiting = false;
        int stepsTotal = 0, stepsDone = 0;
        for (const QSqlRecord &s :
             db.all("SELECT name, state FROM plan_steps WHERE project_id = ? ORDER BY position", {id})) {
            const QString state = s.value("state").toString();
            // Steps left out of the plan are skipped before counting, so they do not hold the
            // progress down.
            if (state == "left_out") continue;
            ++stepsTotal;
            stepsDone += state == "finished";
            // A step waiting for its check still counts as current. Several steps can be current
            // at once, and they are listed in plan order.
            if (state == "in_progress" || state == "waiting_check") current.append(s.value("name").toString());
            waiting = waiting || state == "waiting_check";
        }
        auto ofProject = [&](const QString &where, QVariantList extra = {}) {
            return count(db, "SELECT COUNT(*) FROM tasks WHERE project_id = ? AND " + where, QVariantList{id} + extra);
        };
        // Progress comes from the plan's steps, not from the tasks, and is cut to a whole percent:
        // 2 of 3 steps give 66. A project without counted steps shows 0, which also avoids
        // dividing by zero.
        projects.append(QJsonObject{{"id", id},
                                    {"name", p.value("name").toString()},
                                    {"color", p.value("color").toString()},
                                    {"client", p.value("client").toString()},
                                    {"current_steps", QJsonArray::fromStringList(current)},
                                    {"waiting_for_check", waiting},
                                    {"po_state", p.value("po_state").toString()},
                                    {"total", ofProject("status <> 'cancelled'")},
                                    {"open", ofProject("status IN ('todo', 'in_progress', 'submitted', 'on_hold')")},
                                    {"done", ofProject("status = 'done'")},
                                    {"overdue", ofProject(lateSql, {today})},
                                    {"progress", stepsTotal > 0 ? stepsDone * 100 / stepsTotal : 0}});
    }

    // Purchases waiting for approval are counted among the open ones too, so the two figures must
    // not be added.
    const QJsonObject purchases{
        {"waiting_for_approval",
         count(db, "SELECT COUNT(*) FROM purchases WHERE org_id = ? AND status = 'requested'", {orgId})},
        {"open", count(db,
                       "SELECT COUNT(*) FROM purchases WHERE org_id = ? AND status IN"
                       " ('requested', 'returned', 'approved', 'ordered')",
                       {orgId})}};
    // A quotation sent back for rework counts as being prepared. An approved one drops out of the
    // last figure as soon as a project refers to it.
    const QJsonObject quotations{
        {"preparing",
         count(db, "SELECT COUNT(*) FROM quotations WHERE org_id = ? AND status IN ('preparing', 'rework')", {orgId})},
        {"sent", count(db, "SELECT COUNT(*) FROM quotations WHERE org_id = ? AND status = 'sent'", {orgId})},
        {"approved_without_project",
         count(db,
               "SELECT COUNT(*) FROM quotations q WHERE q.org_id = ? AND q.status = 'approved'"
               " AND NOT EXISTS (SELECT 1 FROM projects p WHERE p.quotation_id = q.id)",
               {orgId})}};
    return jsonReply(QJsonObject{{"tasks", taskFigures},
                                 {"people", people},
                                 {"projects", projects},
                                 {"purchases", purchases},
                                 {"quotations", quotations}});
}

// ---- numbers of people ----

struct Period {
    // Both are ISO days and both belong to the period. In this form, comparing them as text
    // compares the dates.
    QString from, to;
};

// from and to (YYYY-MM-DD) of the query; this month up to today when absent.
Period periodOf(RequestContext &ctx, const QString &orgId) {
    const QDate today = fields::companyToday(ctx.db, orgId);
    // Starts with the default, and the loop overwrites only the ends the query gives. On
    // 2024-05-31 the default is 2024-05-01 to 2024-05-31.
    Period p{QDate(today.year(), today.month(), 1).toString(Qt::ISODate), today.toString(Qt::ISODate)};
    FieldErrors errors;
    for (auto [key, target] : {std::pair{"from", &p.from}, std::pair{"to", &p.to}}) {
        const QString v = ctx.request.queryValue(key);
        if (v.isEmpty()) continue;
        const QDate d = QDate::fromString(v, Qt::ISODate);
        // The length test refuses a day followed by a time, which Qt would accept.
        if (!d.isValid() || v.size() != 10)
            errors.add(key, "Use a date like 2024-05-31.");
        else
            *target = d.toString(Qt::ISODate);
    }
    // Both ends have been read by now, so two bad dates are reported together, and the comparison
    // below only sees valid days.
    errors.throwIfAny();
    // An end that was not sent keeps its default here: on 2024-05-31, from=2024-06-10 alone is
    // refused because the period would end today. The same day twice is a period of one day.
    if (p.from > p.to) throw Refusal::field("from", "The first day comes after the last.");
    return p;
}

// Projects the person manages, checks, helps on or has a task in; a finished or cancelled task is
// enough. EXISTS keeps each project to one row however many tasks match, and the person's id is
// bound once for each of the four conditions.
QJsonArray statsProjects(Database &db, const QString &orgId, const QString &userId) {
    QJsonArray out;
    for (const QSqlRecord &p :
         db.all("SELECT p.* FROM projects p WHERE p.org_id = ? AND p.kind = 'project' AND (p.manager_id = ? OR "
                "p.checker_id = ?"
                " OR EXISTS (SELECT 1 FROM project_helpers h WHERE h.project_id = p.id AND h.user_id = ?)"
                " OR EXISTS (SELECT 1 FROM tasks t WHERE t.project_id = p.id AND t.assignee_id = ?))"
                " ORDER BY p.created_at DESC",
                {orgId, userId, userId, userId, userId})) {
        const QStringList roles = work::roles(db, "project", p, userId);
        // Someone with several jobs is shown with the first of manager, helper and checker.
        // "tasks" remains when the person has none of these.
        QString job = "tasks";
        for (const char *j : {"manager", "helper", "checker"})
            if (roles.contains(j)) {
                job = j;
                break;
            }
        out.append(QJsonObject{{"id", p.value("id").toString()},
                               {"name", p.value("name").toString()},
                               {"color", p.value("color").toString()},
                               {"job", job}});
    }
    return out;
}

// One person's figures, used for a single person and for the list of all. They mix two kinds:
// finished, late, sent back and expenses belong to the period, while the keys ending in _now
// describe the present and ignore it.
QJsonObject personFigures(RequestContext &ctx, const QString &orgId, const QString &userId, const Period &period) {
    Database &db = ctx.db;
    const QString today = work::today(ctx, orgId);
    auto tasks = [&](const QString &where, QVariantList extra = {}) {
        return count(db, "SELECT COUNT(*) FROM tasks WHERE org_id = ? AND assignee_id = ? AND " + where,
                     QVariantList{orgId, userId} + extra);
    };
    // BETWEEN includes both ends. Cutting completed_at to its day matters for the last one: with
    // its time attached, a task finished that evening would compare as later than the end and be
    // lost.
    const QString finished = "status = 'done' AND substr(completed_at, 1, 10) BETWEEN ? AND ?";
    // Late tasks are a part of the finished ones, so on_time is the difference: 8 finished and 3
    // late give 5. A task without a due date counts as on time.
    const int late = tasks(finished + " AND due_date IS NOT NULL AND substr(completed_at, 1, 10) > due_date",
                           {period.from, period.to});
    const int done = tasks(finished, {period.from, period.to});
    // DISTINCT counts a task once even if it was returned several times in the period. It counts
    // for whoever has the task now, so reassigning it moves the figure along.
    const int sentBack = count(db,
                               "SELECT COUNT(DISTINCT e.task_id) FROM task_events e JOIN tasks t ON t.id = e.task_id"
                               " WHERE t.org_id = ? AND t.assignee_id = ? AND e.type = 'returned'"
                               " AND substr(e.created_at, 1, 10) BETWEEN ? AND ?",
                               {orgId, userId, period.from, period.to});
    // The claims made in the period: what was paid back of them and what still waits.
    const QString claims = "SELECT amount FROM expenses WHERE org_id = ? AND user_id = ? AND spent_on BETWEEN ? AND ?";
    const QVariantList values{orgId, userId, period.from, period.to};
    // Claimed covers every expense that was not rejected, so paid and waiting are parts of it. In
    // the same way, overdue_now and on_hold_now are parts of open_now, while waiting_approval_now
    // stands apart.
    return {
        {"user", records::userBrief(db, userId)},
        {"tasks_finished", done},
        {"on_time", done - late},
        {"late", late},
        {"sent_back", sentBack},
        {"open_now", tasks(QString("status IN %1").arg(openNow))},
        {"overdue_now", tasks(QString("status IN %1 AND due_date IS NOT NULL AND due_date < ?").arg(openNow), {today})},
        {"on_hold_now", tasks("status = 'on_hold'")},
        {"waiting_approval_now", tasks("status = 'submitted'")},
        {"expenses_claimed", work::fromCents(cents(db, claims + " AND status <> 'rejected'", values))},
        {"expenses_paid", work::fromCents(cents(db, claims + " AND status = 'paid'", values))},
        {"expenses_waiting", work::fromCents(cents(db, claims + " AND status = 'submitted'", values))},
        {"projects", statsProjects(db, orgId, userId)}};
}

// Shared by the caller's own figures and those of a named person. It checks no rights, so callers
// must do that first; the reply repeats the period used, as the client may have sent none.
HttpReply personReply(RequestContext &ctx, const QString &orgId, const QString &userId) {
    const Period period = periodOf(ctx, orgId);
    QJsonObject out = personFigures(ctx, orgId, userId, period);
    out.insert("date_from", period.from);
    out.insert("date_to", period.to);
    return jsonReply(out);
}

// Being a member is enough to see one's own figures; no further right is asked for.
HttpReply myStats(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    return personReply(ctx, orgId, ctx.me().id);
}

HttpReply personStats(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    const QString person = ctx.param("user");
    // Asking for oneself by id needs no more than the /stats/me/ route does; the right is needed
    // only for others.
    if (person != ctx.me().id) rights::require("org", "*", role, "see_people_stats");
    // Figures exist for present members only. The check comes after the right, so a caller without
    // it is refused the same way whether or not the person belongs to the company.
    if (count(ctx.db, "SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, person}) == 0)
        throw Refusal::notFound();
    return personReply(ctx, orgId, person);
}

// The period is read once and applied to everyone, so the people can be compared. Each gets the
// same object as in a single reply, but the dates stand once beside the list.
HttpReply peopleStats(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    requireOrgAction(ctx, orgId, "see_people_stats");
    const Period period = periodOf(ctx, orgId);
    QJsonArray people;
    for (const QSqlRecord &m : ctx.db.all("SELECT m.user_id FROM memberships m JOIN users u ON u.id = m.user_id"
                                          " WHERE m.org_id = ? ORDER BY u.first_name, u.last_name",
                                          {orgId}))
        people.append(personFigures(ctx, orgId, m.value("user_id").toString(), period));
    return jsonReply(QJsonObject{{"date_from", period.from}, {"date_to", period.to}, {"people", people}});
}

} // namespace

// These handlers only read, so they are registered directly, without the writes::path wrapper that
// the changing routes use.
void addNumbersRoutes(StandinRouter &router) {
    router.add("GET", "/orgs/{org}/overview/", orgOverview);
    router.add("GET", "/projects/{project}/finance/", projectFinance);
    router.add("GET", "/orgs/{org}/finance/", financeList);
    router.add("GET", "/orgs/{org}/finance/summary/", financeSummary);
    router.add("GET", "/orgs/{org}/stats/me/", myStats);
    router.add("GET", "/orgs/{org}/stats/people/", peopleStats);
    router.add("GET", "/orgs/{org}/stats/people/{user}/", personStats);
}
