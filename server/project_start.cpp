// Starting a project: from the project list, or from an approved quotation. The
// people, the client-order choice and the plan copied from the company's standard
// steps are checked and written in one transaction (writes::run, which also answers a
// repeat with the same Idempotency-Key with the project the first request made).
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QJsonArray>
#include <QSet>
#include <iterator>

namespace {

// Picked by the number of projects the company has, so the order here is the order in which new
// projects take their colours.
const char *const kStartColors[] = {"#E57373", "#64B5F6", "#81C784", "#FFB74D",
                                    "#BA68C8", "#4DB6AC", "#F06292", "#A1887F"};

bool isStartMember(Database &db, const QString &orgId, const QString &userId) {
    return !userId.isEmpty() &&
           db.scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {orgId, userId}).toInt() > 0;
}

// Filled by readStart, which returns it only when every check has passed. writeProject stores it
// without checks of its own.
struct StartDraft {
    QString name, client, manager, checker;
    QStringList helpers;
    QList<QSqlRecord> templates; // in the company's order, the close one included
    bool poNotNeeded = false;
};

// A member id of the body: absent or null gives the empty text, anything but a text an error.
QString memberField(const QJsonObject &body, const QString &key, FieldErrors &errors) {
    const QJsonValue v = body.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString()) {
        errors.add(key, "Choose a member of the company.");
        return {};
    }
    return v.toString();
}

// Goes through all fields before throwing, so the client gets the faults of different fields
// together. The manager and helpers are read before the checker, who is compared with both.
StartDraft readStart(RequestContext &ctx, const QString &orgId) {
    const QJsonObject &body = ctx.body;
    FieldErrors errors;
    StartDraft d;
    d.name = textField(body, "name", errors).trimmed();
    if (!errors.fields().contains("name") && d.name.isEmpty()) errors.add("name", "Give the project a name.");
    d.client = textField(body, "client", errors).trimmed();

    d.manager = memberField(body, "manager_id", errors);
    // A value of the wrong type has its message already; going on would add a second one for the
    // same field.
    if (!errors.fields().contains("manager_id")) {
        if (d.manager.isEmpty())
            errors.add("manager_id", "Choose the manager.");
        else if (!isStartMember(ctx.db, orgId, d.manager))
            errors.add("manager_id", "Choose a member of the company.");
    }

    const QJsonValue helpers = body.value("helper_ids");
    // A missing key lands here as well, so leaving the helpers out reads the same as sending an
    // empty list.
    if (!helpers.isArray()) {
        errors.add("helper_ids", "Choose at least one helper.");
    } else {
        for (const QJsonValue &h : helpers.toArray()) {
            // The first bad entry ends the loop, and its error then skips the tests on the whole
            // list, which would judge a half-read one.
            if (!h.isString() || !isStartMember(ctx.db, orgId, h.toString())) {
                errors.add("helper_ids", "Choose members of the company.");
                break;
            }
            // Keeps each helper once, since writeProject inserts a row for each entry.
            if (!d.helpers.contains(h.toString())) d.helpers.append(h.toString());
        }
        if (!errors.fields().contains("helper_ids")) {
            if (d.helpers.isEmpty())
                errors.add("helper_ids", "Choose at least one helper.");
            else if (d.helpers.contains(d.manager))
                errors.add("helper_ids", "The manager cannot also be a helper.");
        }
    }

    d.checker = memberField(body, "checker_id", errors);
    // A checker is optional: absent, null and empty all pass and are stored as NULL.
    if (!errors.fields().contains("checker_id") && !d.checker.isEmpty()) {
        if (!isStartMember(ctx.db, orgId, d.checker))
            errors.add("checker_id", "Choose a member of the company.");
        else if (d.checker == d.manager || d.helpers.contains(d.checker))
            errors.add("checker_id", "The checker cannot be the manager or a helper of the same project.");
    }

    const QJsonValue po = body.value("po_not_needed");
    if (!po.isUndefined() && !po.isNull() && !po.isBool()) errors.add("po_not_needed", "Must be true or false.");
    // Absent or null counts as false, so the project waits for the client's order unless the body
    // says otherwise.
    d.poNotNeeded = po.toBool(false);

    // The steps: templates of this company, each once; the plan follows the company's order.
    QStringList chosen;
    const QJsonValue steps = body.value("steps");
    // Whatever is wrong with the steps only clears stepsOk, and one message at the end covers it.
    bool stepsOk = steps.isArray() && !steps.toArray().isEmpty();
    if (stepsOk)
        for (const QJsonValue &s : steps.toArray()) {
            // toObject gives an empty object for anything else, so the id can be taken before the
            // next line tests the entry.
            const QJsonValue id = s.toObject().value("template");
            if (!s.isObject() || !id.isString()) {
                stepsOk = false;
                break;
            }
            chosen.append(id.toString());
        }
    if (stepsOk) {
        work::ensureStepTemplates(ctx.db, orgId);
        // Only this company's templates are looked at, so another company's template id counts as
        // unknown.
        const QList<QSqlRecord> all =
            ctx.db.all("SELECT * FROM step_templates WHERE org_id = ? ORDER BY position", {orgId});
        // Counts the templates found, to be compared with the different ids sent. Sent a, b, a:
        // two found, two different, accepted. Sent a, x with x unknown: one found, two different,
        // refused.
        int known = 0;
        for (const QSqlRecord &t : all)
            if (chosen.contains(t.value("id").toString())) {
                d.templates.append(t);
                ++known;
            }
        if (known != int(QSet<QString>(chosen.begin(), chosen.end()).size())) stepsOk = false;
        // A plan always ends with the company's close step, and has it once.
        bool hasClose = false;
        for (const QSqlRecord &t : d.templates) hasClose = hasClose || t.value("kind").toString() == "close";
        // A plan sent without a close step gets the company's first one added after the chosen
        // steps; the break keeps it to one.
        if (!hasClose)
            for (const QSqlRecord &t : all)
                if (t.value("kind").toString() == "close") {
                    d.templates.append(t);
                    break;
                }
    }
    if (!stepsOk) errors.add("steps", "Choose the steps of this company's plan.");
    // Callers rely on this throw: nothing has been written for the project yet, and they write
    // right after the return.
    errors.throwIfAny();
    return d;
}

