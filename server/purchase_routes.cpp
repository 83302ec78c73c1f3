// Purchase requests written: asking to buy, changing a request, the moves from asking to
// receiving, deleting, and the bills kept with a request. Every write checks the
// "purchase" rights, state and fields first, then changes the request, its history and
// the notifications in one transaction, and only then announces it.
#include "files.h"
#include "role_rules.h"
#include "work_access.h"
#include "work_records.h"
#include "fields.h"
#include "write_path.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Only "project" carries a project id; readDraft clears it for the other two.
const QStringList kinds = {"project", "general", "company"};

// storedDraft fills this by position in braces, so the order of the fields is part of its meaning.
struct DraftLine {
    QVariant materialLine; // null for an item that is not on a list
    QString item;
    QString details;
    QString quantity;
    QString unit;
    // The estimate for the whole line, not for one piece: it is summed without the quantity. Whole
    // cents keep the sum exact.
    qint64 cents = 0;
};

// A request as it is to be stored, from the body over what is stored already.
struct Draft {
    QString kind;
    QVariant projectId;
    QString vendor;
    QString description;
    QString link;
    QVariant neededBy;
    QList<DraftLine> lines;

    // Three lines that begin with "Screws" give "Screws and 2 more", one line gives its item
    // alone, and no lines give an empty title. Stored with the request, so it has to be written
    // again whenever the lines change.
    QString title() const {
        const QString first = lines.isEmpty() ? QString() : lines.first().item;
        return lines.size() > 1 ? QString("%1 and %2 more").arg(first).arg(lines.size() - 1) : first;
    }
    qint64 cents() const {
        qint64 sum = 0;
        for (const DraftLine &l : lines) sum += l.cents;
        return sum;
    }
};

// A quantity: digits with at most `decimals` places; absent when it is not one.
std::optional<QString> decimalText(const QJsonValue &v, int decimals) {
    // Text is taken as typed, while a JSON number is taken only when whole: 3.0 becomes "3", but
    // 2.5 has to be sent as "2.5". The value stays text and so is not rounded.
    QString t;
    if (v.isString())
        t = v.toString().trimmed();
    else if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())))
        t = QString::number(qint64(v.toDouble()));
    else
        return std::nullopt;
    // With 6 decimals "12.5" passes; "12.", ".5", "-3" and "1e3" do not, as digits must come first
    // and a point needs digits after it.
    const QString pattern = decimals > 0 ? QString("^\\d{1,12}(\\.\\d{1,%1})?$").arg(decimals) : QString("^\\d{1,12}$");
    if (!QRegularExpression(pattern).match(t).hasMatch()) return std::nullopt;
    return t;
}

// Meant for texts decimalText has accepted, which hold digits and a point only; "0.00" is zero,
// "0.01" is not. An empty text would count as zero.
bool isZeroDecimal(const QString &t) {
    for (const QChar c : t)
        if (c != '0' && c != '.') return false;
    return true;
}

// Three outcomes: a null QVariant when no day is given, the day as ISO text, or nullopt when it is
// refused and an error was added. Callers must test for nullopt before taking the value.
std::optional<QVariant> dayField(const QJsonObject &body, const QString &key, FieldErrors &errors) {
    const QJsonValue v = body.value(key);
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty())) return QVariant();
    // A value that is not text reads as empty and gives an invalid date, so it ends in the same
    // error as a day like 2024-02-30.
    const QDate d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
    if (!v.isString() || !d.isValid()) {
        errors.add(key, "Choose a valid day.");
        return std::nullopt;
    }
    return d.toString(Qt::ISODate);
}

// The project of a "project" request: one of the company's projects that is not closed.
bool projectOpenInOrg(Database &db, const QVariant &projectId, const QString &orgId) {
    // A request of kind "project" without a project fails here, with no query.
    if (projectId.isNull() || projectId.toString().isEmpty()) return false;
    return db.scalar("SELECT COUNT(*) FROM projects WHERE id = ? AND org_id = ? AND status <> 'closed'",
                     {projectId, orgId})
               .toInt() > 0;
}

