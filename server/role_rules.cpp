#include "role_rules.h"

#include "database.h"
#include "rights.h"
#include "work_records.h"

namespace work {

namespace {

void addAll(QStringList &out, const QStringList &more) {
    for (const QString &a : more)
        if (!out.contains(a))
            out.append(a);
}

// Conditions beyond a record's state that hold back an action its table gives, with what
// a refusal of that action says.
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
         return db.scalar("SELECT COUNT(*) FROM record_files WHERE owner_kind = 'quotation' AND owner_id = ?", {q.value("id")})
                    .toInt() == 0;
     },
     "Upload the PDF first."},
    // One project per quotation: once it is started the offer goes.
    {"quotation", "start_project",
     [](Database &db, const QSqlRecord &q) {
         return db.scalar("SELECT COUNT(*) FROM projects WHERE quotation_id = ?", {q.value("id")}).toInt() > 0;
     },
     "A project was already started from this quotation."},
};

void holdBack(Database &db, const QString &kind, const QSqlRecord &row, QStringList &actions) {
    for (const HeldBack &h : heldBackRules)
        if (kind == QLatin1String(h.kind) && actions.contains(QLatin1String(h.action)) && h.holds(db, row))
            actions.removeAll(QLatin1String(h.action));
}

// Why a condition holds the action back now; empty when none does.
QString heldBackWhy(Database &db, const QString &kind, const QSqlRecord &row, const QString &action) {
    for (const HeldBack &h : heldBackRules)
        if (kind == QLatin1String(h.kind) && action == QLatin1String(h.action) && h.holds(db, row))
            return QString::fromUtf8(h.why);
    return {};
}

QStringList actionsOfRoles(const QString &kind, const QString &state, const QStringList &roles) {
    QStringList out;
    for (const QString &role : roles)
        addAll(out, rights::allowedActions(kind, state, role));
    return out;
}

} // namespace

