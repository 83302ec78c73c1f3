// Expense claims written: adding one (with its receipt), correcting it, more receipts,
// the owner's rejection, removing it and the owner's pay-back of several at once.
// Every write checks the "expense" rights, state and fields first, changes the claims
// and the notifications in one transaction, and only then announces "expense.changed".
#include "fields.h"
#include "files.h"
#include "role_rules.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QJsonArray>

namespace expense_writes {
namespace {

// payExpenses compares paid_how with these texts exactly, so "cash" is refused where "Cash" is
// taken. The chosen text is stored as it stands and can appear in the claimant's notification.
const QStringList payWays = {"UPI", "Cash", "Bank transfer", "With salary"};

// What a claim is made of, as it is to be stored.
struct ClaimDraft {
    // Rebuilt from whole cents by readAmount, so "1250.5" and "1250.50" end up in one written
    // form. In a correction it starts as the stored amount.
    QString amount;
    QString spentOn;
    QString description;
    // A null QVariant means no project and goes into the row as SQL NULL, which an empty string
    // would not.
    QVariant projectId;
};

// The fields of a multipart body as a JSON body, so both forms take the same checks.
QJsonObject fieldsOfParts(const QList<MultipartPart> &parts) {
    // File parts are left out, and a name sent twice keeps its last value because insert replaces.
    // Values arrive here as strings, which is why the amount reader has to take text as well as
    // JSON numbers.
    QJsonObject out;
    for (const MultipartPart &p : parts)
        if (!p.isFile()) out.insert(p.name, QString::fromUtf8(p.data));
    return out;
}

// Rupees above 0 with at most two decimals, digits only ("1,250" is refused).
void readAmount(const QJsonObject &body, ClaimDraft &d, FieldErrors &errors) {
    // Filled only when moneyValue refuses. A missing key reads as an undefined value, which is no
    // amount either, so a new claim without "amount" gets the error too.
    QString problem;
    if (const auto amount = fields::moneyValue(body.value("amount"), true, &problem))
        d.amount = work::fromCents(work::toCents(*amount));
    else
        errors.add("amount", problem);
}

// An ISO day that is not after the company's today.
void readSpentOn(RequestContext &ctx, const QJsonObject &body, const QString &orgId, ClaimDraft &d,
                 FieldErrors &errors) {
    // fields::day adds an error for a malformed day but returns none silently for an absent or
    // null one. Here the day is required, so the silent case gets its error below, and the
    // contains check keeps a malformed day from being reported twice.
    const QString chooseDay = "Choose the day you spent it.";
    const std::optional<QDate> day = fields::day(body, "spent_on", errors, nullptr, chooseDay);
    if (!day) {
        if (!errors.fields().contains("spent_on")) errors.add("spent_on", chooseDay);
        return;
    }
    // The company's time zone decides, not UTC: at 20:00 UTC on 1 March it is already 01:30 on 2
    // March in Asia/Kolkata, so a company there may enter 2 March.
    if (*day > fields::companyToday(ctx.db, orgId)) {
        errors.add("spent_on", "The day cannot be after today.");
        return;
    }
    d.spentOn = day->toString(Qt::ISODate);
}

void readDescription(const QJsonObject &body, ClaimDraft &d, FieldErrors &errors) {
    // Trimming comes before the empty check, so a description of spaces alone is refused. An error
    // that textField has already set for this key is left as the one shown.
    d.description = textField(body, "description", errors).trimmed();
    if (d.description.isEmpty() && !errors.fields().contains("description"))
        errors.add("description", "Write what it was for.");
}

// No project, or one of the company's projects that is not closed.
void readProject(RequestContext &ctx, const QJsonObject &body, const QString &orgId, ClaimDraft &d,
                 FieldErrors &errors) {
    // Absent, null and blank text all mean "no project", since a form may send an empty choice as
    // "".
    const QJsonValue v = body.value("project_id");
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())) {
        d.projectId = QVariant();
        return;
    }
    // toString() gives an empty text for a number or an object, so the isString() test below
    // refuses those before the query runs. Because the query also asks for the company, another
    // company's project gets the same error as one that does not exist.
    const QString id = v.toString().trimmed();
    if (!v.isString() ||
        ctx.db.scalar("SELECT COUNT(*) FROM projects WHERE id = ? AND org_id = ? AND status <> 'closed'", {id, orgId})
                .toInt() == 0) {
        errors.add("project_id", "Choose one of the company’s open projects.");
        return;
    }
    d.projectId = id;
}

