/*
 * Works out texts, groups, filters and form values from the arguments alone; the only state is
 * constant tables and patterns built on first use. Amounts pass through whole paise in a qint64,
 * so no sum depends on floating point. The rest turns on the status string, which the groups, the
 * filters, the lamp and the state texts each test for themselves, so a new status has to be
 * considered in each of them. Callers get the mayApprove flag from mayApproveNow and hand it to
 * both the lamp and the texts, which keeps the two in agreement.
 */
#include "screens/buying/buying_rules.h"

#include "core/format.h"

#include <QHash>
#include <QRegularExpression>

namespace ask_to_buy {

// "₹1,250.50" is stripped to "1250.50" and gives 125050. A caller cannot tell an unreadable amount
// from a real zero, since both come back as 0.
qint64 valueOf(const QString &amount) {
    QString t = amount;
    t.remove(QLatin1Char(',')).remove(QStringLiteral("₹"));
    return fmt::toPaise(t.trimmed()).value_or(0);
}

// The grouped pattern has to be tried first: the plain one takes a comma as the decimal sign and
// would read "1,000 nos" as 1.000.
QPair<QString, QString> quantityAndUnit(const QString &howMany) {
    const QString t = howMany.trimmed();
    // A comma before exactly three digits groups them: 1,000 and 1,00,000 are whole numbers.
    static const QRegularExpression grouped(QStringLiteral("^(\\d+(?:,\\d+)*,\\d{3})(\\.\\d+)?(?![\\d,])\\s*(.*)$"));
    // "1,250.5 kg" gives 1250.5 and kg. The pattern refuses a further digit or comma after the
    // group of three, so "1,0000" is not cut into 1,000 and a stray 0 but goes on to the plain
    // pattern.
    if (const auto m = grouped.match(t); m.hasMatch())
        return {m.captured(1).remove(QLatin1Char(',')) + m.captured(2), m.captured(3).trimmed()};
    // A comma left at this point is a decimal sign, so "12,50 m" gives 12.50 and m.
    static const QRegularExpression plain(QStringLiteral("^([0-9]+(?:[.,][0-9]+)?)\\s*(.*)$"));
    if (const auto m = plain.match(t); m.hasMatch())
        return {m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')), m.captured(2).trimmed()};
    // An empty text also ends here and gives the quantity 1 with an empty unit.
    return {QStringLiteral("1"), t};
}

// The sign is taken off first because dividing -5 by 100 gives 0 and would lose it; this way the
// result is "-0.05". The remainder is padded to two digits, so 1205 becomes "12.05" and not
// "12.5".
QString paiseText(qint64 paise) {
    const bool negative = paise < 0;
    const qint64 p = negative ? -paise : paise;
    return QStringLiteral("%1%2.%3").arg(negative ? "-" : "").arg(p / 100).arg(p % 100, 2, 10, QLatin1Char('0'));
}

// Qt counts Monday as 1 and Friday as 5. On a Saturday 5 - 6 is -1, and as % keeps the sign in
// C++, adding 7 and reducing again turns it into 6 days; on a Friday the result is 0.
QDate comingFriday(const QDate &today) { return today.addDays(((5 - today.dayOfWeek()) % 7 + 7) % 7); }

} // namespace ask_to_buy

namespace {

// Unknown words give an empty status, which no request with a status set can match. "all" and
// "rejected" are absent because purchaseWherePasses deals with them before asking here.
QString whereStatus(const QString &where) {
    static const QHash<QString, QString> map{{"wait", "requested"},
                                             {"back", "returned"},
                                             {"order", "approved"},
                                             {"way", "ordered"},
                                             {"received", "received"}};
    return map.value(where);
}

} // namespace

// The order of the table below is the order on screen, and within a group the cards keep the order
// they came in. A card whose status is not in the table appears in no group.
QList<PurchaseListGroup> purchaseGroups(const QList<PurchaseCard> &list, const QString &ceo, bool isOwner) {
    const QList<QPair<QString, QString>> order{
        {"requested", isOwner ? QStringLiteral("Waiting for you") : "Waiting for " + ceo},
        {"returned", isOwner ? QStringLiteral("Sent back") : QStringLiteral("Sent back to you")},
        {"approved", QStringLiteral("Approved – to order")},
        {"ordered", QStringLiteral("Ordered – on the way")},
        {"received", QStringLiteral("Received")},
        {"rejected", QStringLiteral("Rejected")},
        {"cancelled", QStringLiteral("Cancelled")},
    };
    QList<PurchaseListGroup> out;
    for (const auto &[status, title] : order) {
        QList<PurchaseCard> in;
        for (const PurchaseCard &p : list)
            if (p.status == status) in << p;
        if (!in.isEmpty()) out.append({title, in});
    }
    return out;
}

bool purchaseKindPasses(const PurchaseCard &p, const QString &kind) { return kind.isEmpty() || p.kind == kind; }

// "rejected" stands for both ways of being closed, so cancelled requests pass it too; the other
// words map to one status each.
bool purchaseWherePasses(const PurchaseCard &p, const QString &where) {
    if (where == QLatin1String("all")) return true;
    if (where == QLatin1String("rejected"))
        return p.status == purchase_status::rejected || p.status == purchase_status::cancelled;
    return p.status == whereStatus(where);
}

namespace buying {

// Both tests must hold: the action list says what this user may do, the status that the request is
// still waiting.
bool mayApproveNow(const PurchaseDetail &r) {
    return r.status == purchase_status::requested && r.allowedActions.contains(QStringLiteral("approve"));
}

// A request that is not the company's and has no project gives an empty string.
QString placeOf(const PurchaseDetail &r) {
    if (r.kind == QLatin1String("company")) return QStringLiteral("Company");
    return r.project ? r.project->name : QString();
}

QString quoted(const QString &text) { return QStringLiteral("“") + text + QStringLiteral("”"); }

// Compares the status with the one the action ends in: after a lost answer to "return", a status
// of returned means it went through, while requested means it did not show. An action missing from
// the table counts as not done.
bool purchaseShowsDone(const QString &action, const PurchaseDetail &request) {
    static const QHash<QString, QString> leadsTo{
        {QStringLiteral("approve"), purchase_status::approved}, {QStringLiteral("return"), purchase_status::returned},
        {QStringLiteral("reject"), purchase_status::rejected},  {QStringLiteral("resend"), purchase_status::requested},
        {QStringLiteral("order"), purchase_status::ordered},    {QStringLiteral("receive"), purchase_status::received},
        {QStringLiteral("cancel"), purchase_status::cancelled}};
    const auto it = leadsTo.constFind(action);
    return it != leadsTo.constEnd() && request.status == *it;
}

} // namespace buying

// The first three cases share the waiting lamp and differ only in their text; later and closed
// statuses take the list's own lamp.
Lamp purchaseScreenLamp(const PurchaseDetail &r, bool mayApprove) {
    if (r.status == purchase_status::requested)
        return {QStringLiteral("waiting"),
                mayApprove ? QStringLiteral("Waiting for you") : QStringLiteral("Waiting for the CEO")};
    if (r.status == purchase_status::returned)
        return {QStringLiteral("waiting"), QStringLiteral("Sent back for changes")};
    if (r.status == purchase_status::approved)
        return {QStringLiteral("waiting"), QStringLiteral("Approved – to order")};
    return purchaseLampOf(r.status);
}

// The statuses are tested one after another, and whatever is left at the end is worded as
// cancelled.
QPair<QString, QString> purchaseStateTexts(const PurchaseDetail &r, bool mayApprove, const QString &ceo,
                                           const QString &me) {
    const QString s = r.status;
    if (s == purchase_status::requested) {
        if (mayApprove) return {"Your turn", "Approve it, send it back for changes, or reject it."};
        return {"What happens next", ceo + " checks it. You get a notification when he decides."};
    }
    if (s == purchase_status::returned)
        return {ceo + " wants a change", r.returnReason.isEmpty() ? QStringLiteral("Change it and send it again.")
                                                                  : buying::quoted(r.returnReason)};
    if (s == purchase_status::approved) {
        // An empty id means the viewer is not known yet, so the neutral wording that names the
        // requester is used.
        if (!me.isEmpty() && r.requestedBy.id == me)
            return {"Approved", "Order it now, or mark it received if you bought it."};
        return {"Approved", fmt::firstName(r.requestedBy.fullName) + " or " + ceo + " orders it."};
    }
    if (s == purchase_status::ordered)
        return {"On the way", r.expectedOn ? "Expected " + fmt::day(*r.expectedOn) + ". Mark it received with the bill."
                                           : QStringLiteral("Mark it received when it arrives, with the bill.")};
    if (s == purchase_status::received) return {"Received", "Bought for " + fmt::money(r.cost) + "."};
    // Rejected and cancelled share this line; without a reason it stays empty and statePart leaves
    // the row out.
    const QString line = r.closedReason.isEmpty() ? QString() : buying::quoted(r.closedReason);
    if (s == purchase_status::rejected) return {"Rejected", line};
    return {"Cancelled", line};
}

// A type missing from the table is shown as its own raw word, so a new kind of event still gives a
// readable row.
QString purchaseEventText(const PurchaseEvent &e, const QString &me) {
    static const QHash<QString, QString> what{
        {"requested", "asked to buy it"}, {"approved", "approved it"},   {"returned", "sent it back for changes"},
        {"resent", "sent it again"},      {"rejected", "rejected it"},   {"ordered", "ordered it"},
        {"received", "received it"},      {"cancelled", "cancelled it"}, {"edited", "changed it"},
    };
    // The actor is tested first because the other two cases read through it; an unknown viewer id
    // never turns a name into "You".
    const QString who = !e.actor                               ? QStringLiteral("Someone")
                        : (!me.isEmpty() && e.actor->id == me) ? QStringLiteral("You")
                                                               : fmt::firstName(e.actor->fullName);
    return who + " " + what.value(e.type, e.type);
}