// Reads the lines of a body; each list line must be on the request's project and not
// already asked for by another request that still stands.
QList<DraftLine> readLines(RequestContext &ctx, const QJsonValue &value, const QVariant &projectId,
                           const QString &selfId, FieldErrors &errors) {
    // All faults share the key "lines", so reading stops at the first one and returns no lines;
    // readDraft throws on the error before they could be stored.
    QList<DraftLine> out;
    if (!value.isArray() || value.toArray().isEmpty()) {
        errors.add("lines", "Write what you need.");
        return out;
    }
    // The list lines met so far in this body; they are not stored yet, so the query further down
    // cannot see them.
    QStringList seen;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isObject()) {
            errors.add("lines", "Write what you need.");
            return {};
        }
        const QJsonObject o = v.toObject();
        DraftLine line;
        // Faults in item and unit are dropped here on purpose of the flow below: an item still
        // empty may be filled from the list, and is refused only after that.
        FieldErrors ignored;
        line.item = textField(o, "item", ignored).trimmed();
        line.unit = textField(o, "unit", ignored).trimmed();
        const QJsonValue quantity = o.value("quantity");
        // Leaving the quantity out means one; sending 0 is an error, caught by the next test.
        const auto q =
            quantity.isUndefined() || quantity.isNull() ? std::optional<QString>("1") : decimalText(quantity, 6);
        if (!q || isZeroDecimal(*q)) {
            errors.add("lines", "How many must be a number above 0.");
            return {};
        }
        line.quantity = *q;
        const QJsonValue cost = o.value("estimated_cost");
        QString problem;
        // Leaving the estimate out counts as 0. When a cost is refused, moneyValue's wording in
        // problem becomes the message.
        const auto c = cost.isUndefined() || cost.isNull() ? std::optional<QString>("0")
                                                           : fields::moneyValue(cost, false, &problem);
        if (!c) {
            errors.add("lines", problem);
            return {};
        }
        line.cents = work::toCents(*c);
        const QJsonValue lineId = o.value("material_line_id");
        if (!lineId.isUndefined() && !lineId.isNull()) {
            const QString id = lineId.toString();
            // Asks for the id and the project together, so a line of another project is as good as
            // missing. A request without a project matches no list line.
            const auto listed = ctx.db.one("SELECT * FROM material_lines WHERE id = ? AND project_id = ?",
                                           {id, projectId.isNull() ? QVariant(QString()) : projectId});
            if (!listed) {
                errors.add("lines", "An item is not on this project’s list.");
                return {};
            }
            // Requests that were rejected or cancelled free their lines again. Leaving out selfId
            // lets a request that is being changed keep the lines it covers already.
            const int covered =
                ctx.db
                    .scalar("SELECT COUNT(*) FROM purchase_lines pl JOIN purchases p ON p.id = pl.purchase_id"
                            " WHERE pl.material_line = ? AND p.id <> ?"
                            " AND p.status NOT IN ('rejected', 'cancelled')",
                            {id, selfId})
                    .toInt();
            // seen catches the same list line sent twice within one body.
            if (covered > 0 || seen.contains(id)) {
                errors.add("lines", "Someone has already asked to buy " + listed->value("item").toString() + ".");
                return {};
            }
            seen.append(id);
            line.materialLine = id;
            // The details are copied from the list, not read from the body, and the item only when
            // the body gave none. The request keeps these words if the list changes later.
            line.details = listed->value("details").toString();
            if (line.item.isEmpty()) line.item = listed->value("item").toString();
        }
        // Has to wait until the list has had its chance to supply the item.
        if (line.item.isEmpty()) {
            errors.add("lines", "Write what you need.");
            return {};
        }
        out.append(line);
    }
    return out;
}