// Stores a notification for someone other than the actor; true when it was stored.
bool tell(RequestContext &ctx, const QString &userId, const QString &orgId, const QString &type, const QString &title,
          const QString &body, const QString &expenseId, QStringList &told) {
    // Owners are often told in a loop, so the actor is skipped here: an owner who files a claim of
    // their own gets no notification about it.
    if (userId.isEmpty() || userId == ctx.me().id) return false;
    ctx.db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id,"
               " is_read, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'expense', ?, 0, ?)",
               {newId(), userId, orgId, type, title, body, ctx.me().id, expenseId, isoTime(ctx.now())});
    // Kept free of duplicates because publish sends one live event for each entry, however many
    // notifications a user got.
    if (!told.contains(userId)) told.append(userId);
    return true;
}

// The two-argument arg() fills both places in one pass. With two chained calls, a description
// containing "%2" would have the amount written into it.
QString amountLine(const QString &description, const QString &amount) {
    return QString("%1, Rs %2").arg(description, amount);
}

// Call it after the transaction has ended: a client that reads the claim again as soon as the
// event comes must find the new rows. A user's own event names just the first claim of the list.
void publish(RequestContext &ctx, const QString &orgId, const QStringList &expenseIds, const QStringList &told) {
    for (const QString &id : expenseIds)
        ctx.live().publish("org:" + orgId, "expense.changed", {{"expense_id", id}, {"org_id", orgId}});
    for (const QString &user : told)
        ctx.live().publishToUser(user, "notification.new",
                                 {{"org_id", orgId},
                                  {"target_type", "expense"},
                                  {"target_id", expenseIds.isEmpty() ? QString() : expenseIds.first()}});
}

// The result is dereferenced unchecked, so the id must belong to a claim that exists. Callers pass
// one they have just written; removeExpense, which has no row left, answers without it.
QSqlRecord claimRow(Database &db, const QString &id) { return *db.one("SELECT * FROM expenses WHERE id = ?", {id}); }

// Reads the claim again after the write, so the answer shows what was stored and not what was
// sent.
HttpReply claimReply(RequestContext &ctx, const QString &id, int status = 200) {
    return jsonReply(work::expense(ctx.db, claimRow(ctx.db, id), ctx.me().id), status);
}

// The claim the user may do `action` on: 404 outside their companies, else refused by
// the rule of its allowed_actions (work::requireAction).
work::Found allowedClaim(RequestContext &ctx, const QString &action) {
    // The writes on an existing claim start here, each with its own action: "edit" for a
    // correction and for another receipt, "delete" for removal, "reject" for the owner's refusal.
    work::Found found = work::findInOrg(ctx, "expenses", ctx.param("expense"));
    work::requireAction(ctx.db, "expense", found.row, ctx.me().id, action);
    return found;
}

// Stores the file first because the link row needs the id it gets. Each call adds a link, so
// earlier receipts stay. The pair owner_kind and owner_id is what removeExpense later deletes by.
// Both callers run it inside their transaction.
void keepReceipt(RequestContext &ctx, const MultipartPart &file, const QString &orgId, const QString &expenseId) {
    const QJsonObject stored = files::store(ctx, file, orgId);
    ctx.db.run(
        "INSERT INTO record_files (id, owner_kind, owner_id, file_id, created_at) VALUES (?, 'expense', ?, ?, ?)",
        {newId(), expenseId, stored.value("id").toString(), isoTime(ctx.now())});
}

