// Meeting notes written: new notes on a project by anyone with a job on it (or the
// company's owner), a change by those the rights table lets edit them. Both check
// rights, state and fields inside the transaction that writes, and publish
// project.changed; a closed project keeps its notes as they are.
#include "role_rules.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

namespace {

// Tells both the project's topic and the company's topic, so a socket subscribed to both gets two
// events. The data holds ids only, and a client has to fetch the notes itself. Callers run this
// after their transaction, so a refusal thrown inside it announces nothing.
void announceMeeting(RequestContext &ctx, const QSqlRecord &project) {
    const QString projectId = project.value("id").toString();
    const QString orgId = project.value("org_id").toString();
    const QVariantMap data{{"project_id", projectId}, {"org_id", orgId}};
    ctx.live().publish("project:" + projectId, "project.changed", data);
    ctx.live().publish("org:" + orgId, "project.changed", data);
}

// The day of the meeting: an ISO day, never empty.
QString meetingDay(const QJsonObject &body, FieldErrors &errors) {
    const QJsonValue v = body.value("held_on");
    // A missing key, null and blank text all count as not filled in; any other value that is no
    // string becomes empty text below and gets the format message instead.
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())) {
        errors.add("held_on", "This field is required.");
        return {};
    }
    const QString text = v.isString() ? v.toString() : QString();
    const QDate d = QDate::fromString(text, Qt::ISODate);
    // Qt also reads a day from longer text such as "2024-05-31T10:00"; the length test refuses it.
    // A day that does not exist, such as 2024-02-30, fails isValid().
    if (!d.isValid() || text.size() != 10) {
        errors.add("held_on", "Enter a day as YYYY-MM-DD.");
        return {};
    }
    return d.toString(Qt::ISODate);
}

HttpReply addMeeting(RequestContext &ctx) {
    const QString projectId = ctx.param("project");
    // Declared outside the lambda because the announcement and the reply need both rows after the
    // commit.
    QSqlRecord project, meeting;
    ctx.db.transaction([&] {
        project = work::findInOrg(ctx, "projects", projectId).row;
        // There is no meeting yet to judge, hence the null pointer; the decision rests on the
        // project and the caller.
        work::requireMeetingAction(ctx.db, project, nullptr, ctx.me().id, "add");
        FieldErrors errors;
        const QString day = meetingDay(ctx.body, errors);
        const QString attendees = textField(ctx.body, "attendees", errors).trimmed();
        const QString points = textField(ctx.body, "points", errors).trimmed();
        const QString decisions = textField(ctx.body, "decisions", errors).trimmed();
        // Every field has been read by now, so one refusal can name all the bad ones, and nothing
        // has been written yet.
        errors.throwIfAny();
        const QString id = newId();
        const QString now = isoTime(ctx.now());
        ctx.db.run(
            "INSERT INTO meetings (id, project_id, held_on, attendees, points, decisions, created_by, created_at,"
            " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, projectId, day, attendees, points, decisions, ctx.me().id, now, now});
        // The project takes the same time as the meeting, so new notes also count as a change of
        // the project.
        ctx.db.run("UPDATE projects SET updated_at = ? WHERE id = ?", {now, projectId});
        meeting = *ctx.db.one("SELECT * FROM meetings WHERE id = ?", {id});
    });
    announceMeeting(ctx, project);
    return jsonReply(work::meeting(ctx.db, meeting, ctx.me().id), 201);
}

HttpReply changeMeeting(RequestContext &ctx) {
    const QString meetingId = ctx.param("meeting");
    QSqlRecord project, meeting;
    ctx.db.transaction([&] {
        // The path names only the meeting, so its company is found through the project. An unknown
        // id is refused before membership can be checked.
        const auto row =
            ctx.db.one("SELECT m.*, p.org_id AS org_id FROM meetings m JOIN projects p ON p.id = m.project_id"
                       " WHERE m.id = ?",
                       {meetingId});
        if (!row) throw Refusal::notFound();
        rights::requireMember(ctx, row->value("org_id").toString());
        project = *ctx.db.one("SELECT * FROM projects WHERE id = ?", {row->value("project_id")});
        work::requireMeetingAction(ctx.db, project, &*row, ctx.me().id, "edit");
        FieldErrors errors;
        const QString now = isoTime(ctx.now());
        Database::ColumnValues sets{{"updated_at", now}};
        // Only keys present in the body are changed: {"points": "x"} sets points and updated_at
        // and leaves the rest. A held_on that is sent may not be blank, since meetingDay refuses
        // that.
        if (ctx.body.contains("held_on")) sets.append({"held_on", meetingDay(ctx.body, errors)});
        // The keys are also the column names, so this fixed list limits which columns a body can
        // reach.
        for (const char *key : {"attendees", "points", "decisions"})
            if (ctx.body.contains(key)) sets.append({key, textField(ctx.body, key, errors).trimmed()});
        errors.throwIfAny();
        ctx.db.update("meetings", meetingId, sets);
        ctx.db.run("UPDATE projects SET updated_at = ? WHERE id = ?", {now, project.value("id")});
        meeting = *ctx.db.one("SELECT * FROM meetings WHERE id = ?", {meetingId});
    });
    announceMeeting(ctx, project);
    return jsonReply(work::meeting(ctx.db, meeting, ctx.me().id));
}

} // namespace

void addMeetingRoutes(StandinRouter &router) {
    router.add("POST", "/projects/{project}/meetings/", writes::path(addMeeting));
    router.add("PATCH", "/meetings/{meeting}/", writes::path(changeMeeting));
}