QString orgRole(Database &db, const QString &orgId, const QString &userId) {
    return db.scalar("SELECT role FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, userId}).toString();
}

// ---- projects ----

QString projectJob(Database &db, const QSqlRecord &p, const QString &viewerId) {
    if (p.value("manager_id").toString() == viewerId)
        return "manager";
    if (p.value("checker_id").toString() == viewerId)
        return "checker";
    if (db.scalar("SELECT COUNT(*) FROM project_helpers WHERE project_id = ? AND user_id = ?",
                  {p.value("id"), viewerId})
            .toInt() > 0)
        return "helper";
    return {};
}

bool runsProject(Database &db, const QSqlRecord &p, const QString &viewerId) {
    return p.value("manager_id").toString() == viewerId || orgRole(db, p.value("org_id").toString(), viewerId) == "owner";
}

QStringList projectRoles(Database &db, const QSqlRecord &p, const QString &viewerId) {
    QStringList roles;
    if (orgRole(db, p.value("org_id").toString(), viewerId) == "owner")
        roles << "owner";
    const QString job = projectJob(db, p, viewerId);
    if (!job.isEmpty())
        roles << job;
    return roles;
}

QStringList projectActions(Database &db, const QSqlRecord &p, const QString &viewerId) {
    QStringList out;
    for (const QString &role : projectRoles(db, p, viewerId))
        addAll(out, rights::allowedActions("project", p.value("status").toString(), role));
    return out;
}

QStringList stepBlockers(Database &db, const QSqlRecord &s) {
    QStringList out;
    const QString id = s.value("id").toString();
    const int open = db.scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ? AND status NOT IN ('done', 'cancelled')", {id})
                         .toInt();
    if (open > 0)
        out.append(open == 1 ? QString("1 task is still open.") : QString("%1 tasks are still open.").arg(open));
    const QString rule = s.value("rule").toString();
    const QVariant project = s.value("project_id");
    if (rule == "material_list" || rule == "component_list") {
        const QString kind = rule == "material_list" ? "material" : "component";
        if (db.scalar("SELECT COUNT(*) FROM material_lines WHERE project_id = ? AND kind = ?", {project, kind}).toInt() == 0)
            out.append(rule == "material_list" ? QString("The material list is empty.")
                                               : QString("The component list is empty."));
    } else if (rule == "all_requested") {
        int waiting = 0;
        for (const QSqlRecord &l : db.all("SELECT * FROM material_lines WHERE project_id = ?", {project}))
            if (materialState(db, l, nullptr) == "not_requested")
                ++waiting;
        if (waiting > 0)
            out.append(waiting == 1 ? QString("1 list item is not asked to buy yet.")
                                    : QString("%1 list items are not asked to buy yet.").arg(waiting));
    }
    return out;
}

StepRoles stepRoles(Database &db, const QSqlRecord &s, const QString &viewerId) {
    StepRoles r;
    const auto p = db.one("SELECT * FROM projects WHERE id = ?", {s.value("project_id")});
    if (!p)
        return r;
    r.projectOpen = p->value("status").toString() != "closed";
    r.runs = runsProject(db, *p, viewerId);
    r.checks = p->value("checker_id").toString() == viewerId ||
               orgRole(db, p->value("org_id").toString(), viewerId) == "owner";
    return r;
}

QStringList stepActions(Database &db, const QSqlRecord &s, const QString &viewerId) {
    QStringList allowed;
    const QString state = s.value("state").toString();
    const QString kind = s.value("kind").toString();
    const StepRoles r = stepRoles(db, s, viewerId);
    if (!r.projectOpen)
        return allowed;
    const bool started = state == "in_progress" || state == "waiting_check" || state == "finished";
    if (state == "in_progress" && r.runs) {
        // A step is handed in only when nothing stands in its way; finishing is
        // offered all the same, and the client shows it held back by the blockers.
        if (kind == "check" || (kind == "work" && s.value("needs_check").toInt())) {
            if (stepBlockers(db, s).isEmpty())
                allowed << "hand_in";
        } else {
            allowed << "finish";
        }
    }
    if (state == "waiting_check" && r.checks)
        allowed << "approve" << "return";
    // Changing the plan is for who runs the project (its can_change_plan).
    if (r.runs) {
        const bool workOrCheck = kind == "work" || kind == "check";
        if (kind != "close")
            allowed << "rename";
        if (!started && state != "left_out" && workOrCheck)
            allowed << "leave_out";
        if (state == "left_out")
            allowed << "bring_back";
        // A step with tasks stays: removing it would turn its tasks into general work.
        if (!started && state != "left_out" && workOrCheck &&
            db.scalar("SELECT COUNT(*) FROM tasks WHERE step_id = ?", {s.value("id")}).toInt() == 0)
            allowed << "remove";
    }
    return allowed;
}

QStringList meetingActions(Database &db, const QSqlRecord &p, const QSqlRecord *m, const QString &viewerId) {
    QStringList roles = projectRoles(db, p, viewerId);
    if (m && !viewerId.isEmpty() && m->value("created_by").toString() == viewerId)
        roles << "author";
    QStringList out;
    for (const QString &role : roles)
        addAll(out, rights::allowedActions("meeting", p.value("status").toString(), role));
    return out;
}

bool canEditMeeting(Database &db, const QSqlRecord &m, const QString &viewerId) {
    const auto p = db.one("SELECT * FROM projects WHERE id = ?", {m.value("project_id")});
    return p && meetingActions(db, *p, &m, viewerId).contains("edit");
}

// ---- tasks ----

QStringList taskApprovers(Database &db, const QSqlRecord &t) {
    QStringList ids;
    auto add = [&](const QString &id) {
        if (!id.isEmpty() && !ids.contains(id) && id != t.value("assignee_id").toString())
            ids.append(id);
    };
    add(t.value("created_by").toString());
    if (const auto p = db.one("SELECT checker_id, manager_id FROM projects WHERE id = ?", {t.value("project_id")})) {
        add(p->value("checker_id").toString());
        add(p->value("manager_id").toString());
    }
    return ids;
}

QStringList taskRoles(Database &db, const QSqlRecord &t, const QString &viewerId) {
    QStringList roles;
    const QString taskId = t.value("id").toString();
    if (t.value("assignee_id").toString() == viewerId ||
        db.scalar("SELECT COUNT(*) FROM task_co_workers WHERE task_id = ? AND user_id = ?", {taskId, viewerId}).toInt() > 0)
        roles << "assignee";
    const bool owner = orgRole(db, t.value("org_id").toString(), viewerId) == "owner";
    if (owner || taskApprovers(db, t).contains(viewerId))
        roles << "approver";
    const QString manager = db.scalar("SELECT manager_id FROM projects WHERE id = ?", {t.value("project_id")}).toString();
    if (owner || t.value("created_by").toString() == viewerId || manager == viewerId)
        roles << "manager";
    return roles;
}

QStringList taskActions(Database &db, const QSqlRecord &t, const QString &viewerId) {
    QStringList out = actionsOfRoles("task", t.value("status").toString(), taskRoles(db, t, viewerId));
    holdBack(db, "task", t, out);
    return out;
}

// ---- purchases, quotations, expenses ----

QStringList purchaseRoles(Database &db, const QSqlRecord &p, const QString &viewerId) {
    QStringList roles;
    if (orgRole(db, p.value("org_id").toString(), viewerId) == "owner")
        roles << "owner";
    if (p.value("requested_by").toString() == viewerId)
        roles << "requester";
    return roles;
}

QStringList purchaseActions(Database &db, const QSqlRecord &p, const QString &viewerId) {
    return actionsOfRoles("purchase", p.value("status").toString(), purchaseRoles(db, p, viewerId));
}

QStringList quotationRoles(Database &db, const QSqlRecord &q, const QString &viewerId) {
    if (orgRole(db, q.value("org_id").toString(), viewerId) == "owner")
        return {"owner"};
    return {};
}

QStringList quotationActions(Database &db, const QSqlRecord &q, const QString &viewerId) {
    QStringList out = actionsOfRoles("quotation", q.value("status").toString(), quotationRoles(db, q, viewerId));
    holdBack(db, "quotation", q, out);
    return out;
}

QStringList expenseRoles(Database &db, const QSqlRecord &e, const QString &viewerId) {
    QStringList roles;
    if (orgRole(db, e.value("org_id").toString(), viewerId) == "owner")
        roles << "owner";
    if (e.value("user_id").toString() == viewerId)
        roles << "claimant";
    return roles;
}

QStringList expenseActions(Database &db, const QSqlRecord &e, const QString &viewerId) {
    return actionsOfRoles("expense", e.value("status").toString(), expenseRoles(db, e, viewerId));
}

// ---- the writes' check ----

void requireAction(Database &db, const QString &kind, const QSqlRecord &row, const QString &viewerId,
                   const QString &action) {
    QStringList roles, allowed;
    if (kind == "task") {
        roles = taskRoles(db, row, viewerId);
        allowed = taskActions(db, row, viewerId);
    } else if (kind == "purchase") {
        roles = purchaseRoles(db, row, viewerId);
        allowed = purchaseActions(db, row, viewerId);
    } else if (kind == "quotation") {
        roles = quotationRoles(db, row, viewerId);
        allowed = quotationActions(db, row, viewerId);
    } else if (kind == "expense") {
        roles = expenseRoles(db, row, viewerId);
        allowed = expenseActions(db, row, viewerId);
    }
    rights::requireAllowed(kind, allowed, roles, action, heldBackWhy(db, kind, row, action));
}

} // namespace work
