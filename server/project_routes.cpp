// Projects as the client reads them: the company's list, one project, its overview,
// plan steps and their history, material lists, meetings, the company's general
// project and its standard steps.
#include "work_access.h"
#include "work_records.h"

#include <QJsonArray>

namespace {

// Membership is required before any query, so an outsider learns nothing about the company's
// projects.
HttpReply listProjects(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    // Compared as it was sent: a status no project has gives an empty list, not an error.
    const QString status = ctx.request.queryValue("status");
    // Both queries keep to kind 'project', which leaves the company's general project out; that
    // one has its own route.
    const auto rows =
        status.isEmpty()
            ? ctx.db.all("SELECT * FROM projects WHERE org_id = ? AND kind = 'project' ORDER BY created_at DESC",
                         {orgId})
            : ctx.db.all("SELECT * FROM projects WHERE org_id = ? AND kind = 'project' AND status = ?"
                         " ORDER BY created_at DESC",
                         {orgId, status});
    QJsonArray out;
    // The asking user's id goes along because the record is built for that user. All rows are
    // built before pagedReply cuts out the page.
    for (const QSqlRecord &p : rows) out.append(work::project(ctx.db, p, ctx.me().id));
    return pagedReply(ctx.request, out);
}

// No test of the kind here, unlike ownedProject in the change routes, so the general project can
// be read by its id too.
HttpReply getProject(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    return jsonReply(work::project(ctx.db, found.row, ctx.me().id));
}

HttpReply getOverview(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    return jsonReply(work::projectOverview(ctx.db, found.row, ctx.me().id));
}

// The whole plan comes in one reply, without pages, in the positions given when the project was
// started.
HttpReply listSteps(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    QJsonArray out;
    for (const QSqlRecord &s :
         ctx.db.all("SELECT * FROM plan_steps WHERE project_id = ? ORDER BY position", {found.row.value("id")}))
        out.append(work::planStep(ctx.db, s, ctx.me().id));
    return jsonReply(out);
}

HttpReply getStep(RequestContext &ctx) {
    // A step is reached without its project in the path, so the join brings the project's company
    // along for the membership check below.
    const auto step =
        ctx.db.one("SELECT s.*, p.org_id AS org_id FROM plan_steps s JOIN projects p ON p.id = s.project_id"
                   " WHERE s.id = ?",
                   {ctx.param("step")});
    // Must come before the check, which reads the company from this row.
    if (!step) throw Refusal::notFound();
    rights::requireMember(ctx, step->value("org_id").toString());
    return jsonReply(work::planStep(ctx.db, *step, ctx.me().id));
}

HttpReply listMeetings(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    QJsonArray out;
    // Meetings held on the same day are ordered by when they were written down, the newest first.
    for (const QSqlRecord &m :
         ctx.db.all("SELECT * FROM meetings WHERE project_id = ? ORDER BY held_on DESC, created_at DESC",
                    {found.row.value("id")}))
        out.append(work::meeting(ctx.db, m, ctx.me().id));
    return pagedReply(ctx.request, out);
}

HttpReply listMaterials(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    QJsonArray out;
    // Groups the lines by kind, in reverse alphabetical order, and keeps the list's own order
    // within each kind.
    for (const QSqlRecord &l : ctx.db.all(
             "SELECT * FROM material_lines WHERE project_id = ? ORDER BY kind DESC, position", {found.row.value("id")}))
        out.append(work::materialLine(ctx.db, l));
    return jsonReply(out);
}

HttpReply listPlanEvents(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    QJsonArray out;
    // Events written in one go can share a created_at, such as "started", "people" and "opened" of
    // a new project. The rowid then puts the one written last on top.
    for (const QSqlRecord &e :
         ctx.db.all("SELECT * FROM plan_events WHERE project_id = ? ORDER BY created_at DESC, rowid DESC",
                    {found.row.value("id")}))
        out.append(work::planEvent(ctx.db, e));
    return pagedReply(ctx.request, out);
}

HttpReply listStepTemplates(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    // Has to run before the query, so that the templates it sees to are in the list; starting a
    // project makes the same call before it reads them.
    work::ensureStepTemplates(ctx.db, orgId);
    QJsonArray out;
    for (const QSqlRecord &t : ctx.db.all("SELECT * FROM step_templates WHERE org_id = ? ORDER BY position", {orgId}))
        out.append(work::stepTemplate(t));
    return jsonReply(out);
}

// Found through the company, so a client needs no project id to ask for it. The current time is
// passed in from the request.
HttpReply generalProject(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    return jsonReply(work::project(ctx.db, work::generalProject(ctx.db, orgId, isoTime(ctx.now())), ctx.me().id));
}

} // namespace

// The names in braces are the keys the handlers pass to ctx.param, so the two must change
// together.
void addProjectRoutes(StandinRouter &router) {
    router.add("GET", "/orgs/{org}/projects/", listProjects);
    router.add("GET", "/orgs/{org}/general-project/", generalProject);
    router.add("GET", "/projects/{project}/", getProject);
    router.add("GET", "/projects/{project}/overview/", getOverview);
    router.add("GET", "/projects/{project}/steps/", listSteps);
    router.add("GET", "/projects/{project}/meetings/", listMeetings);
    router.add("GET", "/projects/{project}/materials/", listMaterials);
    router.add("GET", "/projects/{project}/plan-events/", listPlanEvents);
    router.add("GET", "/orgs/{org}/step-template/", listStepTemplates);
    router.add("GET", "/steps/{step}/", getStep);
}
