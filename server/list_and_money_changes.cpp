// The writes of a project's material and component lists and of its money:
// adding, changing and removing lines; the client's PO, its file and the
// client's payments. Each checks rights, state and fields inside the
// transaction that writes and publishes project.changed.
#include "fields.h"
#include "files.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// A 409 thrown inside a transaction block. The last argument stays empty because the trouble lies
// in the state of the record and not in one field of the body.
Refusal conflict(const QString &message) { return Refusal{409, "conflict", message, {}}; }

// Handlers call this after their transaction block has ended, so a Refusal thrown by a check never
// reaches it. The same data goes out under two topics, and a client subscribed to both gets two
// messages.
void announce(RequestContext &ctx, const QString &projectId, const QString &orgId) {
    const QVariantMap data{{"project_id", projectId}, {"org_id", orgId}};
    ctx.live().publish("project:" + projectId, "project.changed", data);
    ctx.live().publish("org:" + orgId, "project.changed", data);
}

// A quantity as the client sends it (a JSON number is taken too). Absent: none;
// null: a null value; anything else that is no plain decimal: a field error.
struct Decimal {
    // True as soon as the key is in the body, even when its value is null or refused. Callers need
    // it to tell "leave as it is" from "was sent".
    bool present = false;
    bool null = false;
    // Filled only for an accepted value. Present, not null and empty text together mean that an
    // error has already been recorded.
    QString text;
};
// The value is kept as text from here to the column, so "2.50" keeps its digits and is not rounded
// through a double.
Decimal quantityField(const QJsonObject &body, const QString &key, FieldErrors &errors) {
    Decimal d;
    if (!body.contains(key)) return d;
    d.present = true;
    const QJsonValue v = body.value(key);
    if (v.isNull()) {
        d.null = true;
        return d;
    }
    // A JSON number becomes its shortest text, for example 2.5 gives "2.5". A bool, array or
    // object becomes "x", which cannot match the pattern below and so ends in the same field error
    // as bad text.
    QString text = v.isDouble()   ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                   : v.isString() ? v.toString().trimmed()
                                  : QString("x");
    // Digits with at most three decimals: "12" and "0.125" pass, while "-1", ".5", "1e3" and
    // "1.2345" do not. A sign is never accepted, so only zero is left to rule out afterwards.
    static const QRegularExpression plain("^\\d+(\\.\\d{1,3})?$");
    if (!plain.match(text).hasMatch()) {
        errors.add(key, "Enter a number.");
        return d;
    }
    // Zero is found without converting to a number: "0.00" has nothing left once zeros and the
    // point are gone, while "10.0" leaves "1" and passes.
    if (QString(text).remove('0').remove('.').isEmpty()) {
        errors.add(key, "Enter more than 0.");
        return d;
    }
    d.text = text;
    return d;
}

// Gives the day as ISO text, ready for a column. An empty result alone does not say whether the
// key was absent or the day was cleared, so callers look at present before they write.
std::optional<QString> dayField(const QJsonObject &body, const QString &key, FieldErrors &errors, bool *present) {
    const std::optional<QDate> day = fields::day(body, key, errors, present);
    return day ? std::optional<QString>(day->toString(Qt::ISODate)) : std::nullopt;
}

// ---- lines ----

// Owner of the company or someone with a job on the project may change its lists.
void requireListRights(RequestContext &ctx, const QSqlRecord &project) {
    // The answer depends on the project's status as well as on the roles the user holds on this
    // project, so the row passed in must be the current one.
    rights::requireAny("project_list", project.value("status").toString(),
                       work::roles(ctx.db, "project", project, ctx.me().id), "edit");
}

void requireOpen(const QSqlRecord &project) {
    if (project.value("status").toString() == "closed") throw conflict("This project is closed.");
}

// A line an open purchase request covers is that request's now.
void requireUncovered(RequestContext &ctx, const QSqlRecord &line) {
    // Filled by materialState through the pointer. It stays a non-object when no request covers
    // the line, and then the line is free to change.
    QJsonValue purchase;
    work::materialState(ctx.db, line, &purchase);
    if (purchase.isObject()) {
        const QString status = purchase.toObject().value("status").toString();
        // Only these two end states free the line. Every other status counts as open and refuses
        // the change with a 409 that names the request's number.
        if (status != "rejected" && status != "cancelled")
            throw conflict(
                QString("This line is in purchase request P-%1.").arg(purchase.toObject().value("number").toInt()));
    }
}

// Column names with their new values, collected before anything is written. The names are the
// table's and not always the body's: "specification" goes to details.
struct LineFields {
    Database::ColumnValues sets;
};