// Reads the body over `base`: a new request has every key read, a change only the keys sent.
Draft readDraft(RequestContext &ctx, const QString &orgId, Draft base, bool change, const QString &selfId) {
    const QJsonObject &body = ctx.body;
    FieldErrors errors;
    // For a new request every key counts as sent, so a missing kind or missing lines are errors.
    // For a change, a missing key leaves the value in base alone.
    auto sent = [&](const char *key) { return !change || body.contains(key); };
    if (sent("kind")) {
        base.kind = body.value("kind").toString();
        if (!kinds.contains(base.kind)) errors.add("kind", "Choose what it is for.");
    }
    if (base.kind == "project") {
        if (sent("project_id"))
            base.projectId =
                body.value("project_id").isString() ? QVariant(body.value("project_id").toString()) : QVariant();
        // Tested even when project_id was not sent. Changing only the vendor is therefore refused
        // once the stored project is closed, and so is switching the kind to "project" without
        // naming one.
        if (!projectOpenInOrg(ctx.db, base.projectId, orgId)) errors.add("project_id", "Choose the project.");
    } else {
        // Only a project request keeps a project.
        base.projectId = QVariant();
    }
    if (sent("vendor")) base.vendor = textField(body, "vendor", errors).trimmed();
    if (sent("description")) base.description = textField(body, "description", errors).trimmed();
    if (sent("link")) {
        base.link = textField(body, "link", errors).trimmed();
        // An empty link is fine and clears the stored one. Otherwise the scheme must be http or
        // https and a host must follow, so a bare scheme is refused.
        const QUrl url(base.link, QUrl::StrictMode);
        if (!base.link.isEmpty() &&
            (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()))
            errors.add("link", "Write a web address that starts with http:// or https://.");
    }
    // A null day gets through and clears the stored one; only a refused day leaves base as it was,
    // and then the error stops the request anyway.
    if (sent("needed_by"))
        if (const auto day = dayField(body, "needed_by", errors)) base.neededBy = *day;
    // Comes after the project is settled, because list lines are checked against the project the
    // request will have, not the one it had.
    if (sent("lines")) {
        base.lines = readLines(ctx, body.value("lines"), base.projectId, selfId, errors);
    } else {
        // Lines kept from before lose their list link when the project is no longer theirs.
        for (DraftLine &l : base.lines)
            if (!l.materialLine.isNull() &&
                ctx.db.scalar("SELECT COUNT(*) FROM material_lines WHERE id = ? AND project_id = ?",
                              {l.materialLine, base.projectId.isNull() ? QVariant(QString()) : base.projectId})
                        .toInt() == 0)
                l.materialLine = QVariant();
    }
    // Callers open their transaction after this returns, so a refused body has written nothing.
    errors.throwIfAny();
    return base;
}

// The reverse of storing: gives editPurchase a full draft to lay the sent keys over. Lines that
// are not sent come back through here and are written again by storeLines.
Draft storedDraft(Database &db, const QSqlRecord &p) {
    Draft d;
    d.kind = p.value("kind").toString();
    d.projectId = p.value("project_id").isNull() ? QVariant() : p.value("project_id");
    d.vendor = p.value("vendor").toString();
    d.description = p.value("description").toString();
    d.link = p.value("link").toString();
    d.neededBy = p.value("needed_by");
    // The values go into DraftLine by position, in the order of its fields. Swapping two text
    // fields there would still compile and mix them up here.
    for (const QSqlRecord &l :
         db.all("SELECT * FROM purchase_lines WHERE purchase_id = ? ORDER BY position", {p.value("id")}))
        d.lines.append({l.value("material_line"), l.value("item").toString(), l.value("details").toString(),
                        l.value("quantity").toString(), l.value("unit").toString(),
                        work::toCents(l.value("estimated_cost").toString())});
    return d;
}

