/*
 * Turns rows the caller has already read into the JSON objects sent for projects, tasks,
 * purchases, quotations, expenses, inbox and chat. The forms build on each other: the task,
 * purchase and quotation details start from their card and add to it, and the project overview
 * nests the project object. Progress, lateness and counts are worked out from the related tables
 * at the time of the call, and the allowed actions come from the rights rules, so two viewers can
 * get different objects for one row. Only generalProject and ensureStepTemplates write, and both
 * leave existing rows alone.
 */
#include "work_records.h"

#include "database.h"
#include "fields.h"
#include "http_util.h"
#include "records.h"
#include "rights.h"
#include "role_rules.h"

#include <QDate>
#include <QHash>
#include <array>
#include <QTime>

namespace work {

namespace {

// The protocol's key of a line's make and part number; the column is "details".
const QString itemSpecificationKey = QStringLiteral("specification");

using records::text;

// Flags are kept as numbers, while the protocol wants true or false. A NULL column reads as 0 and
// so goes out as false.
QJsonValue flag(const QSqlRecord &row, const QString &column) { return row.value(column).toInt() != 0; }

QJsonValue brief(Database &db, const QSqlRecord &row, const QString &column) {
    return records::userBrief(db, row.value(column).toString());
}

// Keeps the order of the ids but skips those without a brief, so the result can be shorter than
// the list and its indexes need not match.
QJsonArray briefs(Database &db, const QStringList &ids) {
    QJsonArray out;
    for (const QString &id : ids) {
        const QJsonValue b = records::userBrief(db, id);
        if (!b.isNull()) out.append(b);
    }
    return out;
}

// Takes the first selected column of each row, whatever its name, so a query handed to this must
// select the wanted id first.
QStringList column(const QList<QSqlRecord> &rows) {
    QStringList out;
    for (const QSqlRecord &r : rows) out.append(r.value(0).toString());
    return out;
}

// Shares its name with the rights lookup that takes a record; the arguments decide which one is
// meant. This one only turns that lookup's answer into JSON.
QJsonArray actions(const QStringList &list) { return QJsonArray::fromStringList(list); }

const QStringList openStatuses = {"todo", "in_progress", "submitted", "on_hold"};

// Files kept with a step, purchase, quotation or expense, oldest first.
QList<QSqlRecord> recordFiles(Database &db, const char *kind, const QVariant &ownerId) {
    // One table holds the files of several kinds of record, so the kind must be matched along with
    // the id. The id at the end of the order settles files with the same time, which keeps the
    // list steady from call to call.
    return db.all("SELECT * FROM record_files WHERE owner_kind = ? AND owner_id = ? ORDER BY created_at, id",
                  {QString::fromLatin1(kind), ownerId});
}

// Filters exactly as recordFiles does, so the count on a card agrees with the list in its detail.
// A change to one filter belongs in the other as well.
int recordFileCount(Database &db, const char *kind, const QVariant &ownerId) {
    return db
        .scalar("SELECT COUNT(*) FROM record_files WHERE owner_kind = ? AND owner_id = ?",
                {QString::fromLatin1(kind), ownerId})
        .toInt();
}

} // namespace

// Works on the text and not through a double, so no binary rounding creeps in: "12.5" has the
// whole part 12 and the fraction "50", which makes 1250. The sign is taken off first, because the
// whole part of "-0.75" is 0 and would lose it; the result is -75. Text that is no number counts
// as 0.
qint64 toCents(const QString &amount) {
    const QString t = amount.trimmed();
    const bool negative = t.startsWith('-');
    const QString digits = negative ? t.mid(1) : t;
    const qsizetype dot = digits.indexOf('.');
    const qint64 whole = (dot < 0 ? digits : digits.left(dot)).toLongLong();
    QString frac = dot < 0 ? QString() : digits.mid(dot + 1);
    // Padding comes before the cut, so "5" becomes "50" and a missing fraction "00". Digits after
    // the second are dropped, not rounded: "1.999" gives 199.
    frac = (frac + "00").left(2);
    const qint64 cents = whole * 100 + frac.toLongLong();
    return negative ? -cents : cents;
}

// The way back from toCents. The sign is set apart because -5 / 100 is 0 and would print without
// its minus; here -5 gives "-0.05". The cents are padded to two digits, so 1205 comes out as
// "12.05" and not as "12.5".
QString fromCents(qint64 cents) {
    const bool negative = cents < 0;
    const qint64 c = negative ? -cents : cents;
    return QString("%1%2.%3").arg(negative ? "-" : "").arg(c / 100).arg(c % 100, 2, 10, QChar('0'));
}

// Gives null both for an empty id and for an id with no project behind it, so callers can pass a
// project column straight in without checking it first.
QJsonValue projectRef(Database &db, const QString &projectId) {
    if (projectId.isEmpty()) return QJsonValue(QJsonValue::Null);
    const auto p = db.one("SELECT id, name, color FROM projects WHERE id = ?", {projectId});
    if (!p) return QJsonValue(QJsonValue::Null);
    return QJsonObject{{"id", p->value("id").toString()},
                       {"name", p->value("name").toString()},
                       {"color", p->value("color").toString()}};
}

// The short form of a step, shared by the project's current steps, the overview and the task card.
// It needs no query, but the row must carry all six columns, so callers select the whole step.
QJsonObject stepRef(const QSqlRecord &s) {
    return {{"id", s.value("id").toString()},     {"position", s.value("position").toInt()},
            {"name", s.value("name").toString()}, {"track", s.value("track").toString()},
            {"kind", s.value("kind").toString()}, {"state", s.value("state").toString()}};
}

// ---- projects ----

bool stepWorkStarted(Database &db, const QString &stepId) {
    return db.scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ? AND status <> 'todo'", {stepId}).toInt() > 0;
}

bool stepWorking(Database &db, const QSqlRecord &s) {
    return s.value("state").toString() == "in_progress" && s.value("kind").toString() != "check" &&
           stepWorkStarted(db, s.value("id").toString());
}

// The full project object. Steps are gone through once to gather the totals and the names, tasks
// are counted by the database, and the viewer decides my_job and the two can_ fields.
QJsonObject project(Database &db, const QSqlRecord &p, const QString &viewerId) {
    const QString id = p.value("id").toString();
    const QString job = projectJob(db, p, viewerId);
    // One right answers for both can_run and can_change_plan, so the two can't differ in the
    // reply.
    const bool runs = actions(db, "project", p, viewerId).contains("change_plan");
    const auto steps = db.all("SELECT * FROM plan_steps WHERE project_id = ? ORDER BY position", {id});
    int total = 0, done = 0;
    QJsonArray current;
    QStringList working, waiting;
    for (const QSqlRecord &s : steps) {
        const QString state = s.value("state").toString();
        // Steps left out of the plan count neither as done nor towards the total, so leaving one
        // out doesn't hold back the progress.
        if (state == "left_out") continue;
        ++total;
        if (state == "finished") ++done;
        if (state == "in_progress") {
            // A step in progress is listed as current either way, but is named as working only
            // once stepWorking agrees. That is why steps_working can be smaller than the number of
            // current steps.
            if (stepWorking(db, s)) working.append(s.value("name").toString());
            current.append(stepRef(s));
        } else if (state == "waiting_check") {
            waiting.append(s.value("name").toString());
            current.append(stepRef(s));
        }
    }
    // Cancelled tasks are left out of the total, so with 5 tasks of which 1 is cancelled and 2 are
    // done, the total is 4.
    const int taskTotal =
        db.scalar("SELECT COUNT(*) FROM tasks WHERE project_id = ? AND status <> 'cancelled'", {id}).toInt();
    const int taskDone = db.scalar("SELECT COUNT(*) FROM tasks WHERE project_id = ? AND status = 'done'", {id}).toInt();
    // Submitted tasks still count as open here, though the overdue count below leaves them out: a
    // task waiting for approval is unfinished but not late.
    const int taskOpen = db.scalar("SELECT COUNT(*) FROM tasks WHERE project_id = ? AND status IN"
                                   " ('todo', 'in_progress', 'submitted', 'on_hold')",
                                   {id})
                             .toInt();
    // Late is judged by the day in the company's own time zone. Both sides are YYYY-MM-DD text,
    // whose order is the order of the days, and a task due today is not late yet.
    const int taskOverdue =
        db.scalar("SELECT COUNT(*) FROM tasks WHERE project_id = ? AND status IN ('todo', 'in_progress', 'on_hold')"
                  " AND due_date IS NOT NULL AND due_date < ?",
                  {id, fields::companyToday(db, p.value("org_id").toString()).toString(Qt::ISODate)})
            .toInt();
    // Ready-made sentences for the reader, so singular and plural are settled here: 1 gives "1
    // task is late" and 3 gives "3 tasks are late".
    QStringList warnings;
    if (taskOverdue > 0)
        warnings.append(taskOverdue == 1 ? QString("1 task is late") : QString("%1 tasks are late").arg(taskOverdue));
    if (p.value("po_state").toString() == "waiting") warnings.append("Waiting for the client’s purchase order");
    QJsonValue quotation(QJsonValue::Null);
    // A project without a quotation has NULL in this column, and in SQL nothing equals NULL, so no
    // row is found and the field stays null.
    if (const auto q = db.one("SELECT id, number, title FROM quotations WHERE id = ?", {p.value("quotation_id")}))
        quotation = QJsonObject{{"id", q->value("id").toString()},
                                {"number", q->value("number").toInt()},
                                {"title", q->value("title").toString()}};
    // Progress is a whole percentage with the rest cut off: 2 of 3 steps done gives 200 / 3 = 66,
    // and 100 appears only when all counted steps are finished. A plan with no counted steps gives
    // 0, which also avoids dividing by zero. The join to users among the helpers is there to sort
    // them by name.
    return {
        {"id", id},
        {"org", p.value("org_id").toString()},
        {"kind", p.value("kind").toString()},
        {"name", p.value("name").toString()},
        {"description", p.value("description").toString()},
        {"client", p.value("client").toString()},
        {"color", p.value("color").toString()},
        {"status", p.value("status").toString()},
        {"start_date", text(p, "start_date")},
        {"due_date", text(p, "due_date")},
        {"manager", brief(db, p, "manager_id")},
        {"helpers", briefs(db, column(db.all("SELECT h.user_id FROM project_helpers h JOIN users u ON u.id = h.user_id"
                                             " WHERE h.project_id = ? ORDER BY u.first_name, u.last_name",
                                             {id})))},
        {"checker", brief(db, p, "checker_id")},
        {"quotation", quotation},
        {"my_job", job.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(job)},
        {"can_run", runs},
        {"can_change_plan", runs},
        {"progress", total > 0 ? done * 100 / total : 0},
        {"current_steps", current},
        {"steps_total", total},
        {"steps_done", done},
        {"steps_working", int(working.size())},
        {"steps_waiting", int(waiting.size())},
        {"working_steps", QJsonArray::fromStringList(working)},
        {"waiting_steps", QJsonArray::fromStringList(waiting)},
        {"task_total", taskTotal},
        {"task_open", taskOpen},
        {"task_done", taskDone},
        {"task_overdue", taskOverdue},
        {"po_state", p.value("po_state").toString()},
        {"warnings", QJsonArray::fromStringList(warnings)},
        {"closed_at", text(p, "closed_at")},
        {"created_at", p.value("created_at").toString()},
        {"updated_at", p.value("updated_at").toString()}};
}

// Finds the company's general project or makes it on first need, so callers get a row either way.
// The time is handed in as text and fills both created_at and updated_at of a new row.
QSqlRecord generalProject(Database &db, const QString &orgId, const QString &now) {
    const QString sql = "SELECT * FROM projects WHERE org_id = ? AND kind = 'general' LIMIT 1";
    if (const auto row = db.one(sql, {orgId})) return *row;
    // The first owner becomes the manager. A company without owners gives an empty text here,
    // which the insert stores as NULL and not as an empty id.
    const QString owner = rights::companyOwners(db, orgId).value(0);
    db.run("INSERT INTO projects (id, org_id, kind, name, color, status, manager_id, created_at, updated_at)"
           " VALUES (?, ?, 'general', 'General work', '#607D8B', 'active', ?, ?, ?)",
           {newId(), orgId, owner.isEmpty() ? QVariant() : QVariant(owner), now, now});
    // Read back and not put together by hand, so the columns the insert doesn't name carry what
    // the database gave them.
    return *db.one(sql, {orgId});
}

namespace {

QJsonArray stepAttachments(Database &db, const QString &stepId) {
    QJsonArray out;
    for (const QSqlRecord &f : recordFiles(db, "step", stepId))
        out.append(QJsonObject{{"id", f.value("id").toString()},
                               {"file", records::storedFile(db, f.value("file_id").toString())},
                               {"created_at", f.value("created_at").toString()}});
    return out;
}

} // namespace

// One step of the plan as the viewer sees it. It holds all that stepRef gives and adds the rule,
// the hand-in and check, the task counts, what the viewer may do and the files.
QJsonObject planStep(Database &db, const QSqlRecord &s, const QString &viewerId) {
    const QString id = s.value("id").toString();
    const QString state = s.value("state").toString();
    const int total = db.scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ? AND status <> 'cancelled'", {id}).toInt();
    const int done = db.scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ? AND status = 'done'", {id}).toInt();
    const QStringList allowed = actions(db, "step", s, viewerId);
    // Blockers are asked for only while the step is in progress; in any other state the list is
    // empty without a lookup, which therefore doesn't mean that nothing is missing.
    const QStringList blockers = state == "in_progress" ? stepBlockers(db, s) : QStringList();
    // Open tasks are the total less the done ones. As the total already leaves out cancelled
    // tasks, 6 tasks with 1 cancelled and 2 done give 5, 2 and 3 open, and a submitted task is
    // among the open.
    return {{"id", id},
            {"project", s.value("project_id").toString()},
            {"position", s.value("position").toInt()},
            {"name", s.value("name").toString()},
            {"track", s.value("track").toString()},
            {"kind", s.value("kind").toString()},
            {"rule", s.value("rule").toString()},
            {"state", state},
            {"needs_check", flag(s, "needs_check")},
            {"opened_at", text(s, "opened_at")},
            {"handed_in_at", text(s, "handed_in_at")},
            {"handed_in_by", brief(db, s, "handed_in_by")},
            {"checked_at", text(s, "checked_at")},
            {"checked_by", brief(db, s, "checked_by")},
            {"return_reason", s.value("return_reason").toString()},
            {"client_approved_on", text(s, "client_approved_on")},
            {"finished_at", text(s, "finished_at")},
            {"finished_by", QJsonValue::Null},
            {"note", s.value("note").toString()},
            {"task_total", total},
            {"task_open", total - done},
            {"task_done", done},
            {"work_started", stepWorkStarted(db, id)},
            {"allowed_actions", actions(allowed)},
            {"blockers", QJsonArray::fromStringList(blockers)},
            {"attachments", stepAttachments(db, id)}};
}

// Works out where a list line stands from the newest purchase that still counts; the line's own
// in_stock mark decides only when there is none. A line with a rejected request and a later
// ordered one is "ordered", while with the rejected one alone it is back to "not_requested" or
// "in_stock".
QString materialState(Database &db, const QSqlRecord &l, QJsonValue *purchase) {
    // A rejected or cancelled request frees its lines to be asked for again.
    const auto p =
        db.one("SELECT p.id, p.number, p.status FROM purchase_lines pl JOIN purchases p ON p.id = pl.purchase_id"
               " WHERE pl.material_line = ? AND p.status NOT IN ('rejected', 'cancelled')"
               " ORDER BY p.created_at DESC LIMIT 1",
               {l.value("id")});
    // The pointer may be null for a caller that wants the state alone. Otherwise it is written in
    // both cases, so it can't keep an old value when no purchase is found.
    if (purchase)
        *purchase = p ? QJsonValue(QJsonObject{{"id", p->value("id").toString()},
                                               {"number", p->value("number").toInt()},
                                               {"status", p->value("status").toString()}})
                      : QJsonValue(QJsonValue::Null);
    if (p) {
        const QString status = p->value("status").toString();
        // For the list, a returned purchase is the same as one just asked for: the line is spoken
        // for but not approved. Other statuses go out under their own name, so a new purchase
        // status would show up as a new line state.
        if (status == "requested" || status == "returned") return "requested";
        return status; // approved, ordered, received
    }
    return l.value("in_stock").toInt() ? "in_stock" : "not_requested";
}

// The state and the purchase come from one call and so from one row; asking for them separately
// could let them disagree.
QJsonObject materialLine(Database &db, const QSqlRecord &l) {
    QJsonValue purchase;
    const QString state = materialState(db, l, &purchase);
    return {{"id", l.value("id").toString()},
            {"project", l.value("project_id").toString()},
            {"kind", l.value("kind").toString()},
            {"position", l.value("position").toInt()},
            {"item", l.value("item").toString()},
            {itemSpecificationKey, l.value("details").toString()},
            {"quantity", l.value("quantity").toString()},
            {"unit", l.value("unit").toString()},
            {"estimated_cost", text(l, "estimated_cost")},
            {"in_stock", flag(l, "in_stock")},
            {"note", l.value("note").toString()},
            {"state", state},
            {"purchase", purchase},
            {"created_by", brief(db, l, "created_by")},
            {"created_at", l.value("created_at").toString()},
            {"updated_at", l.value("updated_at").toString()}};
}

QJsonObject planEvent(Database &db, const QSqlRecord &e) {
    return {{"id", e.value("id").toString()},
            {"type", e.value("type").toString()},
            {"step", text(e, "step_id")},
            {"step_name", e.value("step_name").toString()},
            {"actor", brief(db, e, "actor_id")},
            {"note", e.value("note").toString()},
            {"data", QJsonObject{}},
            {"created_at", e.value("created_at").toString()}};
}

QJsonObject stepTemplate(const QSqlRecord &t) {
    return {{"id", t.value("id").toString()},        {"position", t.value("position").toInt()},
            {"name", t.value("name").toString()},    {"track", t.value("track").toString()},
            {"kind", t.value("kind").toString()},    {"rule", t.value("rule").toString()},
            {"needs_check", flag(t, "needs_check")}, {"default_on", flag(t, "default_on")}};
}

// Gives a company its first list of steps. A single row is enough to make this do nothing, so the
// company's own changes are not overwritten and repeated calls add no duplicates.
void ensureStepTemplates(Database &db, const QString &orgId) {
    // The close step can never be removed, so an empty list means it was never made.
    if (db.scalar("SELECT COUNT(*) FROM step_templates WHERE org_id = ?", {orgId}).toInt() > 0) return;
    struct Standard {
        const char *name, *track, *kind, *rule;
        bool needsCheck, defaultOn;
    };
    // The order here becomes the position, from 1 for the measurement to 9 for the handover, so an
    // entry put in the middle moves the later ones down. Changes reach only companies that have no
    // list yet. The component list alone starts switched off.
    static const Standard standard[] = {
        {"Site measurement", "common", "work", "", false, true},
        {"Design concept", "common", "work", "", true, true},
        {"Material list", "hardware", "work", "material_list", true, true},
        {"Component list", "software", "work", "component_list", true, false},
        {"Client sign-off", "common", "client", "", false, true},
        {"Everything asked to buy", "common", "work", "all_requested", false, true},
        {"Production and fitting", "hardware", "work", "", true, true},
        {"Quality check", "common", "check", "", true, true},
        {"Handover", "common", "close", "", false, true},
    };
    int position = 0;
    for (const Standard &s : standard)
        db.run(
            "INSERT INTO step_templates (id, org_id, position, name, track, kind, rule, needs_check, default_on)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {newId(), orgId, ++position, s.name, s.track, s.kind, s.rule, s.needsCheck ? 1 : 0, s.defaultOn ? 1 : 0});
}

// Editing is decided for the viewer by canEditMeeting, so the same meeting can carry a different
// can_edit for two people.
QJsonObject meeting(Database &db, const QSqlRecord &m, const QString &viewerId) {
    const bool canEdit = canEditMeeting(db, m, viewerId);
    return {{"id", m.value("id").toString()},
            {"project", m.value("project_id").toString()},
            {"held_on", m.value("held_on").toString()},
            {"title", m.value("title").toString()},
            {"attendees", m.value("attendees").toString()},
            {"points", m.value("points").toString()},
            {"decisions", m.value("decisions").toString()},
            {"created_by", brief(db, m, "created_by")},
            {"can_edit", canEdit},
            {"created_at", m.value("created_at").toString()},
            {"updated_at", m.value("updated_at").toString()}};
}

// Everything the project's front page needs in one object. The steps here are the whole plan, left
// out ones included, unlike current_steps in the nested project, which holds only those in
// progress or waiting for a check.
QJsonObject projectOverview(Database &db, const QSqlRecord &p, const QString &viewerId) {
    const QString id = p.value("id").toString();
    const QString today = fields::companyToday(db, p.value("org_id").toString()).toString(Qt::ISODate);
    QJsonArray steps;
    for (const QSqlRecord &s : db.all("SELECT * FROM plan_steps WHERE project_id = ? ORDER BY position", {id}))
        steps.append(stepRef(s));
    // The condition goes into the SQL as it stands, so it must be text written in this function.
    // Values belong in extra, and their order must follow the placeholders, the project id being
    // the first.
    auto count = [&](const QString &where, const QVariantList &extra = {}) {
        return db.scalar("SELECT COUNT(*) FROM tasks WHERE project_id = ? AND " + where, QVariantList{id} + extra)
            .toInt();
    };
    // These figures don't add up to a total: an overdue task is also counted under its status, and
    // cancelled ones appear nowhere. A task with no due date needs no test of its own, because
    // NULL < ? is not true in SQL.
    const QJsonObject tasks{
        {"todo", count("status = 'todo'")},
        {"in_progress", count("status = 'in_progress'")},
        {"on_hold", count("status = 'on_hold'")},
        {"waiting_approval", count("status = 'submitted'")},
        {"done", count("status = 'done'")},
        {"overdue", count("status IN ('todo', 'in_progress', 'on_hold') AND due_date < ?", {today})}};
    // A requested purchase is in both figures: with 2 requested and 1 ordered,
    // waiting_for_approval is 2 and open is 3. Received, rejected and cancelled ones are in
    // neither.
    const QJsonObject purchases{
        {"waiting_for_approval",
         db.scalar("SELECT COUNT(*) FROM purchases WHERE project_id = ? AND status = 'requested'", {id}).toInt()},
        {"open", db.scalar("SELECT COUNT(*) FROM purchases WHERE project_id = ? AND status IN"
                           " ('requested', 'returned', 'approved', 'ordered')",
                           {id})
                     .toInt()}};
    QHash<QString, std::array<int, 3>> figures; // kind -> lines, not requested, received
    for (const QSqlRecord &l : db.all("SELECT * FROM material_lines WHERE project_id = ?", {id})) {
        // Only the state is wanted, hence the null pointer. The lookup runs a query for each line,
        // so a long list makes the overview slower.
        const QString state = materialState(db, l, nullptr);
        // A kind met for the first time gets an array of zeros from the hash, so counting can
        // start at once.
        auto &f = figures[l.value("kind").toString()];
        ++f[0];
        // Lines in between raise only the first figure: of 4 lines with 1 not requested, 2 ordered
        // and 1 received, the result is 4, 1 and 1.
        if (state == "not_requested") ++f[1];
        if (state == "received") ++f[2];
    }
    // Asked for with a default, so a kind without lines still gives three zeros instead of a
    // missing object.
    auto listFigures = [&](const QString &kind) {
        const auto f = figures.value(kind, {0, 0, 0});
        return QJsonObject{{"lines", f[0]}, {"not_requested", f[1]}, {"received", f[2]}};
    };
    // If two meetings were held on the same day, the one entered later counts as the last.
    const auto last =
        db.one("SELECT * FROM meetings WHERE project_id = ? ORDER BY held_on DESC, created_at DESC LIMIT 1", {id});
    return {{"project", project(db, p, viewerId)},
            {"steps", steps},
            {"tasks", tasks},
            {"purchases", purchases},
            {"lists", QJsonObject{{"material", listFigures("material")}, {"component", listFigures("component")}}},
            {"last_meeting", last ? QJsonValue(meeting(db, *last, viewerId)) : QJsonValue(QJsonValue::Null)},
            {"meeting_count", db.scalar("SELECT COUNT(*) FROM meetings WHERE project_id = ?", {id}).toInt()}};
}

// ---- tasks ----

QJsonObject taskCard(Database &db, const QSqlRecord &t, const QString &viewerId, const QString &today) {
    // The form of a task that the detail also starts from. The day handed in must be the company's
    // own, as YYYY-MM-DD, because it is compared with due_date as text. Each card makes several
    // queries for its counts and references, which adds up over a long list.
    const QString id = t.value("id").toString();
    const QString status = t.value("status").toString();
    const QString due = t.value("due_date").toString();
    const QString dueTime = t.value("due_time").toString();
    QJsonValue dueAt(QJsonValue::Null);
    // A moment needs both a day and a time. With the day alone due_at stays null, and the reader
    // has just due_date to go by.
    if (!due.isEmpty() && !dueTime.isEmpty()) {
        const QDate d = QDate::fromString(due, Qt::ISODate);
        // The length tells the two stored forms apart: "09:30" has 5 characters and "09:30:00" has
        // 8. Text that fits neither gives an invalid time and leaves due_at null.
        const QTime tm = QTime::fromString(dueTime, dueTime.size() > 5 ? "HH:mm:ss" : "HH:mm");
        if (d.isValid() && tm.isValid()) dueAt = isoTime(QDateTime(d, tm, Qt::UTC));
    }
    // Submitted is missing on purpose of the rule that handed-in work is not late. The overdue
    // counts in project and projectOverview use the same three statuses, so the three places must
    // change together or a card and its project will disagree.
    const bool open = status == "todo" || status == "in_progress" || status == "on_hold";
    QJsonValue step(QJsonValue::Null);
    // A task outside any step has NULL here, which matches no row, so the step goes out as null.
    if (const auto s = db.one("SELECT * FROM plan_steps WHERE id = ?", {t.value("step_id")})) step = stepRef(*s);
    // For is_overdue the text order of the dates is enough: "2025-03-09" comes before
    // "2025-03-10", and a task due today is not overdue. The check for an empty date is needed
    // because empty text sorts before every date and would make undated tasks late.
    return {{"id", id},
            {"org", t.value("org_id").toString()},
            {"project", projectRef(db, t.value("project_id").toString())},
            {"step", step},
            {"quotation", text(t, "quotation_id")},
            {"number", t.value("number").toInt()},
            {"title", t.value("title").toString()},
            {"status", status},
            {"priority", t.value("priority").toString()},
            {"assignee", brief(db, t, "assignee_id")},
            {"created_by", brief(db, t, "created_by")},
            {"needs_approval", flag(t, "needs_approval")},
            {"requires_proof", flag(t, "requires_proof")},
            {"hold_reason", t.value("hold_reason").toString()},
            {"start_date", text(t, "start_date")},
            {"due_date", text(t, "due_date")},
            {"due_time", text(t, "due_time")},
            {"due_at", dueAt},
            {"is_overdue", open && !due.isEmpty() && due < today},
            {"is_declined", flag(t, "is_declined")},
            {"revision_count", t.value("revision_count").toInt()},
            {"checklist_total", db.scalar("SELECT COUNT(*) FROM task_checklist WHERE task_id = ?", {id}).toInt()},
            {"checklist_done",
             db.scalar("SELECT COUNT(*) FROM task_checklist WHERE task_id = ? AND is_done = 1", {id}).toInt()},
            {"comment_count", db.scalar("SELECT COUNT(*) FROM task_comments WHERE task_id = ?", {id}).toInt()},
            {"attachment_count", db.scalar("SELECT COUNT(*) FROM task_attachments WHERE task_id = ?", {id}).toInt()},
            {"allowed_actions", actions(work::actions(db, "task", t, viewerId))},
            {"created_at", t.value("created_at").toString()},
            {"updated_at", t.value("updated_at").toString()}};
}

// The whole task: the card first, then the people, the times, the checklist and the files. Notes
// are only counted on the card; their texts are not part of this object.
QJsonObject taskDetail(Database &db, const QSqlRecord &t, const QString &viewerId, const QString &today) {
    QJsonObject d = taskCard(db, t, viewerId, today);
    const QString id = t.value("id").toString();
    QJsonArray checklist;
    for (const QSqlRecord &c : db.all("SELECT * FROM task_checklist WHERE task_id = ? ORDER BY position", {id}))
        checklist.append(QJsonObject{{"id", c.value("id").toString()},
                                     {"text", c.value("text").toString()},
                                     {"is_done", flag(c, "is_done")},
                                     {"done_by", brief(db, c, "done_by")},
                                     {"done_at", text(c, "done_at")},
                                     {"position", c.value("position").toInt()}});
    QJsonArray attachments;
    for (const QSqlRecord &a : db.all("SELECT * FROM task_attachments WHERE task_id = ? ORDER BY created_at", {id}))
        attachments.append(QJsonObject{{"id", a.value("id").toString()},
                                       {"file", records::storedFile(db, a.value("file_id").toString())},
                                       {"is_proof", flag(a, "is_proof")},
                                       {"created_at", a.value("created_at").toString()}});
    d.insert("description", t.value("description").toString());
    // The query selects the user's id alone, which is what column picks out; people without a
    // brief drop out in briefs.
    d.insert("co_workers", briefs(db, column(db.all("SELECT user_id FROM task_co_workers WHERE task_id = ?", {id}))));
    // The approvers come from the role rules and not from a column of the task, so they can change
    // without the task being written.
    d.insert("approvers", briefs(db, taskApprovers(db, t)));
    d.insert("approved_by", brief(db, t, "approved_by"));
    // Each name serves as both the column and the JSON key, so renaming a column here would change
    // the protocol too.
    for (const char *key : {"started_at", "submitted_at", "completed_at", "cancelled_at", "held_at", "declined_at"})
        d.insert(key, text(t, key));
    d.insert("decline_reason", t.value("decline_reason").toString());
    d.insert("return_reason", t.value("return_reason").toString());
    d.insert("checklist", checklist);
    d.insert("attachments", attachments);
    return d;
}

QJsonObject comment(Database &db, const QSqlRecord &c) {
    return {{"id", c.value("id").toString()},
            {"author", brief(db, c, "author_id")},
            {"body", c.value("body").toString()},
            {"edited_at", text(c, "edited_at")},
            {"created_at", c.value("created_at").toString()}};
}

// The history entry of a task. For an edit both statuses are the same, so a reader must go by the
// type and not by a change of status.
QJsonObject taskEvent(Database &db, const QSqlRecord &e) {
    return {{"id", e.value("id").toString()},
            {"type", e.value("type").toString()},
            {"actor", brief(db, e, "actor_id")},
            {"from_status", text(e, "from_status")},
            {"to_status", text(e, "to_status")},
            {"note", e.value("note").toString()},
            {"data", QJsonObject{}},
            {"created_at", e.value("created_at").toString()}};
}

// ---- purchases ----

namespace {

QString purchaseCost(const QSqlRecord &p) {
    // The actual cost wins as soon as there is one, even if it is 0, because the test is for NULL
    // and not for the amount. Until then the estimate stands in.
    const QVariant actual = p.value("actual_cost");
    return actual.isNull() ? p.value("estimated_cost").toString() : actual.toString();
}

} // namespace

// Both costs go out beside the one that counts, so a list can show cost without repeating the
// choice made in purchaseCost, and a detail can still compare the two.
QJsonObject purchaseCard(Database &db, const QSqlRecord &p, const QString &viewerId) {
    const QString id = p.value("id").toString();
    return {{"id", id},
            {"org", p.value("org_id").toString()},
            {"kind", p.value("kind").toString()},
            {"project", projectRef(db, p.value("project_id").toString())},
            {"number", p.value("number").toInt()},
            {"title", p.value("title").toString()},
            {"status", p.value("status").toString()},
            {"line_count", db.scalar("SELECT COUNT(*) FROM purchase_lines WHERE purchase_id = ?", {id}).toInt()},
            {"vendor", p.value("vendor").toString()},
            {"estimated_cost", p.value("estimated_cost").toString()},
            {"actual_cost", text(p, "actual_cost")},
            {"cost", purchaseCost(p)},
            {"needed_by", text(p, "needed_by")},
            {"expected_on", text(p, "expected_on")},
            {"requested_by", brief(db, p, "requested_by")},
            {"attachment_count", recordFileCount(db, "purchase", id)},
            {"allowed_actions", actions(work::actions(db, "purchase", p, viewerId))},
            {"created_at", p.value("created_at").toString()},
            {"updated_at", p.value("updated_at").toString()}};
}

QJsonObject purchaseDetail(Database &db, const QSqlRecord &p, const QString &viewerId) {
    // Starting from the card means a field added there turns up here as well. An insert under a
    // key the card already uses would replace the card's value.
    QJsonObject d = purchaseCard(db, p, viewerId);
    QJsonArray lines;
    // Lines carry their own copy of item, quantity and unit, read from the purchase and not from
    // the material list. material_line is only the link back to the list, the one materialState
    // follows the other way.
    for (const QSqlRecord &l :
         db.all("SELECT * FROM purchase_lines WHERE purchase_id = ? ORDER BY position", {p.value("id")}))
        lines.append(QJsonObject{{"id", l.value("id").toString()},
                                 {"position", l.value("position").toInt()},
                                 {"item", l.value("item").toString()},
                                 {itemSpecificationKey, l.value("details").toString()},
                                 {"quantity", l.value("quantity").toString()},
                                 {"unit", l.value("unit").toString()},
                                 {"estimated_cost", l.value("estimated_cost").toString()},
                                 {"material_line", text(l, "material_line")}});
    d.insert("lines", lines);
    d.insert("description", p.value("description").toString());
    d.insert("link", p.value("link").toString());
    d.insert("order_reference", p.value("order_reference").toString());
    d.insert("approved_by", brief(db, p, "approved_by"));
    // As in taskDetail, the column names are the protocol's keys.
    for (const char *key : {"approved_at", "ordered_at", "received_at", "closed_at"}) d.insert(key, text(p, key));
    d.insert("closed_reason", p.value("closed_reason").toString());
    d.insert("return_reason", p.value("return_reason").toString());
    QJsonArray attachments;
    for (const QSqlRecord &f : recordFiles(db, "purchase", p.value("id")))
        attachments.append(QJsonObject{{"id", f.value("id").toString()},
                                       {"file", records::storedFile(db, f.value("file_id").toString())},
                                       {"is_bill", flag(f, "is_bill")},
                                       {"created_at", f.value("created_at").toString()}});
    d.insert("attachments", attachments);
    return d;
}

QJsonObject purchaseEvent(Database &db, const QSqlRecord &e) {
    return {{"id", e.value("id").toString()},
            {"type", e.value("type").toString()},
            {"actor", brief(db, e, "actor_id")},
            {"from_status", text(e, "from_status")},
            {"to_status", text(e, "to_status")},
            {"note", e.value("note").toString()},
            {"created_at", e.value("created_at").toString()}};
}

// ---- quotations and expenses ----

// A sent quotation wants a follow-up once 3 or more working days (Mon-Fri) lie between it and today.
bool followUpDue(const QString &sentAt, const QString &today) {
    // A quotation with no sending time has nothing to follow up, and one whose time or day can't
    // be read is treated the same way below, so bad input gives false and no error.
    if (sentAt.isEmpty()) return false;
    const QDate sent = QDateTime::fromString(sentAt, Qt::ISODate).date();
    const QDate now = QDate::fromString(today, Qt::ISODate);
    if (!sent.isValid() || !now.isValid()) return false;
    int working = 0;
    // Counts from the day after sending up to and including today. Qt numbers the days from Monday
    // as 1 to Sunday as 7, so up to 5 is a working day. Sent on a Friday, Monday and Tuesday make
    // 2, and Wednesday makes 3, the day it falls due. Stopping at 3 keeps the loop to a few rounds
    // however old the quotation is.
    for (QDate d = sent.addDays(1); d <= now && working < 3; d = d.addDays(1))
        if (d.dayOfWeek() <= 5) ++working;
    return working >= 3;
}

QJsonObject quotationCard(Database &db, const QSqlRecord &q, const QString &viewerId, const QString &today) {
    const QString status = q.value("status").toString();
    const QString prepareBy = q.value("prepare_by").toString();
    // Late has two meanings. While the quotation is being written it means that prepare_by has
    // passed, the day itself not included; once sent, that a follow-up is due. In other statuses
    // it is false. An empty prepare_by must be tested for, as empty text sorts before any day.
    const bool late = ((status == "preparing" || status == "rework") && !prepareBy.isEmpty() && prepareBy < today) ||
                      (status == "sent" && followUpDue(q.value("sent_at").toString(), today));
    const QStringList allowed = actions(db, "quotation", q, viewerId);
    return {{"id", q.value("id").toString()},
            {"org", q.value("org_id").toString()},
            {"number", q.value("number").toInt()},
            {"client", q.value("client").toString()},
            {"title", q.value("title").toString()},
            {"status", status},
            {"revision", q.value("revision").toInt()},
            {"prepare_by", text(q, "prepare_by")},
            {"is_late", late},
            {"sent_at", text(q, "sent_at")},
            {"decided_at", text(q, "decided_at")},
            {"created_by", brief(db, q, "created_by")},
            {"file_count", recordFileCount(db, "quotation", q.value("id"))},
            {"open_tasks", db.scalar("SELECT COUNT(*) FROM tasks WHERE quotation_id = ? AND status IN"
                                     " ('todo', 'in_progress', 'submitted', 'on_hold')",
                                     {q.value("id")})
                               .toInt()},
            {"allowed_actions", actions(allowed)},
            {"created_at", q.value("created_at").toString()},
            {"updated_at", q.value("updated_at").toString()}};
}

// The card with the notes and files added. Each file carries its own revision, so files of earlier
// revisions stay in the list beside the current ones.
QJsonObject quotationDetail(Database &db, const QSqlRecord &q, const QString &viewerId, const QString &today) {
    QJsonObject d = quotationCard(db, q, viewerId, today);
    d.insert("requirement_notes", q.value("requirement_notes").toString());
    QJsonArray files;
    for (const QSqlRecord &f : recordFiles(db, "quotation", q.value("id")))
        files.append(QJsonObject{{"id", f.value("id").toString()},
                                 {"file", records::storedFile(db, f.value("file_id").toString())},
                                 {"revision", f.value("revision").toInt()},
                                 {"created_at", f.value("created_at").toString()}});
    d.insert("files", files);
    // The link is kept on the project's side, so it is looked up backwards from the quotation. An
    // empty id ends as null in projectRef.
    d.insert("project",
             projectRef(
                 db, db.scalar("SELECT id FROM projects WHERE quotation_id = ? LIMIT 1", {q.value("id")}).toString()));
    return d;
}

// Expenses have a single form, so a list of them carries the receipts and decision of each one
// too, with a query for the files of every expense.
QJsonObject expense(Database &db, const QSqlRecord &e, const QString &viewerId) {
    const QString status = e.value("status").toString();
    QJsonArray receipts;
    for (const QSqlRecord &f : recordFiles(db, "expense", e.value("id")))
        receipts.append(QJsonObject{{"id", f.value("id").toString()},
                                    {"file", records::storedFile(db, f.value("file_id").toString())},
                                    {"created_at", f.value("created_at").toString()}});
    const QStringList allowed = actions(db, "expense", e, viewerId);
    return {{"id", e.value("id").toString()},
            {"org", e.value("org_id").toString()},
            {"number", e.value("number").toInt()},
            {"user", brief(db, e, "user_id")},
            {"project", projectRef(db, e.value("project_id").toString())},
            {"spent_on", e.value("spent_on").toString()},
            {"amount", e.value("amount").toString()},
            {"description", e.value("description").toString()},
            {"status", status},
            {"paid_on", text(e, "paid_on")},
            {"paid_by", brief(db, e, "paid_by")},
            {"paid_how", e.value("paid_how").toString()},
            {"decided_at", text(e, "decided_at")},
            {"decision_note", e.value("decision_note").toString()},
            {"receipts", receipts},
            {"allowed_actions", actions(allowed)},
            {"created_at", e.value("created_at").toString()},
            {"updated_at", e.value("updated_at").toString()}};
}

// ---- inbox and chat ----

QJsonObject notice(Database &db, const QSqlRecord &n) {
    // The count is fixed at 1 because each row goes out as a notice of its own; nothing is grouped
    // here.
    return {{"id", n.value("id").toString()},
            {"type", n.value("type").toString()},
            {"title", n.value("title").toString()},
            {"body", n.value("body").toString()},
            {"org", text(n, "org_id")},
            {"actor", brief(db, n, "actor_id")},
            {"target_type", n.value("target_type").toString()},
            {"target_id", text(n, "target_id")},
            {"count", 1},
            {"is_read", flag(n, "is_read")},
            {"created_at", n.value("created_at").toString()}};
}

// A deleted message keeps its place in the conversation: the id, author and times still go out,
// while its text and file are held back. Clients tell it from an empty message by is_deleted.
QJsonObject chatMessage(Database &db, const QSqlRecord &m) {
    const bool deleted = m.value("is_deleted").toInt() != 0;
    QJsonValue reply(QJsonValue::Null);
    // Only the answered message itself is shown, not what that one replied to, so a long chain of
    // replies costs one lookup. A message that answers nothing has NULL here and finds no row.
    if (const auto r = db.one("SELECT * FROM chat_messages WHERE id = ?", {m.value("reply_to")}))
        reply = QJsonObject{{"id", r->value("id").toString()},
                            {"author", brief(db, *r, "author_id")},
                            {"body", r->value("is_deleted").toInt() ? QString() : r->value("body").toString()}};
    QJsonValue file(QJsonValue::Null);
    if (!deleted && !m.value("file_id").isNull()) {
        // An id whose file can't be found gives an empty object, which is sent as null so that
        // clients have one case for no file.
        const QJsonObject f = records::storedFile(db, m.value("file_id").toString());
        if (!f.isEmpty()) file = f;
    }
    return {{"id", m.value("id").toString()},
            {"org", m.value("org_id").toString()},
            {"project", text(m, "project_id")},
            {"author", brief(db, m, "author_id")},
            {"body", deleted ? QString() : m.value("body").toString()},
            {"file", file},
            {"reply_to", reply},
            {"is_deleted", deleted},
            {"edited_at", text(m, "edited_at")},
            {"created_at", m.value("created_at").toString()}};
}

} // namespace work