// Shared by adding and changing. With adding, item is demanded and a missing quantity gets a
// default; without it, only keys in the body produce a column. Errors are gathered so that the
// client sees them together, so the caller must call throwIfAny before it uses the result.
LineFields readLine(const QJsonObject &body, FieldErrors &errors, bool adding) {
    LineFields out;
    if (adding || body.contains("item")) {
        const QString item = textField(body, "item", errors, true).trimmed();
        if (!item.isEmpty()) out.sets.append({"item", item});
    }
    if (body.contains("specification"))
        out.sets.append({"details", textField(body, "specification", errors).trimmed()});
    if (body.contains("unit")) out.sets.append({"unit", textField(body, "unit", errors).trimmed()});
    const Decimal quantity = quantityField(body, "quantity", errors);
    // Null is refused because a line must have a quantity. A value that quantityField refused
    // matches none of these branches, as its error is already there. For a new line without the
    // key the quantity becomes "1".
    if (quantity.present && quantity.null)
        errors.add("quantity", "Enter how many.");
    else if (quantity.present && !quantity.text.isEmpty())
        out.sets.append({"quantity", quantity.text});
    else if (adding && !quantity.present)
        out.sets.append({"quantity", QString("1")});
    const fields::Money cost = fields::money(body, "estimated_cost", errors, false);
    // Unlike quantity, the cost may be cleared: null in the body writes NULL to the column. An
    // absent key leaves the stored cost alone.
    if (cost.present && cost.null)
        out.sets.append({"estimated_cost", QVariant()});
    else if (cost.present && !cost.text.isEmpty())
        out.sets.append({"estimated_cost", cost.text});
    if (body.contains("in_stock")) {
        // Only a real JSON bool is taken, so 1 or "true" is a field error. The column holds 1 or
        // 0.
        if (!body.value("in_stock").isBool())
            errors.add("in_stock", "Must be true or false.");
        else
            out.sets.append({"in_stock", body.value("in_stock").toBool() ? 1 : 0});
    }
    return out;
}

HttpReply addLine(RequestContext &ctx) {
    const QString projectId = ctx.param("project");
    QSqlRecord line;
    QString orgId;
    // The rights, the next position, the insert and the read back share one transaction.
    // projectId, orgId and line live outside it because the announcement and the reply need them
    // afterwards.
    ctx.db.transaction([&] {
        const auto found = work::findInOrg(ctx, "projects", projectId);
        orgId = found.row.value("org_id").toString();
        requireListRights(ctx, found.row);
        requireOpen(found.row);
        FieldErrors errors;
        const QString kind = textField(ctx.body, "kind", errors, true);
        // At this point errors can only concern kind, so the test keeps a missing kind from
        // getting a second message.
        if (errors.isEmpty() && kind != "material" && kind != "component")
            errors.add("kind", "Choose the material or the component list.");
        const LineFields fields = readLine(ctx.body, errors, true);
        errors.throwIfAny();
        const QString id = newId();
        const QString now = isoTime(ctx.now());
        // New lines go to the end of their own list, counted per project and kind. An empty list
        // gives 0 + 1 = 1; positions 1, 2 and 5 give 6, so gaps left by removed lines are not
        // filled.
        const int position =
            ctx.db
                .scalar("SELECT COALESCE(MAX(position), 0) + 1 FROM material_lines WHERE project_id = ? AND kind = ?",
                        {projectId, kind})
                .toInt();
        // The row starts with an empty item and gets its real fields from the update that follows,
        // so adding and changing write the same set of columns. That set is never empty here,
        // since a new line has at least a quantity.
        ctx.db.run(
            "INSERT INTO material_lines (id, project_id, kind, position, item, created_by, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, '', ?, ?, ?)",
            {id, projectId, kind, position, ctx.me().id, now, now});
        ctx.db.update("material_lines", id, fields.sets);
        // Read back so that the reply shows what the table holds, including columns the body did
        // not mention.
        line = *ctx.db.one("SELECT * FROM material_lines WHERE id = ?", {id});
    });
    announce(ctx, projectId, orgId);
    return jsonReply(work::materialLine(ctx.db, line), 201);
}

// The line and its project, checked for the user.
std::pair<QSqlRecord, QSqlRecord> ownLine(RequestContext &ctx) {
    // The line is looked up by its id alone, so it proves nothing about the user yet. Its project
    // is then looked up within the organisation, and rights, open state and purchase cover are
    // checked in that order. Call this inside the writing transaction, or the answers may be
    // outdated by the time of the write.
    const auto line = ctx.db.one("SELECT * FROM material_lines WHERE id = ?", {ctx.param("line")});
    if (!line) throw Refusal::notFound();
    const auto found = work::findInOrg(ctx, "projects", line->value("project_id").toString());
    requireListRights(ctx, found.row);
    requireOpen(found.row);
    requireUncovered(ctx, *line);
    return {*line, found.row};
}