// ---- the claimant's writes ----

HttpReply createExpense(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    // Membership comes before the body is looked at, so an outsider learns nothing from field
    // errors.
    rights::requireMember(ctx, orgId);
    // A claim with a receipt comes as multipart, one without may come as plain JSON. For JSON the
    // part list stays empty and the receipt loop below finds nothing.
    const bool multipart = ctx.request.header("Content-Type").startsWith("multipart/");
    QList<MultipartPart> parts;
    if (multipart) parts = ctx.parts();
    const QJsonObject body = multipart ? fieldsOfParts(parts) : ctx.body;
    std::optional<MultipartPart> receipt;
    // A text field named "receipt" does not count, and of several files with that name the last is
    // kept.
    for (const MultipartPart &p : parts)
        if (p.name == "receipt" && p.isFile()) receipt = p;
    ClaimDraft d;
    FieldErrors errors;
    // All four readers run before throwIfAny, so one answer carries the errors of every field and
    // the form can show them together.
    readAmount(body, d, errors);
    readSpentOn(ctx, body, orgId, d, errors);
    readDescription(body, d, errors);
    readProject(ctx, body, orgId, d, errors);
    errors.throwIfAny();
    const QString id = newId();
    const QString now = isoTime(ctx.now());
    QStringList told;
    ctx.db.transaction([&] {
        // Numbers run per company: with a highest number of 7 the new claim gets 8, and COALESCE
        // makes the first one 1. The read shares the transaction with the insert that uses it.
        const int number =
            ctx.db.scalar("SELECT COALESCE(MAX(number), 0) + 1 FROM expenses WHERE org_id = ?", {orgId}).toInt();
        ctx.db.run(
            "INSERT INTO expenses (id, org_id, number, user_id, project_id, spent_on, amount, description, status,"
            " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'submitted', ?, ?)",
            {id, orgId, number, ctx.me().id, d.projectId, d.spentOn, d.amount, d.description, now, now});
        // After the insert, so the link row points to a claim that is already there.
        if (receipt) keepReceipt(ctx, *receipt, orgId, id);
        for (const QString &owner : rights::companyOwners(ctx.db, orgId))
            tell(ctx, owner, orgId, "expense_submitted", "An expense to pay back", amountLine(d.description, d.amount),
                 id, told);
    });
    publish(ctx, orgId, {id}, told);
    return claimReply(ctx, id, 201);
}

HttpReply correctExpense(RequestContext &ctx) {
    const work::Found found = allowedClaim(ctx, "edit");
    const QSqlRecord &e = found.row;
    const QString id = e.value("id").toString();
    const QString orgId = e.value("org_id").toString();
    // Starts from the stored values, so a key missing from the request keeps what it had, although
    // the update below writes all three columns. The project stays empty here and is not among
    // those columns.
    ClaimDraft d{e.value("amount").toString(), e.value("spent_on").toString(), e.value("description").toString(), {}};
    FieldErrors errors;
    // contains() is also true for a key sent as null, so {"amount": null} is refused by the reader
    // and not taken as "leave it alone".
    if (ctx.body.contains("amount")) readAmount(ctx.body, d, errors);
    if (ctx.body.contains("spent_on")) readSpentOn(ctx, ctx.body, orgId, d, errors);
    if (ctx.body.contains("description")) readDescription(ctx.body, d, errors);
    errors.throwIfAny();
    const bool wasRejected = e.value("status").toString() == "rejected";
    QStringList told;
    ctx.db.transaction([&] {
        // A corrected rejection waits for the owner again, without the old reason.
        Database::ColumnValues columns{{"amount", d.amount},
                                       {"spent_on", d.spentOn},
                                       {"description", d.description},
                                       {"updated_at", isoTime(ctx.now())}};
        // Only a rejected claim changes state. Correcting one that is in another state leaves the
        // status alone and gives the owners no new notification, just the live event.
        if (wasRejected) columns += {{"status", "submitted"}, {"decision_note", ""}, {"decided_at", QVariant()}};
        ctx.db.update("expenses", id, columns);
        if (wasRejected)
            for (const QString &owner : rights::companyOwners(ctx.db, orgId))
                tell(ctx, owner, orgId, "expense_submitted", "An expense sent again",
                     amountLine(d.description, d.amount), id, told);
    });
    publish(ctx, orgId, {id}, told);
    return claimReply(ctx, id);
}

