// Quotations written: adding and changing one, its PDF revisions, the moves the
// client's answers bring and deleting it. Every write checks the "quotation" rights,
// state and fields first, changes the quotation in one transaction, and only then
// announces "quotation.changed" to the company.
#include "files.h"
#include "role_rules.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QJsonArray>

namespace {

std::optional<QVariant> quotationDay(const QJsonObject &body, const QString &key, FieldErrors &errors) {
    const QJsonValue v = body.value(key);
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty())) return QVariant();
    const QDate d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
    if (!v.isString() || !d.isValid()) {
        errors.add(key, "Choose a valid day.");
        return std::nullopt;
    }
    return d.toString(Qt::ISODate);
}

struct QuotationDraft {
    QString client, title, notes;
    QVariant prepareBy;
};

QuotationDraft readQuotationDraft(RequestContext &ctx) {
    FieldErrors errors;
    QuotationDraft d;
    d.client = textField(ctx.body, "client", errors, true).trimmed();
    d.title = textField(ctx.body, "title", errors, true).trimmed();
    d.notes = textField(ctx.body, "requirement_notes", errors).trimmed();
    if (const auto day = quotationDay(ctx.body, "prepare_by", errors)) d.prepareBy = *day;
    errors.throwIfAny();
    return d;
}

void announceQuotation(RequestContext &ctx, const QString &id, const QString &orgId) {
    ctx.live().publish("org:" + orgId, "quotation.changed", {{"quotation_id", id}, {"org_id", orgId}});
}

HttpReply quotationReply(RequestContext &ctx, const QString &id, int status = 200) {
    const QSqlRecord q = *ctx.db.one("SELECT * FROM quotations WHERE id = ?", {id});
    return jsonReply(work::quotationDetail(ctx.db, q, ctx.me().id, work::today(ctx, q.value("org_id").toString())),
                     status);
}

// The row of a quotation the user may do `action` on: 404 outside their companies, else
// refused by the rule of its allowed_actions (work::requireAction).
work::Found allowedQuotation(RequestContext &ctx, const QString &action) {
    work::Found found = work::findInOrg(ctx, "quotations", ctx.param("quotation"));
    work::requireAction(ctx.db, "quotation", found.row, ctx.me().id, action);
    return found;
}

HttpReply createQuotation(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::require("org", "*", rights::requireMember(ctx, orgId), "add_quotation");
    const QuotationDraft d = readQuotationDraft(ctx);
    const QString id = newId();
    const QString now = isoTime(ctx.now());
    ctx.db.transaction([&] {
        const int number =
            ctx.db.scalar("SELECT COALESCE(MAX(number), 0) + 1 FROM quotations WHERE org_id = ?", {orgId}).toInt();
        ctx.db.run(
            "INSERT INTO quotations (id, org_id, number, client, title, status, revision, prepare_by, created_by,"
            " requirement_notes, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'preparing', 0, ?, ?, ?, ?, ?)",
            {id, orgId, number, d.client, d.title, d.prepareBy, ctx.me().id, d.notes, now, now});
    });
    announceQuotation(ctx, id, orgId);
    return quotationReply(ctx, id, 201);
}

HttpReply editQuotation(RequestContext &ctx) {
    const work::Found found = allowedQuotation(ctx, "edit");
    const QuotationDraft d = readQuotationDraft(ctx);
    const QString id = found.row.value("id").toString();
    ctx.db.transaction([&] {
        ctx.db.run("UPDATE quotations SET client = ?, title = ?, requirement_notes = ?, prepare_by = ?, updated_at = ?"
                   " WHERE id = ?",
                   {d.client, d.title, d.notes, d.prepareBy, isoTime(ctx.now()), id});
    });
    announceQuotation(ctx, id, found.row.value("org_id").toString());
    return quotationReply(ctx, id);
}