// stepId is a null QVariant for an event about the whole project. The step's name is stored next
// to its id, so the event can be read without the step.
void addStartEvent(RequestContext &ctx, const QString &projectId, const QString &type, const QVariant &stepId,
                   const QString &stepName, const QString &note) {
    ctx.db.run("INSERT INTO plan_events (id, project_id, step_id, step_name, type, actor_id, note, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), projectId, stepId, stepName, type, ctx.me().id, note, isoTime(ctx.now())});
}

// Writes the project; the row as written. quotationId is empty for a start from the list.
QSqlRecord writeProject(RequestContext &ctx, const QString &orgId, const StartDraft &d, const QString &quotationId) {
    const QString id = newId();
    const QString now = isoTime(ctx.now());
    // Counted before the insert and over every kind of project. With 9 rows there, 9 % 8 is 1 and
    // the new project gets the second colour, #64B5F6.
    const int count = ctx.db.scalar("SELECT COUNT(*) FROM projects WHERE org_id = ?", {orgId}).toInt();
    const QString color = kStartColors[count % int(std::size(kStartColors))];
    // The empty texts of the draft for checker and quotation become NULL here, so "none" is stored
    // in one way.
    ctx.db.run(
        "INSERT INTO projects (id, org_id, kind, name, client, color, status, start_date, manager_id, checker_id,"
        " quotation_id, po_state, created_at, updated_at)"
        " VALUES (?, ?, 'project', ?, ?, ?, 'active', ?, ?, ?, ?, ?, ?, ?)",
        {id, orgId, d.name, d.client, color, work::today(ctx, orgId), d.manager,
         d.checker.isEmpty() ? QVariant() : QVariant(d.checker),
         quotationId.isEmpty() ? QVariant() : QVariant(quotationId), d.poNotNeeded ? "not_needed" : "waiting", now,
         now});
    for (const QString &h : d.helpers)
        ctx.db.run("INSERT INTO project_helpers (project_id, user_id) VALUES (?, ?)", {id, h});
    // The order of the events matters: listPlanEvents falls back on insertion order for equal
    // times, so "opened" shows above "people" and "started".
    addStartEvent(ctx, id, "started", QVariant(), {},
                  quotationId.isEmpty() ? QString() : "From the approved quotation.");
    addStartEvent(ctx, id, "people", QVariant(), {}, {});
    int position = 0;
    for (const QSqlRecord &t : d.templates) {
        const QString stepId = newId();
        // Taken before ++position in the insert below. Three templates get positions 1, 2 and 3;
        // only the first is in progress with an opened_at, the others wait as not started.
        const bool first = position == 0;
        ctx.db.run("INSERT INTO plan_steps (id, project_id, position, name, track, kind, rule, state, needs_check,"
                   " opened_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {stepId, id, ++position, t.value("name"), t.value("track"), t.value("kind"), t.value("rule"),
                    first ? "in_progress" : "not_started", t.value("needs_check").toInt(),
                    first ? QVariant(now) : QVariant(), now});
        if (first) addStartEvent(ctx, id, "opened", stepId, t.value("name").toString(), {});
    }
    return *ctx.db.one("SELECT * FROM projects WHERE id = ?", {id});
}