HttpReply addReceipt(RequestContext &ctx) {
    const work::Found found = allowedClaim(ctx, "edit");
    const QString id = found.row.value("id").toString();
    const QString orgId = found.row.value("org_id").toString();
    const MultipartPart file = files::filePart(ctx.parts());
    ctx.db.transaction([&] {
        keepReceipt(ctx, file, orgId, id);
        // No column of the claim itself changes with a receipt, so its time of change is set by
        // hand.
        ctx.db.run("UPDATE expenses SET updated_at = ? WHERE id = ?", {isoTime(ctx.now()), id});
    });
    publish(ctx, orgId, {id}, {});
    return claimReply(ctx, id, 201);
}

HttpReply removeExpense(RequestContext &ctx) {
    const work::Found found = allowedClaim(ctx, "delete");
    const QString id = found.row.value("id").toString();
    // The receipt links go first so that none is left pointing to a missing claim. The row in
    // found was read earlier and still gives the company for the event afterwards.
    ctx.db.transaction([&] {
        ctx.db.run("DELETE FROM record_files WHERE owner_kind = 'expense' AND owner_id = ?", {id});
        ctx.db.run("DELETE FROM expenses WHERE id = ?", {id});
    });
    publish(ctx, found.row.value("org_id").toString(), {id}, {});
    HttpReply reply;
    // 204 means an answer without a body, so the content type is cleared too.
    reply.status = 204;
    reply.contentType.clear();
    return reply;
}

// ---- the owner's writes ----

HttpReply rejectExpense(RequestContext &ctx) {
    const work::Found found = allowedClaim(ctx, "reject");
    const QSqlRecord &e = found.row;
    FieldErrors errors;
    const QString reason = textField(ctx.body, "reason", errors, true).trimmed();
    errors.throwIfAny();
    const QString id = e.value("id").toString();
    const QString orgId = e.value("org_id").toString();
    QStringList told;
    ctx.db.transaction([&] {
        ctx.db.run(
            "UPDATE expenses SET status = 'rejected', decision_note = ?, decided_at = ?, updated_at = ? WHERE id = ?",
            {reason, isoTime(ctx.now()), isoTime(ctx.now()), id});
        // Reads like "Taxi: No bill attached". The description comes from the row read before the
        // update, which does not change that column.
        tell(ctx, e.value("user_id").toString(), orgId, "expense_rejected", "Expense not paid back",
             e.value("description").toString() + ": " + reason, id, told);
    });
    publish(ctx, orgId, {id}, told);
    return claimReply(ctx, id);
}