void storeLines(Database &db, const QString &purchaseId, const QList<DraftLine> &lines) {
    // Old lines are dropped and the draft's written anew, with new ids and positions from 1, so a
    // line's id does not last through an edit. Must run in the caller's transaction, or a failed
    // insert could leave the request without its lines.
    db.run("DELETE FROM purchase_lines WHERE purchase_id = ?", {purchaseId});
    int position = 0;
    for (const DraftLine &l : lines)
        db.run("INSERT INTO purchase_lines (id, purchase_id, position, item, details, quantity, unit, estimated_cost,"
               " material_line) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), purchaseId, ++position, l.item, l.details, l.quantity, l.unit, work::fromCents(l.cents),
                l.materialLine});
}

// from is a null QVariant for the first event of a request, which had no status before.
void addEvent(RequestContext &ctx, const QString &purchaseId, const QString &type, const QVariant &from,
              const QString &to, const QString &note = {}) {
    ctx.db.run("INSERT INTO purchase_events (id, purchase_id, type, actor_id, from_status, to_status, note, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {newId(), purchaseId, type, ctx.me().id, from, to, note, isoTime(ctx.now())});
}

// A notification waiting to be announced once its transaction is in.
struct Notice {
    QString userId;
};

// Stores a notification for someone other than the actor; gives whom to announce it to.
std::optional<Notice> notify(RequestContext &ctx, const QString &userId, const QString &orgId, const QString &type,
                             const QString &title, const QString &body, const QString &purchaseId) {
    // The actor gets no notification of their own act, so an owner who asks to buy something is
    // left out while the other owners are told.
    if (userId.isEmpty() || userId == ctx.me().id) return std::nullopt;
    ctx.db.run("INSERT INTO notifications (id, user_id, org_id, type, title, body, actor_id, target_type, target_id,"
               " is_read, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'purchase', ?, 0, ?)",
               {newId(), userId, orgId, type, title, body, ctx.me().id, purchaseId, isoTime(ctx.now())});
    return Notice{userId};
}

void announce(RequestContext &ctx, const QString &purchaseId, const QString &orgId, const QVariant &projectIds,
              const QList<Notice> &notices) {
    // Takes a list because an edit can move a request: the old and the new project both have to
    // hear of it. Equal ids are sent once, null and empty ones not at all.
    QStringList projects;
    for (const QVariant &p : projectIds.toList())
        if (!p.isNull() && !p.toString().isEmpty() && !projects.contains(p.toString())) projects.append(p.toString());
    // Only one project fits in the message; when a request moved, it is the one it left, as
    // editPurchase lists that first.
    const QVariantMap data{{"purchase_id", purchaseId},
                           {"project_id", projects.isEmpty() ? QVariant() : QVariant(projects.first())},
                           {"org_id", orgId}};
    ctx.live().publish("org:" + orgId, "purchase.changed", data);
    for (const QString &p : projects) ctx.live().publish("project:" + p, "purchase.changed", data);
    // Each of these has its row stored already, so a client that loads its notifications on this
    // message finds it.
    for (const Notice &n : notices)
        ctx.live().publishToUser(n.userId, "notification.new",
                                 {{"org_id", orgId}, {"target_type", "purchase"}, {"target_id", purchaseId}});
}

// Takes the row for granted, so it is for requests known to exist and not for use after a delete.
QSqlRecord reload(Database &db, const QString &id) { return *db.one("SELECT * FROM purchases WHERE id = ?", {id}); }

// Reads the request again after the transaction, so the reply shows what was stored and not what
// was sent.
HttpReply detailReply(RequestContext &ctx, const QString &id, int status = 200) {
    return jsonReply(work::purchaseDetail(ctx.db, reload(ctx.db, id), ctx.me().id), status);
}

QString numbered(const QSqlRecord &p) { return QString("P-%1").arg(p.value("number").toInt()); }

// ---- asking and changing ----

HttpReply createPurchase(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    // An empty draft with change set to false makes every key be read. It is all checked here,
    // before the transaction begins.
    const Draft d = readDraft(ctx, orgId, Draft{}, false, QString());
    const QString id = newId();
    const QString now = isoTime(ctx.now());
    // Who approves requests decides on their own by asking.
    const bool approved = rights::allows("purchase", "requested", role, "approve");
    QList<Notice> notices;
    ctx.db.transaction([&] {
        // Numbers run per company: the first request finds no maximum and gets 100 + 1 = 101, the
        // next 102. Read in the same transaction as the insert that uses it up.
        const int number =
            ctx.db.scalar("SELECT COALESCE(MAX(number), 100) + 1 FROM purchases WHERE org_id = ?", {orgId}).toInt();
        ctx.db.run("INSERT INTO purchases (id, org_id, kind, project_id, number, title, status, vendor, estimated_cost,"
                   " needed_by, requested_by, description, link, approved_by, approved_at, created_at, updated_at)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, orgId, d.kind, d.projectId, number, d.title(), approved ? "approved" : "requested", d.vendor,
                    work::fromCents(d.cents()), d.neededBy, ctx.me().id, d.description, d.link,
                    approved ? QVariant(ctx.me().id) : QVariant(), approved ? QVariant(now) : QVariant(), now, now});
        storeLines(ctx.db, id, d.lines);
        // Someone who may approve leaves two events, so the history shows the asking and the
        // approval just as it does when two people do them.
        addEvent(ctx, id, "requested", QVariant(), "requested");
        if (approved) addEvent(ctx, id, "approved", "requested", "approved");
        // Owners are told even when the request is approved already.
        for (const QString &owner : rights::companyOwners(ctx.db, orgId))
            if (auto n = notify(ctx, owner, orgId, "purchase_requested", QString("Purchase request P-%1").arg(number),
                                d.title(), id))
                notices.append(*n);
    });
    announce(ctx, id, orgId, QVariantList{d.projectId}, notices);
    return detailReply(ctx, id, 201);
}