HttpReply deleteQuotation(RequestContext &ctx) {
    const work::Found found = allowedQuotation(ctx, "delete");
    const QString id = found.row.value("id").toString();
    ctx.db.transaction([&] {
        ctx.db.run("UPDATE tasks SET quotation_id = NULL WHERE quotation_id = ?", {id});
        ctx.db.run("DELETE FROM record_files WHERE owner_kind = 'quotation' AND owner_id = ?", {id});
        ctx.db.run("DELETE FROM quotations WHERE id = ?", {id});
    });
    announceQuotation(ctx, id, found.row.value("org_id").toString());
    HttpReply reply;
    reply.status = 204;
    reply.contentType.clear();
    return reply;
}

bool isPdf(const MultipartPart &part) {
    return part.fileName.toLower().endsWith(".pdf") && part.data.startsWith("%PDF-");
}

HttpReply addQuotationFile(RequestContext &ctx) {
    const work::Found found = work::findInOrg(ctx, "quotations", ctx.param("quotation"));
    const QSqlRecord &q = found.row;
    work::requireAction(ctx.db, "quotation_file", q, ctx.me().id, "add");
    const MultipartPart file = files::filePart(ctx.parts());
    if (!isPdf(file)) throw Refusal::field("file", "Upload a PDF.");
    const QString id = q.value("id").toString();
    const QString orgId = q.value("org_id").toString();
    ctx.db.transaction([&] {
        const int revision = ctx.db
                                 .scalar("SELECT COALESCE(MAX(revision), 0) + 1 FROM record_files"
                                         " WHERE owner_kind = 'quotation' AND owner_id = ?",
                                         {id})
                                 .toInt();
        const QJsonObject stored = files::store(ctx, file, orgId);
        const QString now = isoTime(ctx.now());
        ctx.db.run("INSERT INTO record_files (id, owner_kind, owner_id, file_id, revision, created_at)"
                   " VALUES (?, 'quotation', ?, ?, ?, ?)",
                   {newId(), id, stored.value("id").toString(), revision, now});
        ctx.db.run("UPDATE quotations SET revision = ?, updated_at = ? WHERE id = ?", {revision, now, id});
    });
    announceQuotation(ctx, id, orgId);
    return quotationReply(ctx, id, 201);
}

HttpReply moveQuotation(RequestContext &ctx, const QString &action) {
    const work::Found found = allowedQuotation(ctx, action);
    const QSqlRecord &q = found.row;
    const QString id = q.value("id").toString();
    const QString now = isoTime(ctx.now());
    Database::ColumnValues columns;
    FieldErrors errors;
    if (action == "send") {
        columns = {{"status", "sent"}, {"sent_at", now}};
    } else if (action == "approve") {
        columns = {{"status", "approved"}, {"decided_at", now}};
    } else if (action == "rework") {
        const QString note = textField(ctx.body, "note", errors).trimmed();
        const auto day = quotationDay(ctx.body, "prepare_by", errors);
        errors.throwIfAny();
        columns = {{"status", "rework"}, {"rework_note", note}, {"prepare_by", *day}};
    } else if (action == "reject") {
        const QString reason = textField(ctx.body, "reason", errors).trimmed();
        errors.throwIfAny();
        columns = {{"status", "rejected"}, {"closed_reason", reason}, {"decided_at", now}};
    } else { // reopen
        columns = {{"status", "preparing"}, {"decided_at", QVariant()}};
    }
    columns.append({"updated_at", now});
    ctx.db.transaction([&] { ctx.db.update("quotations", id, columns); });
    announceQuotation(ctx, id, q.value("org_id").toString());
    return quotationReply(ctx, id);
}

} // namespace

void addQuotationRoutes(StandinRouter &router) {
    router.add("POST", "/orgs/{org}/quotations/", writes::path(createQuotation));
    router.add("PATCH", "/quotations/{quotation}/", writes::path(editQuotation));
    router.add("DELETE", "/quotations/{quotation}/", writes::path(deleteQuotation));
    router.add("POST", "/quotations/{quotation}/files/", writes::path(addQuotationFile));
    for (const char *action : {"send", "approve", "rework", "reject", "reopen"})
        router.add("POST", QString("/quotations/{quotation}/%1/").arg(QLatin1String(action)),
                   writes::path([a = QString(action)](RequestContext &ctx) { return moveQuotation(ctx, a); }));
}