HttpReply payExpenses(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    // requireMember is an argument here, so it runs first and its result is what the
    // "pay_expenses" right is checked against.
    rights::require("org", "*", rights::requireMember(ctx, orgId), "pay_expenses",
                    "Only the CEO marks expenses as paid.");
    FieldErrors errors;
    QStringList ids;
    const QJsonValue idsValue = ctx.body.value("ids");
    // Collects distinct strings only. The size comparison below then refuses a list that lost
    // something: ["a", "a"] and ["a", 5] both leave one id out of two. A value that is not an
    // array gives an empty one, so the loop does nothing.
    for (const QJsonValue &v : idsValue.toArray())
        if (v.isString() && !ids.contains(v.toString())) ids.append(v.toString());
    if (!idsValue.isArray() || ids.isEmpty() || ids.size() != idsValue.toArray().size())
        errors.add("ids", "Tick the expenses you paid.");
    const QString how = textField(ctx.body, "paid_how", errors);
    if (!payWays.contains(how) && !errors.fields().contains("paid_how")) errors.add("paid_how", "Choose how you paid.");
    errors.throwIfAny();
    // Taken once, so claims paid together carry the same day and the same time.
    const QString now = isoTime(ctx.now());
    const QString today = work::today(ctx, orgId);
    QStringList told;
    ctx.db.transaction([&] {
        // All or nothing: a claim that is not waiting in this company stops the whole payment.
        QHash<QString, QList<QSqlRecord>> byClaimant;
        // Keeps the claimants in the order they first appear, which a QHash does not.
        QStringList claimants;
        for (const QString &id : ids) {
            const auto row = ctx.db.one("SELECT * FROM expenses WHERE id = ? AND org_id = ?", {id, orgId});
            if (!row || row->value("status").toString() != "submitted")
                throw Refusal{
                    409, "conflict", "Some of these expenses are no longer waiting. Look at the list again.", {}};
            const QString user = row->value("user_id").toString();
            if (!claimants.contains(user)) claimants.append(user);
            byClaimant[user].append(*row);
        }
        // A second pass, so no claim is marked as paid until the loop above has accepted the whole
        // list.
        for (const QString &id : ids)
            ctx.db.run("UPDATE expenses SET status = 'paid', paid_on = ?, paid_by = ?, paid_how = ?, decided_at = ?,"
                       " updated_at = ? WHERE id = ?",
                       {today, ctx.me().id, how, now, now, id});
        for (const QString &user : claimants) {
            // value() returns a copy, and binding it to a const reference keeps that copy alive
            // for the whole round.
            const QList<QSqlRecord> &rows = byClaimant.value(user);
            QStringList amounts;
            for (const QSqlRecord &r : rows) amounts.append(r.value("amount").toString());
            // Added up in whole cents, because sums of fractions in floating point drift: 100.00,
            // 50.50 and 25.00 are 10000 + 5050 + 2500 = 17550.
            qint64 cents = 0;
            for (const QString &a : amounts) cents += work::toCents(a);
            const QString body =
                rows.size() == 1
                    ? amountLine(rows.first().value("description").toString(), amounts.first())
                    : QString("%1 expenses, Rs %2 by %3").arg(rows.size()).arg(work::fromCents(cents), how);
            // One notification per claimant, however many claims were paid, pointing to the first
            // of their own.
            tell(ctx, user, orgId, "expense_paid", "Expense paid back", body, rows.first().value("id").toString(),
                 told);
        }
    });
    publish(ctx, orgId, ids, told);
    QJsonArray paid;
    for (const QString &id : ids) paid.append(work::expense(ctx.db, claimRow(ctx.db, id), ctx.me().id));
    return jsonReply(QJsonObject{{"paid", paid}});
}

} // namespace
} // namespace expense_writes

// Adding and paying are addressed by company; the other routes name just the claim and take the
// company from its row. The using line also reaches the handlers in the unnamed namespace, so they
// can stay local to this file.
void addExpenseRoutes(StandinRouter &router) {
    using namespace expense_writes;
    router.add("POST", "/orgs/{org}/expenses/", writes::path(createExpense));
    router.add("POST", "/orgs/{org}/expenses/pay/", writes::path(payExpenses));
    router.add("PATCH", "/expenses/{expense}/", writes::path(correctExpense));
    router.add("DELETE", "/expenses/{expense}/", writes::path(removeExpense));
    router.add("POST", "/expenses/{expense}/receipts/", writes::path(addReceipt));
    router.add("POST", "/expenses/{expense}/reject/", writes::path(rejectExpense));
}