HttpReply changeLine(RequestContext &ctx) {
    QSqlRecord line, project;
    ctx.db.transaction([&] {
        std::tie(line, project) = ownLine(ctx);
        FieldErrors errors;
        // Errors in the body come after the checks in ownLine, so a user without rights gets the
        // refusal and no field messages.
        const LineFields fields = readLine(ctx.body, errors, false);
        errors.throwIfAny();
        // The time stamp is put in front of the sent fields, so even an empty body leaves one
        // column to set and the update stays well formed.
        ctx.db.update("material_lines", line.value("id"),
                      Database::ColumnValues{{"updated_at", isoTime(ctx.now())}} + fields.sets);
        line = *ctx.db.one("SELECT * FROM material_lines WHERE id = ?", {line.value("id")});
    });
    announce(ctx, project.value("id").toString(), project.value("org_id").toString());
    return jsonReply(work::materialLine(ctx.db, line));
}

HttpReply removeLine(RequestContext &ctx) {
    QSqlRecord line, project;
    ctx.db.transaction([&] {
        // The records are copies, so the line's id and the project's ids can still be read after
        // the row is gone.
        std::tie(line, project) = ownLine(ctx);
        // A rejected or cancelled request keeps its item, without the line.
        ctx.db.run("UPDATE purchase_lines SET material_line = NULL WHERE material_line = ?", {line.value("id")});
        // Comes after the unlinking above, so no purchase line is left pointing at a deleted row.
        ctx.db.run("DELETE FROM material_lines WHERE id = ?", {line.value("id")});
    });
    announce(ctx, project.value("id").toString(), project.value("org_id").toString());
    return jsonReply(QJsonObject{});
}

// ---- money ----

QSqlRecord moneyProject(RequestContext &ctx) {
    // The shared gate of the money handlers. It returns the full row because changeFinance merges
    // the body into the stored values. Each handler calls it inside its transaction so that the
    // check and the write see the same project.
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    work::requireAction(ctx.db, "project", found.row, ctx.me().id, "edit_money",
                        "Only the CEO and the project's manager change its money.");
    return found.row;
}

HttpReply changeFinance(RequestContext &ctx) {
    QSqlRecord project;
    ctx.db.transaction([&] {
        project = moneyProject(ctx);
        const QJsonObject &body = ctx.body;
        FieldErrors errors;
        // Stored values are the starting point and the body overrides them key by key. The state
        // below is then worked out from the merged result, not from the body alone.
        QString number = project.value("po_number").toString();
        if (body.contains("po_number")) number = textField(body, "po_number", errors).trimmed();
        QString value = project.value("po_value").toString();
        const fields::Money v = fields::money(body, "po_value", errors, false);
        // A null value is stored as "0.00", so clearing the amount counts as no amount when the
        // state is chosen.
        if (v.present) value = v.null ? QString("0.00") : v.text;
        bool datePresent = false;
        const std::optional<QString> date = dayField(body, "po_date", errors, &datePresent);
        // Taken from the stored state, so a project marked as not needed stays so until the body
        // sends po_not_needed as false, even if a number is sent meanwhile.
        bool notNeeded = project.value("po_state").toString() == "not_needed";
        if (body.contains("po_not_needed")) {
            if (!body.value("po_not_needed").isBool())
                errors.add("po_not_needed", "Must be true or false.");
            else
                notNeeded = body.value("po_not_needed").toBool();
        }
        errors.throwIfAny();
        // Not needed wins over everything. Otherwise a number or a value above zero is enough: no
        // number with "1500.00" is received, while no number with "0.00" is waiting. Clearing both
        // therefore takes a received PO back to waiting.
        const QString state = notNeeded                                         ? "not_needed"
                              : (!number.isEmpty() || work::toCents(value) > 0) ? "received"
                                                                                : "waiting";
        Database::ColumnValues columns{
            {"po_number", number}, {"po_value", value}, {"po_state", state}, {"updated_at", isoTime(ctx.now())}};
        // The date is written only when it was sent; a null clears the column. It has no part in
        // the state.
        if (datePresent) columns.append({"po_date", date ? QVariant(*date) : QVariant()});
        ctx.db.update("projects", project.value("id"), columns);
        project = *ctx.db.one("SELECT * FROM projects WHERE id = ?", {project.value("id")});
    });
    announce(ctx, project.value("id").toString(), project.value("org_id").toString());
    return jsonReply(QJsonObject{
        {"po_state", project.value("po_state").toString()},
        {"po_number", project.value("po_number").toString()},
        {"po_value", project.value("po_value").toString()},
        {"po_date", project.value("po_date").isNull() ? QJsonValue() : project.value("po_date").toString()}});
}

