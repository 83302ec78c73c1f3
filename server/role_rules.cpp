#include "role_rules.h"

#include "database.h"
#include "rights.h"
#include "work_records.h"

#include <algorithm>
#include <stdexcept>

namespace work {

namespace {

void addAll(QStringList &out, const QStringList &more) {
    for (const QString &a : more)
        if (!out.contains(a)) out.append(a);
}

QStringList actionsOfRoles(const QString &kind, const QString &state, const QStringList &roles) {
    QStringList out;
    for (const QString &role : roles) addAll(out, rights::allowedActions(kind, state, role));
    return out;
}

bool isCompanyOwner(Database &db, const QSqlRecord &row, const QString &viewerId) {
    return rights::companyRole(db, row.value("org_id").toString(), viewerId) == "owner";
}

// ---- who the viewer is to a record ----

QStringList projectRoles(Database &db, const QSqlRecord &p, const QString &viewerId) {
    QStringList roles;
    if (isCompanyOwner(db, p, viewerId)) roles << "owner";
    const QString job = projectJob(db, p, viewerId);
    if (!job.isEmpty()) roles << job;
    return roles;
}

// A step's roles come from its project: "checker" (the project's checker or the company's
// owner) decides on it, "runner" (its manager or the owner) works it and changes the plan,
// "on_project" is everyone with a job on the project (or its owner).
QStringList stepRoles(Database &db, const QSqlRecord &s, const QString &viewerId) {
    const auto p = db.one("SELECT * FROM projects WHERE id = ?", {s.value("project_id")});
    if (!p) return {};
    const bool owner = isCompanyOwner(db, *p, viewerId);
    QStringList roles;
    if (owner || p->value("checker_id").toString() == viewerId) roles << "checker";
    if (owner || p->value("manager_id").toString() == viewerId) roles << "runner";
    if (!roles.isEmpty() || !projectJob(db, *p, viewerId).isEmpty()) roles << "on_project";
    return roles;
}

// "assignee" (or a co-worker), "approver" (may check it), "manager" (gave it, runs its
// project or owns the company).
QStringList taskRoles(Database &db, const QSqlRecord &t, const QString &viewerId) {
    QStringList roles;
    const QString taskId = t.value("id").toString();
    if (t.value("assignee_id").toString() == viewerId ||
        db.scalar("SELECT COUNT(*) FROM task_co_workers WHERE task_id = ? AND user_id = ?", {taskId, viewerId})
                .toInt() > 0)
        roles << "assignee";
    const bool owner = isCompanyOwner(db, t, viewerId);
    if (owner || taskApprovers(db, t).contains(viewerId)) roles << "approver";
    const QString manager =
        db.scalar("SELECT manager_id FROM projects WHERE id = ?", {t.value("project_id")}).toString();
    if (owner || t.value("created_by").toString() == viewerId || manager == viewerId) roles << "manager";
    return roles;
}

QStringList purchaseRoles(Database &db, const QSqlRecord &p, const QString &viewerId) {
    QStringList roles;
    if (isCompanyOwner(db, p, viewerId)) roles << "owner";
    if (p.value("requested_by").toString() == viewerId) roles << "requester";
    return roles;
}

QStringList quotationRoles(Database &db, const QSqlRecord &q, const QString &viewerId) {
    if (isCompanyOwner(db, q, viewerId)) return {"owner"};
    return {};
}

QStringList expenseRoles(Database &db, const QSqlRecord &e, const QString &viewerId) {
    QStringList roles;
    if (isCompanyOwner(db, e, viewerId)) roles << "owner";
    if (e.value("user_id").toString() == viewerId) roles << "claimant";
    return roles;
}

// What a refusal of a step says when the viewer holds the action: what stands in the way
// of a step at work, when something does.
QString stepMovedOn(Database &db, const QSqlRecord &s) {
    return s.value("state").toString() == "in_progress" ? stepBlockers(db, s).join(' ') : QString();
}

// The kinds of record with their state and the viewer's roles; a refusal says `movedOn`
// when it gives a sentence, else the kind's own (rights::refusal).
struct Subject {
    const char *kind;
    const char *stateColumn;
    QStringList (*roles)(Database &, const QSqlRecord &, const QString &);
    QString (*movedOn)(Database &, const QSqlRecord &);
};

const Subject subjects[] = {
    {"project", "status", projectRoles, nullptr},     {"step", "state", stepRoles, stepMovedOn},
    {"step_file", "state", stepRoles, nullptr},       {"task", "status", taskRoles, nullptr},
    {"purchase", "status", purchaseRoles, nullptr},   {"purchase_file", "status", purchaseRoles, nullptr},
    {"quotation", "status", quotationRoles, nullptr}, {"quotation_file", "status", quotationRoles, nullptr},
    {"expense", "status", expenseRoles, nullptr},
};

const Subject &subject(const QString &kind) {
    for (const Subject &s : subjects)
        if (kind == QLatin1String(s.kind)) return s;
    throw std::logic_error("no rights for this kind of record");
}

// ---- conditions beyond the state ----

bool projectClosed(Database &db, const QSqlRecord &step) {
    return db.scalar("SELECT status FROM projects WHERE id = ?", {step.value("project_id")}).toString() == "closed";
}

// A check step, or a work step that waits for a check, is handed in; the others are finished.
bool handedIn(const QSqlRecord &s) {
    const QString kind = s.value("kind").toString();
    return kind == "check" || (kind == "work" && s.value("needs_check").toInt());
}

bool workOrCheck(const QSqlRecord &s) {
    const QString kind = s.value("kind").toString();
    return kind == "work" || kind == "check";
}

// Conditions beyond a record's state that hold back an action its table gives ("*": every
// action), with what a refusal of that action says (none: the kind's own sentence).
struct HeldBack {
    const char *kind;
    const char *action;
    bool (*holds)(Database &, const QSqlRecord &);
    const char *why;
};

const HeldBack heldBackRules[] = {
    // A task that needs no check is finished by its assignee; nobody sends it back.
    {"task", "return", [](Database &, const QSqlRecord &t) { return !t.value("needs_approval").toInt(); },
     "This task needs no check."},
    // A quotation goes to the client with its PDF.
    {"quotation", "send",
     [](Database &db, const QSqlRecord &q) {
         return db.scalar("SELECT COUNT(*) FROM record_files WHERE owner_kind = 'quotation' AND owner_id = ?",
                          {q.value("id")})
                    .toInt() == 0;
     },
     "Upload the PDF first."},
    // One project per quotation: once it is started the offer goes.
    {"quotation", "start_project",
     [](Database &db, const QSqlRecord &q) {
         return db.scalar("SELECT COUNT(*) FROM projects WHERE quotation_id = ?", {q.value("id")}).toInt() > 0;
     },
     "A project was already started from this quotation."},
    // A closed project's plan stays as it is.
    {"step", "*", projectClosed, nullptr},
    {"step_file", "*", projectClosed, nullptr},
    // A step is handed in only when nothing stands in its way; finishing is offered all
    // the same, and the client shows it held back by the blockers.
    {"step", "hand_in",
     [](Database &db, const QSqlRecord &s) { return !handedIn(s) || !stepBlockers(db, s).isEmpty(); }, nullptr},
    {"step", "finish", [](Database &, const QSqlRecord &s) { return handedIn(s); }, nullptr},
    {"step", "rename", [](Database &, const QSqlRecord &s) { return s.value("kind").toString() == "close"; }, nullptr},
    {"step", "leave_out", [](Database &, const QSqlRecord &s) { return !workOrCheck(s); }, nullptr},
    // A step with tasks stays: removing it would turn its tasks into general work.
    {"step", "remove",
     [](Database &db, const QSqlRecord &s) {
         return !workOrCheck(s) ||
                db.scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ?", {s.value("id")}).toInt() > 0;
     },
     nullptr},
};

bool concerns(const HeldBack &h, const QString &kind, const QString &action) {
    return kind == QLatin1String(h.kind) && (qstrcmp(h.action, "*") == 0 || action == QLatin1String(h.action));
}

void holdBack(Database &db, const QString &kind, const QSqlRecord &row, QStringList &actions) {
    for (const HeldBack &h : heldBackRules) {
        const auto concerned = [&](const QString &action) { return concerns(h, kind, action); };
        if (std::any_of(actions.cbegin(), actions.cend(), concerned) && h.holds(db, row)) actions.removeIf(concerned);
    }
}

// What a refusal of the action says when a condition holds it back now; empty when none
// does or the condition leaves it to the kind's sentence.
QString heldBackWhy(Database &db, const QString &kind, const QSqlRecord &row, const QString &action) {
    for (const HeldBack &h : heldBackRules)
        if (h.why && concerns(h, kind, action) && h.holds(db, row)) return QString::fromUtf8(h.why);
    return {};
}

} // namespace

QStringList roles(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId) {
    return subject(kind).roles(db, row, viewerId);
}

QStringList actions(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId) {
    const Subject &s = subject(kind);
    QStringList out = actionsOfRoles(kind, row.value(s.stateColumn).toString(), s.roles(db, row, viewerId));
    holdBack(db, kind, row, out);
    return out;
}

void requireAction(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId,
                   const QString &action, const QString &message) {
    if (actions(db, kind, row, viewerId).contains(action)) return;
    const Subject &s = subject(kind);
    QString why = heldBackWhy(db, kind, row, action);
    if (why.isEmpty() && s.movedOn) why = s.movedOn(db, row);
    throw rights::refusal(kind, s.roles(db, row, viewerId), action, why, message);
}

QString projectJob(Database &db, const QSqlRecord &p, const QString &viewerId) {
    if (p.value("manager_id").toString() == viewerId) return "manager";
    if (p.value("checker_id").toString() == viewerId) return "checker";
    if (db.scalar("SELECT COUNT(*) FROM project_helpers WHERE project_id = ? AND user_id = ?",
                  {p.value("id"), viewerId})
            .toInt() > 0)
        return "helper";
    return {};
}

QStringList stepBlockers(Database &db, const QSqlRecord &s) {
    QStringList out;
    const QString id = s.value("id").toString();
    const int open =
        db.scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ? AND status NOT IN ('done', 'cancelled')", {id}).toInt();
    if (open > 0)
        out.append(open == 1 ? QString("1 task is still open.") : QString("%1 tasks are still open.").arg(open));
    const QString rule = s.value("rule").toString();
    const QVariant project = s.value("project_id");
    if (rule == "material_list" || rule == "component_list") {
        const QString kind = rule == "material_list" ? "material" : "component";
        if (db.scalar("SELECT COUNT(*) FROM material_lines WHERE project_id = ? AND kind = ?", {project, kind})
                .toInt() == 0)
            out.append(rule == "material_list" ? QString("The material list is empty.")
                                               : QString("The component list is empty."));
    } else if (rule == "all_requested") {
        int waiting = 0;
        for (const QSqlRecord &l : db.all("SELECT * FROM material_lines WHERE project_id = ?", {project}))
            if (materialState(db, l, nullptr) == "not_requested") ++waiting;
        if (waiting > 0)
            out.append(waiting == 1 ? QString("1 list item is not asked to buy yet.")
                                    : QString("%1 list items are not asked to buy yet.").arg(waiting));
    }
    return out;
}

namespace {

QStringList meetingRoles(Database &db, const QSqlRecord &p, const QSqlRecord *m, const QString &viewerId) {
    QStringList roles = projectRoles(db, p, viewerId);
    if (m && !viewerId.isEmpty() && m->value("created_by").toString() == viewerId) roles << "author";
    return roles;
}

} // namespace

QStringList meetingActions(Database &db, const QSqlRecord &p, const QSqlRecord *m, const QString &viewerId) {
    return actionsOfRoles("meeting", p.value("status").toString(), meetingRoles(db, p, m, viewerId));
}

void requireMeetingAction(Database &db, const QSqlRecord &p, const QSqlRecord *m, const QString &viewerId,
                          const QString &action) {
    if (!meetingActions(db, p, m, viewerId).contains(action))
        throw rights::refusal("meeting", meetingRoles(db, p, m, viewerId), action);
}

bool canEditMeeting(Database &db, const QSqlRecord &m, const QString &viewerId) {
    const auto p = db.one("SELECT * FROM projects WHERE id = ?", {m.value("project_id")});
    return p && meetingActions(db, *p, &m, viewerId).contains("edit");
}

QStringList taskApprovers(Database &db, const QSqlRecord &t) {
    QStringList ids;
    auto add = [&](const QString &id) {
        if (!id.isEmpty() && !ids.contains(id) && id != t.value("assignee_id").toString()) ids.append(id);
    };
    add(t.value("created_by").toString());
    if (const auto p = db.one("SELECT checker_id, manager_id FROM projects WHERE id = ?", {t.value("project_id")})) {
        add(p->value("checker_id").toString());
        add(p->value("manager_id").toString());
    }
    return ids;
}

} // namespace work
