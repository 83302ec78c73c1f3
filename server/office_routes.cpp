// The company's office records as the client reads them: purchase requests with their
// history, quotations and expense claims.
#include "work_access.h"
#include "records.h"
#include "work_records.h"

#include <QJsonArray>

namespace {

// mine=true, project=<id> and status=<word> narrow a list; the column names are ours.
void addListFilters(RequestContext &ctx, QString &sql, QVariantList &values, const char *mineColumn) {
    // Only the exact text "true" switches this on, so mine=1 filters nothing. A null mineColumn
    // leaves the filter out.
    if (mineColumn && ctx.request.queryValue("mine") == "true") {
        sql += QString(" AND %1 = ?").arg(QLatin1String(mineColumn));
        values.append(ctx.me().id);
    }
    // Each clause is added together with its value, so the question marks and the values stay in
    // the same order. On quotations, mine=true&status=sent adds " AND created_by = ? AND status =
    // ?" and the values become the company, the viewer and "sent".
    for (const char *key : {"status", "project"}) {
        const QString v = ctx.request.queryValue(key);
        if (v.isEmpty()) continue;
        // The column is picked from two fixed words and the request's text travels only as a bound
        // value. A new key in the list above would fall through to "status" unless it gets its own
        // case here.
        sql += QString(" AND %1 = ?").arg(QLatin1String(key == QLatin1String("project") ? "project_id" : "status"));
        values.append(v);
    }
}

// Checks membership first, then grows one SELECT by optional clauses. All filters are joined with
// AND, so they only ever narrow the company's list.
HttpReply listPurchases(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    QString sql = "SELECT * FROM purchases WHERE org_id = ?";
    QVariantList values{orgId};
    addListFilters(ctx, sql, values, "requested_by");
    // The home dashboard's query: what waits for the viewer's decision, which only the owner gives.
    if (ctx.request.queryValue("to_approve") == "true") {
        // The viewer's role is bound as a value and compared inside the SQL. For anyone but the
        // owner the comparison is false on every row, so they get an empty list and not a refusal.
        sql += " AND status = 'requested' AND ? = 'owner'";
        values.append(rights::roleIn(ctx, orgId));
    }
    const QString kind = ctx.request.queryValue("kind");
    if (!kind.isEmpty()) {
        sql += " AND kind = ?";
        values.append(kind);
    }
    QJsonArray out;
    // Every matching row becomes a card before pagedReply sees the list, so the filters and the
    // sort order apply to the whole result and not to one page.
    for (const QSqlRecord &p : ctx.db.all(sql + " ORDER BY created_at DESC", values))
        out.append(work::purchaseCard(ctx.db, p, ctx.me().id));
    return pagedReply(ctx.request, out);
}

// The path names no company, so the handler makes no requireMember call of its own and leaves the
// lookup, with any access check, to findInOrg.
HttpReply getPurchase(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "purchases", ctx.param("purchase"));
    return jsonReply(work::purchaseDetail(ctx.db, found.row, ctx.me().id));
}

// The purchase is looked up before its history, and the events are read by the id of the row
// found. They come oldest first, unlike the lists, and are not paged.
HttpReply purchaseEvents(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "purchases", ctx.param("purchase"));
    QJsonArray out;
    for (const QSqlRecord &e :
         ctx.db.all("SELECT * FROM purchase_events WHERE purchase_id = ? ORDER BY created_at", {found.row.value("id")}))
        out.append(work::purchaseEvent(ctx.db, e));
    return jsonReply(out);
}

HttpReply listQuotations(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    rights::requireMember(ctx, orgId);
    QString sql = "SELECT * FROM quotations WHERE org_id = ?";
    QVariantList values{orgId};
    addListFilters(ctx, sql, values, "created_by");
    // Groups three statuses under one word. It adds to a status filter and does not replace it:
    // state=open&status=sent gives the sent ones, while a status outside the three gives nothing.
    if (ctx.request.queryValue("state") == "open") sql += " AND status IN ('preparing', 'sent', 'rework')";
    QJsonArray out;
    // Read once before the loop, so all cards in one reply are worked out against the same day.
    const QString today = work::today(ctx, orgId);
    for (const QSqlRecord &q : ctx.db.all(sql + " ORDER BY number DESC", values))
        out.append(work::quotationCard(ctx.db, q, ctx.me().id, today));
    return pagedReply(ctx.request, out);
}

// The company's day is needed for the detail, and since the path has no company, its id is taken
// from the quotation's own row.
HttpReply getQuotation(RequestContext &ctx) {
    const auto found = work::findInOrg(ctx, "quotations", ctx.param("quotation"));
    return jsonReply(
        work::quotationDetail(ctx.db, found.row, ctx.me().id, work::today(ctx, found.row.value("org_id").toString())));
}