HttpReply addPoFile(RequestContext &ctx) {
    // This first check runs before the upload is stored, so a user without the right is refused
    // before a file is kept for them.
    QSqlRecord project = moneyProject(ctx);
    const MultipartPart part = files::filePart(ctx.parts());
    const QString orgId = project.value("org_id").toString();
    // Stored before the transaction opens; the project row then only takes the new file's id.
    const QJsonObject file = files::store(ctx, part, orgId);
    ctx.db.transaction([&] {
        // Checked again where it is written.
        project = moneyProject(ctx);
        ctx.db.run("UPDATE projects SET po_file_id = ?, updated_at = ? WHERE id = ?",
                   {file.value("id").toString(), isoTime(ctx.now()), project.value("id")});
    });
    announce(ctx, project.value("id").toString(), orgId);
    return jsonReply(file, 201);
}

// Adding and changing differ in three ways: which fields are demanded, whether an existing row is
// looked up, and the status of the reply (201 or 200).
HttpReply writePayment(RequestContext &ctx, bool adding) {
    QSqlRecord project, payment;
    ctx.db.transaction([&] {
        project = moneyProject(ctx);
        std::optional<QSqlRecord> old;
        if (!adding) {
            // The project is part of the search because the rights were checked for that project
            // only. A payment id from another project is answered as not found.
            old = ctx.db.one("SELECT * FROM payments WHERE id = ? AND project_id = ?",
                             {ctx.param("payment"), project.value("id")});
            if (!old) throw Refusal::notFound();
        }
        const QJsonObject &body = ctx.body;
        FieldErrors errors;
        Database::ColumnValues sets;
        if (adding || body.contains("label")) {
            const QString label = textField(body, "label", errors, true).trimmed();
            if (!label.isEmpty()) sets.append({"label", label});
        }
        const fields::Money amount = fields::money(body, "amount", errors, true);
        // Null is refused in both modes, while an absent amount is refused only when adding.
        if ((adding && !amount.present) || amount.null)
            errors.add("amount", "Enter the amount.");
        else if (amount.present && !amount.text.isEmpty())
            sets.append({"amount", amount.text});
        bool receivedPresent = false, duePresent = false;
        const auto received = dayField(body, "received_on", errors, &receivedPresent);
        const auto due = dayField(body, "due_date", errors, &duePresent);
        // The received flag is never taken from the body: it follows received_on. A day sets it to
        // 1, a null sets the day to NULL and the flag to 0, and an absent key leaves both alone.
        if (receivedPresent) {
            sets.append({"received_on", received ? QVariant(*received) : QVariant()});
            sets.append({"is_received", received ? 1 : 0});
        }
        if (duePresent) sets.append({"due_date", due ? QVariant(*due) : QVariant()});
        if (body.contains("reference")) sets.append({"reference", textField(body, "reference", errors).trimmed()});
        errors.throwIfAny();
        QString id = old ? old->value("id").toString() : newId();
        // A new row is inserted with its keys only and filled by the update below. A change puts
        // the present user in recorded_by, which also keeps the update from having no columns.
        if (adding)
            ctx.db.run("INSERT INTO payments (id, project_id, recorded_by, created_at) VALUES (?, ?, ?, ?)",
                       {id, project.value("id"), ctx.me().id, isoTime(ctx.now())});
        else
            sets.append({"recorded_by", ctx.me().id});
        ctx.db.update("payments", id, sets);
        payment = *ctx.db.one("SELECT * FROM payments WHERE id = ?", {id});
    });
    announce(ctx, project.value("id").toString(), project.value("org_id").toString());
    return jsonReply(QJsonObject{{"id", payment.value("id").toString()},
                                 {"label", payment.value("label").toString()},
                                 {"amount", payment.value("amount").toString()},
                                 {"is_received", payment.value("is_received").toInt() != 0}},
                     adding ? 201 : 200);
}

} // namespace

// Each handler is wrapped by writes::path. The names in braces are the ones the handlers read with
// ctx.param, so both must change together. The payment routes use lambdas to fix the adding flag.
void addListAndMoneyRoutes(StandinRouter &router) {
    router.add("POST", "/projects/{project}/materials/", writes::path(addLine));
    router.add("PATCH", "/materials/{line}/", writes::path(changeLine));
    router.add("DELETE", "/materials/{line}/", writes::path(removeLine));
    router.add("PATCH", "/projects/{project}/finance/", writes::path(changeFinance));
    router.add("POST", "/projects/{project}/finance/po-file/", writes::path(addPoFile));
    router.add("POST", "/projects/{project}/finance/payments/",
               writes::path([](RequestContext &ctx) { return writePayment(ctx, true); }));
    router.add("PATCH", "/projects/{project}/finance/payments/{payment}/",
               writes::path([](RequestContext &ctx) { return writePayment(ctx, false); }));
}