HttpReply editPurchase(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "purchases", ctx.param("purchase"));
    const QSqlRecord &p = found.row;
    const QString id = p.value("id").toString();
    const QString orgId = p.value("org_id").toString();
    // Comes before the body is read, so someone without the right gets that answer and not a list
    // of field errors.
    work::requireAction(ctx.db, "purchase", p, ctx.me().id, "edit");
    // Passing the request's own id keeps it from standing in its own way when its list lines are
    // checked.
    const Draft d = readDraft(ctx, orgId, storedDraft(ctx.db, p), true, id);
    const QString status = p.value("status").toString();
    ctx.db.transaction([&] {
        ctx.db.run(
            "UPDATE purchases SET kind = ?, project_id = ?, title = ?, vendor = ?, estimated_cost = ?, needed_by = ?,"
            " description = ?, link = ?, updated_at = ? WHERE id = ?",
            {d.kind, d.projectId, d.title(), d.vendor, work::fromCents(d.cents()), d.neededBy, d.description, d.link,
             isoTime(ctx.now()), id});
        storeLines(ctx.db, id, d.lines);
        // An edit does not move the request, hence the same status on both sides.
        addEvent(ctx, id, "edited", status, status);
    });
    // p still holds the row from before the update, so this names the old project and then the new
    // one.
    announce(ctx, id, orgId, QVariantList{p.value("project_id"), d.projectId}, {});
    return detailReply(ctx, id);
}

HttpReply deletePurchase(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "purchases", ctx.param("purchase"));
    const QSqlRecord &p = found.row;
    work::requireAction(ctx.db, "purchase", p, ctx.me().id, "delete");
    const QString id = p.value("id").toString();
    // Its lines go with it, which frees the list lines they covered.
    ctx.db.transaction([&] {
        // Files are tied by owner kind and id rather than by a column of purchases, so their links
        // are removed here by name.
        ctx.db.run("DELETE FROM record_files WHERE owner_kind = 'purchase' AND owner_id = ?", {id});
        ctx.db.run("DELETE FROM purchases WHERE id = ?", {id});
    });
    // The row read before the delete still supplies the company and the project.
    announce(ctx, id, p.value("org_id").toString(), QVariantList{p.value("project_id")}, {});
    // A 204 reply has no body, so it must not name a content type either.
    HttpReply reply;
    reply.status = 204;
    reply.contentType.clear();
    return reply;
}