HttpReply listExpenses(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    QString sql = "SELECT * FROM expenses WHERE org_id = ?";
    QVariantList values{orgId};
    // A member sees their own claims; the owner sees everyone's.
    if (role != "owner") {
        // This clause stays in place whatever else is asked for. If member A sends user=B, the
        // query holds both user_id = A and user_id = B and finds nothing.
        sql += " AND user_id = ?";
        values.append(ctx.me().id);
    }
    addListFilters(ctx, sql, values, "user_id");
    // One person's claims (the owner's "Mine"); a member still sees only their own.
    const QString person = ctx.request.queryValue("user");
    if (!person.isEmpty()) {
        sql += " AND user_id = ?";
        values.append(person);
    }
    QJsonArray out;
    for (const QSqlRecord &e : ctx.db.all(sql + " ORDER BY spent_on DESC, created_at DESC", values))
        out.append(work::expense(ctx.db, e, ctx.me().id));
    return pagedReply(ctx.request, out);
}

// Adds up waiting and paid claims for the viewer, for the viewer's scope and, for the owner, per
// person. The period limits only the paid figures; waiting claims count whatever their date.
HttpReply expenseSummary(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    const QString role = rights::requireMember(ctx, orgId);
    const QDate today = fields::companyToday(ctx.db, orgId);
    // Without dates the period runs from the first of the company's current month to its today: on
    // 2024-03-15 that is 2024-03-01 to 2024-03-15. Dates that are given go into the queries and
    // back into the reply as the text received.
    const QString from = ctx.request.queryValue("from").isEmpty()
                             ? QDate(today.year(), today.month(), 1).toString(Qt::ISODate)
                             : ctx.request.queryValue("from");
    const QString to =
        ctx.request.queryValue("to").isEmpty() ? today.toString(Qt::ISODate) : ctx.request.queryValue("to");
    // Amounts are added as whole cents in a 64-bit integer, so no binary rounding builds up over
    // many rows. The where text is joined into the SQL, so it must come from this code, with
    // outside values passed in values; the company is always bound first.
    auto sum = [&](const QString &where, const QVariantList &values) {
        qint64 cents = 0;
        for (const QSqlRecord &r :
             ctx.db.all("SELECT amount FROM expenses WHERE org_id = ? AND " + where, QVariantList{orgId} + values))
            cents += work::toCents(r.value(0).toString());
        return work::fromCents(cents);
    };
    const QString me = ctx.me().id;
    const bool owner = role == "owner";
    QJsonArray people;
    // Only people with a submitted claim are listed, so someone with nothing but paid claims is
    // missing here though the overall paid sum includes them. Claims without a user are left out
    // too. A member gets an empty array.
    if (owner)
        for (const QSqlRecord &u :
             ctx.db.all("SELECT DISTINCT user_id FROM expenses WHERE org_id = ? AND status = 'submitted'"
                        " AND user_id IS NOT NULL",
                        {orgId})) {
            const QString uid = u.value(0).toString();
            people.append(QJsonObject{
                {"user", records::userBrief(ctx.db, uid)},
                {"waiting", sum("status = 'submitted' AND user_id = ?", {uid})},
                {"waiting_count", ctx.db
                                      .scalar("SELECT COUNT(*) FROM expenses WHERE org_id = ? AND status = 'submitted'"
                                              " AND user_id = ?",
                                              {orgId, uid})
                                      .toInt()},
                {"paid", sum("status = 'paid' AND user_id = ? AND paid_on BETWEEN ? AND ?", {uid, from, to})}});
        }
    // "1 = 1" lets the same query text serve both roles. The scope and scopeValues must change
    // together: no placeholder and no value for the owner, one of each for a member, whose waiting
    // and paid then equal my_waiting and my_paid. The scope stands last in each query, so its
    // value follows the dates.
    const QString scope = owner ? "1 = 1" : "user_id = ?";
    const QVariantList scopeValues = owner ? QVariantList{} : QVariantList{me};
    return jsonReply(QJsonObject{
        {"date_from", from},
        {"date_to", to},
        {"my_waiting", sum("status = 'submitted' AND user_id = ?", {me})},
        {"my_paid", sum("status = 'paid' AND user_id = ? AND paid_on BETWEEN ? AND ?", {me, from, to})},
        {"waiting", sum("status = 'submitted' AND " + scope, scopeValues)},
        {"waiting_count",
         ctx.db
             .scalar("SELECT COUNT(*) FROM expenses WHERE org_id = ? AND status = 'submitted' AND " + scope,
                     QVariantList{orgId} + scopeValues)
             .toInt()},
        {"paid", sum("status = 'paid' AND paid_on BETWEEN ? AND ? AND " + scope, QVariantList{from, to} + scopeValues)},
        {"people", people}});
}

} // namespace

// The names in braces must match what the handlers pass to ctx.param. All of these routes only
// read.
void addOfficeRoutes(StandinRouter &router) {
    router.add("GET", "/orgs/{org}/purchases/", listPurchases);
    router.add("GET", "/purchases/{purchase}/", getPurchase);
    router.add("GET", "/purchases/{purchase}/events/", purchaseEvents);
    router.add("GET", "/orgs/{org}/quotations/", listQuotations);
    router.add("GET", "/quotations/{quotation}/", getQuotation);
    router.add("GET", "/orgs/{org}/expenses/", listExpenses);
    router.add("GET", "/orgs/{org}/expenses/summary/", expenseSummary);
}