// Only the company's channel is told; the project's id has just been made, so no client can be
// following the project's own channel yet.
void announceStart(RequestContext &ctx, const QString &projectId, const QString &orgId) {
    const QVariantMap data{{"project_id", projectId}, {"org_id", orgId}};
    ctx.live().publish("org:" + orgId, "project.changed", data);
}

HttpReply startProject(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    // requireMember runs first, as its result is the role that is judged, so an outsider is
    // refused for not belonging before any right is looked up.
    rights::require("org", "*", rights::requireMember(ctx, orgId), "start_project");
    const StartDraft d = readStart(ctx, orgId);
    const QSqlRecord project = writeProject(ctx, orgId, d, {});
    announceStart(ctx, project.value("id").toString(), orgId);
    return jsonReply(work::project(ctx.db, project, ctx.me().id), 201);
}

// The company comes from the quotation, not from the path, and whether a start is possible is
// asked of the quotation. From there it runs the same way as a start from the list.
HttpReply startFromQuotation(RequestContext &ctx) {
    const work::Found found = work::findInOrg(ctx, "quotations", ctx.param("quotation"));
    const QString quotationId = found.row.value("id").toString();
    const QString orgId = found.row.value("org_id").toString();
    work::requireAction(ctx.db, "quotation", found.row, ctx.me().id, "start_project");
    const StartDraft d = readStart(ctx, orgId);
    // Passing the id links the project to the quotation and puts the note about it on the
    // "started" event.
    const QSqlRecord project = writeProject(ctx, orgId, d, quotationId);
    announceStart(ctx, project.value("id").toString(), orgId);
    // The quotation has a project pointing to it now, so clients that show it are told as well.
    ctx.live().publish("org:" + orgId, "quotation.changed", {{"quotation_id", quotationId}, {"org_id", orgId}});
    return jsonReply(work::project(ctx.db, project, ctx.me().id), 201);
}

} // namespace

// Both handlers write in several steps and open no transaction themselves; they depend on the
// wrapper given here for that.
void addProjectStartRoutes(StandinRouter &router) {
    router.add("POST", "/orgs/{org}/projects/", writes::path(startProject));
    router.add("POST", "/quotations/{quotation}/start-project/", writes::path(startFromQuotation));
}