// ---- the moves ----

struct Move {
    // What one action does, as data: the new status, the name for the history, further columns to
    // set, and a note that goes into the event and the requester's notification.
    QString status;
    QString event;
    Database::ColumnValues sets;
    QString note;
};

// Reads the body and writes nothing. It does not look at the current status; act has to call
// requireAction first. The last branch takes every name not listed before it, so a new action
// needs its own branch or it would be treated as a receipt.
Move moveFor(RequestContext &ctx, const QSqlRecord &p, const QString &action) {
    const QString now = isoTime(ctx.now());
    FieldErrors errors;
    // These three turn a request back or end it; for the others the reason is optional and goes
    // unused.
    const bool needsReason = action == "return" || action == "reject" || action == "cancel";
    const QString reason = textField(ctx.body, "reason", errors, needsReason).trimmed();
    Move m;
    if (action == "approve") {
        m = {"approved", "approved", {{"approved_by", ctx.me().id}, {"approved_at", now}}, {}};
    } else if (action == "return") {
        // The reason is kept twice: on the request, where the next return overwrites it, and in
        // the event, where it stays.
        m = {"returned", "returned", {{"return_reason", reason}}, reason};
    } else if (action == "reject") {
        m = {"rejected", "rejected", {{"closed_reason", reason}, {"closed_at", now}}, reason};
    } else if (action == "cancel") {
        m = {"cancelled", "cancelled", {{"closed_reason", reason}, {"closed_at", now}}, reason};
    } else if (action == "resend") {
        // Only the status changes; the return_reason from before stays on the request.
        m = {"requested", "resent", {}, {}};
    } else if (action == "order") {
        m = {"ordered", "ordered", {{"ordered_at", now}}, {}};
        // The vendor is replaced only when sent, so ordering without one keeps the vendor of the
        // request. The reference has no such test and is written each time.
        if (ctx.body.contains("vendor")) m.sets.append({"vendor", textField(ctx.body, "vendor", errors).trimmed()});
        m.sets.append({"order_reference", textField(ctx.body, "order_reference", errors).trimmed()});
        // With no day sent this writes NULL, which clears an earlier expected day.
        if (const auto day = dayField(ctx.body, "expected_on", errors)) m.sets.append({"expected_on", *day});
    } else { // receive
        m = {"received", "received", {{"received_at", now}}, {}};
        const QJsonValue cost = ctx.body.value("actual_cost");
        // An unknown cost is stored as NULL, which keeps it apart from goods that cost 0.
        if (cost.isUndefined() || cost.isNull() || (cost.isString() && cost.toString().trimmed().isEmpty())) {
            m.sets.append({"actual_cost", QVariant()});
        } else {
            QString problem;
            // Passing through cents gives the stored amount the same form as the estimates.
            if (const auto c = fields::moneyValue(cost, false, &problem))
                m.sets.append({"actual_cost", work::fromCents(work::toCents(*c))});
            else
                errors.add("actual_cost", problem);
        }
    }
    errors.throwIfAny();
    Q_UNUSED(p);
    return m;
}

