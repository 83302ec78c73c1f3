// The owner keeps the company's standard steps: adding one (a work step, placed
// before the close step), changing its name, track and flags, and removing it. The
// close and client steps stay: their kind is what a plan needs.
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

namespace {

// trackField compares a sent track with this list exactly, so "Hardware" is refused. Its error
// message spells out the same three words and has to change together with the list.
const QStringList kTemplateTracks{"hardware", "software", "common"};

// The three handlers call this before they read the body or look up a template. What requireMember
// returns is the value the right "edit_step_template" is then tested with.
void requireTemplateOwner(RequestContext &ctx, const QString &orgId) {
    rights::require("org", "*", rights::requireMember(ctx, orgId), "edit_step_template");
}

// An optional flag of the body: absent keeps `fallback`, anything but true/false an error.
bool flagField(const QJsonObject &body, const QString &key, bool fallback, FieldErrors &errors) {
    const QJsonValue v = body.value(key);
    // A missing key reads as undefined and an explicit null as null; both count as not given.
    if (v.isUndefined() || v.isNull()) return fallback;
    // Nothing is converted: "true" as a string or 1 as a number is an error. The fallback returned
    // then is only a filler, because the callers throw the collected errors before they write.
    if (!v.isBool()) {
        errors.add(key, "Must be true or false.");
        return fallback;
    }
    return v.toBool();
}

// An absent track keeps the fallback, which is "common" for a new step and the stored track for a
// changed one.
QString trackField(const QJsonObject &body, const QString &fallback, FieldErrors &errors) {
    if (!body.contains("track")) return fallback;
    const QString track = textField(body, "track", errors);
    // When textField has already reported the track, no second message is added for it.
    if (!errors.fields().contains("track") && !kTemplateTracks.contains(track))
        errors.add("track", "Choose hardware, software or common.");
    return track;
}

// The company is part of the condition, so the id of another company's template gives the same
// "not found" as an unknown id.
QSqlRecord templateOf(RequestContext &ctx, const QString &orgId, const QString &id) {
    const auto row = ctx.db.one("SELECT * FROM step_templates WHERE id = ? AND org_id = ?", {id, orgId});
    if (!row) throw Refusal::notFound();
    return *row;
}

HttpReply addTemplate(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    requireTemplateOwner(ctx, orgId);
    FieldErrors errors;
    const QString name = textField(ctx.body, "name", errors, true).trimmed();
    const QString track = trackField(ctx.body, "common", errors);
    const bool needsCheck = flagField(ctx.body, "needs_check", false, errors);
    const bool defaultOn = flagField(ctx.body, "default_on", true, errors);
    // All fields are read before this, so one reply names each wrong field, and nothing has been
    // written yet.
    errors.throwIfAny();
    const QString id = newId();
    ctx.db.transaction([&] {
        // Runs before the positions are read, so that any rows it adds are counted below.
        work::ensureStepTemplates(ctx.db, orgId);
        // MIN over no rows is NULL, which is how a company without a close step is recognised
        // below.
        const QVariant close =
            ctx.db.scalar("SELECT MIN(position) FROM step_templates WHERE org_id = ? AND kind = 'close'", {orgId});
        int position = 0;
        if (close.isNull()) {
            // Without a close step the new one goes to the end. COALESCE turns an empty list into
            // 0, so the first position is 1.
            position =
                ctx.db.scalar("SELECT COALESCE(MAX(position), 0) + 1 FROM step_templates WHERE org_id = ?", {orgId})
                    .toInt();
        } else {
            position = close.toInt();
            // Makes room before the insert, so that no two steps share a position. With the close
            // step at 5, the rows from 5 on move up by one, the close step to 6, and the new step
            // takes 5.
            ctx.db.run("UPDATE step_templates SET position = position + 1 WHERE org_id = ? AND position >= ?",
                       {orgId, position});
        }
        // The kind is fixed in the SQL, so a request cannot add a second close or client step,
        // whatever its body holds.
        ctx.db.run("INSERT INTO step_templates (id, org_id, position, name, track, kind, rule, needs_check, default_on)"
                   " VALUES (?, ?, ?, ?, ?, 'work', '', ?, ?)",
                   {id, orgId, position, name, track, needsCheck ? 1 : 0, defaultOn ? 1 : 0});
    });
    return jsonReply(work::stepTemplate(templateOf(ctx, orgId, id)), 201);
}

HttpReply changeTemplate(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    requireTemplateOwner(ctx, orgId);
    const QString id = ctx.param("template");
    // The row is read in the same transaction as the update, because its values stand in for each
    // field the body leaves out.
    ctx.db.transaction([&] {
        const QSqlRecord t = templateOf(ctx, orgId, id);
        const QString kind = t.value("kind").toString();
        FieldErrors errors;
        QString name = t.value("name").toString();
        if (ctx.body.contains("name")) {
            name = textField(ctx.body, "name", errors, true).trimmed();
        }
        const QString track = trackField(ctx.body, t.value("track").toString(), errors);
        const bool needsCheck = flagField(ctx.body, "needs_check", t.value("needs_check").toBool(), errors);
        const bool defaultOn = flagField(ctx.body, "default_on", t.value("default_on").toBool(), errors);
        // The new value is compared with the stored one instead of refusing the key, so a client
        // may send the whole step back with this flag unchanged.
        if (needsCheck != t.value("needs_check").toBool() && (kind == "close" || kind == "client"))
            errors.add("needs_check", "This step is never checked by the checker.");
        // Only the close step is held to its stored value here; a client step may change
        // default_on.
        if (defaultOn != t.value("default_on").toBool() && kind == "close")
            errors.add("default_on", "The last step is in every plan.");
        errors.throwIfAny();
        ctx.db.run("UPDATE step_templates SET name = ?, track = ?, needs_check = ?, default_on = ? WHERE id = ?",
                   {name, track, needsCheck ? 1 : 0, defaultOn ? 1 : 0, id});
    });
    return jsonReply(work::stepTemplate(templateOf(ctx, orgId, id)));
}

HttpReply removeTemplate(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    requireTemplateOwner(ctx, orgId);
    const QString id = ctx.param("template");
    ctx.db.transaction([&] {
        const QSqlRecord t = templateOf(ctx, orgId, id);
        const QString kind = t.value("kind").toString();
        // Thrown before the delete, so neither the step nor the positions after it are touched.
        if (kind == "close" || kind == "client")
            throw Refusal{409, "conflict", "This step cannot be removed; every plan needs it.", {}};
        ctx.db.run("DELETE FROM step_templates WHERE id = ?", {id});
        // Closes the gap: removing position 3 of 1 to 5 turns 4 and 5 into 3 and 4. The position
        // comes from the record read before the delete.
        ctx.db.run("UPDATE step_templates SET position = position - 1 WHERE org_id = ? AND position > ?",
                   {orgId, t.value("position")});
    });
    // A 204 reply has no body, so it names no content type either.
    HttpReply reply;
    reply.status = 204;
    reply.contentType.clear();
    return reply;
}

} // namespace

// The names in braces are the ones the handlers ask ctx.param for, so renaming one here means
// changing the handler too.
void addStepTemplateRoutes(StandinRouter &router) {
    router.add("POST", "/orgs/{org}/step-template/", writes::path(addTemplate));
    router.add("PATCH", "/orgs/{org}/step-template/{template}/", writes::path(changeTemplate));
    router.add("DELETE", "/orgs/{org}/step-template/{template}/", writes::path(removeTemplate));
}