// Runs every move: the right for this action, then the body, then the writing in one transaction,
// then the announcement and the reply. What differs between moves comes from moveFor and the
// notifications below.
HttpReply act(RequestContext &ctx, const QString &action) {
    const auto found = work::findInOrg(ctx, "purchases", ctx.param("purchase"));
    const QSqlRecord &p = found.row;
    work::requireAction(ctx.db, "purchase", p, ctx.me().id, action);
    const Move m = moveFor(ctx, p, action);
    const QString id = p.value("id").toString();
    const QString orgId = p.value("org_id").toString();
    const QString requester = p.value("requested_by").toString();
    const QString title = p.value("title").toString();
    QList<Notice> notices;
    ctx.db.transaction([&] {
        ctx.db.update("purchases", id,
                      Database::ColumnValues{{"status", m.status}, {"updated_at", isoTime(ctx.now())}} + m.sets);
        // p was read before the update, so its status is the one the request is leaving.
        addEvent(ctx, id, m.event, p.value("status"), m.status, m.note);
        // Approving, returning and rejecting tell the requester; resending tells the owners;
        // ordering, receiving and cancelling store no notification. n also stays empty when the
        // requester is the one acting.
        std::optional<Notice> n;
        if (action == "approve")
            n = notify(ctx, requester, orgId, "purchase_approved", "Purchase approved", title, id);
        else if (action == "return")
            n = notify(ctx, requester, orgId, "purchase_returned", "Purchase request sent back", title + ": " + m.note,
                       id);
        else if (action == "reject")
            n = notify(ctx, requester, orgId, "purchase_rejected", "Purchase request rejected", title + ": " + m.note,
                       id);
        if (n) notices.append(*n);
        if (action == "resend")
            for (const QString &owner : rights::companyOwners(ctx.db, orgId))
                if (auto o = notify(ctx, owner, orgId, "purchase_requested", numbered(p) + " sent again", title, id))
                    notices.append(*o);
    });
    announce(ctx, id, orgId, QVariantList{p.value("project_id")}, notices);
    return detailReply(ctx, id);
}

// ---- bills and photos ----

HttpReply addAttachment(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "purchases", ctx.param("purchase"));
    const QSqlRecord &p = found.row;
    // Asked of "purchase_file", not "purchase", so adding a bill follows its own rights and
    // states.
    work::requireAction(ctx.db, "purchase_file", p, ctx.me().id, "add");
    const QList<MultipartPart> parts = ctx.parts();
    const MultipartPart file = files::filePart(parts);
    // Form fields arrive as text, and only the exact word "true" marks a bill; "1" or "True" do
    // not. If the field comes more than once, the last one counts.
    bool bill = false;
    for (const MultipartPart &part : parts)
        if (part.name == "is_bill" && !part.isFile()) bill = QString::fromUtf8(part.data).trimmed() == "true";
    const QString id = p.value("id").toString();
    const QString orgId = p.value("org_id").toString();
    QJsonObject stored;
    ctx.db.transaction([&] {
        // Goes first because the link row below needs the id that it returns.
        stored = files::store(ctx, file, orgId);
        ctx.db.run("INSERT INTO record_files (id, owner_kind, owner_id, file_id, is_bill, created_at)"
                   " VALUES (?, 'purchase', ?, ?, ?, ?)",
                   {newId(), id, stored.value("id").toString(), bill ? 1 : 0, isoTime(ctx.now())});
        // The file is kept in other tables, so without this the request itself would not show that
        // it changed.
        ctx.db.run("UPDATE purchases SET updated_at = ? WHERE id = ?", {isoTime(ctx.now()), id});
    });
    announce(ctx, id, orgId, QVariantList{p.value("project_id")}, {});
    return detailReply(ctx, id, 201);
}

} // namespace

void addPurchaseRoutes(StandinRouter &router) {
    router.add("POST", "/orgs/{org}/purchases/", writes::path(createPurchase));
    router.add("PATCH", "/purchases/{purchase}/", writes::path(editPurchase));
    router.add("DELETE", "/purchases/{purchase}/", writes::path(deletePurchase));
    router.add("POST", "/purchases/{purchase}/attachments/", writes::path(addAttachment));
    // Each word is the end of the path, the action asked of requireAction and the branch taken in
    // moveFor, so all three must agree. The lambda holds its own copy of the word, as it is called
    // long after this loop has ended.
    for (const char *action : {"approve", "return", "reject", "resend", "order", "receive", "cancel"})
        router.add("POST", QString("/purchases/{purchase}/%1/").arg(QLatin1String(action)),
                   writes::path([a = QString(action)](RequestContext &ctx) { return act(ctx, a); }));
}
