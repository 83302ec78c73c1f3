/*
 * Turns lists of claims into the labels, groups, sums and sentences that the expense screens show.
 * The month label from monthOf is also the key for grouping and filtering, while persons are
 * matched by user id and merely shown by first name. PayTicks keeps the ids of the ticked claims:
 * the first waiting list seeds them, toggle changes them, and afterPaid replaces them once a
 * payment is through. Sums do not complain about a bad amount, so checkAmounts has to run on a
 * list before its money is shown.
 */
#include "screens/expenses/expense_rules.h"

#include "api/json_reader.h"
#include "core/format.h"

#include <QLocale>

namespace expenses {

StatusLook statusLook(const QString &status) {
    if (status == QLatin1String("submitted")) return {QStringLiteral("Waiting"), QStringLiteral("amber")};
    if (status == QLatin1String("paid")) return {QStringLiteral("Paid"), QStringLiteral("green")};
    if (status == QLatin1String("rejected")) return {QStringLiteral("Rejected"), QStringLiteral("red")};
    // An unknown status is shown as it came, in grey, so a new one still gets a chip.
    return {status, QStringLiteral("grey")};
}

// The label doubles as a key for byMonth, monthsOf and the month filter. With the year in it,
// March 2024 and March 2025 stay two groups.
QString monthOf(const Expense &e) {
    // English names whatever the system's language is.
    return QLocale(QLocale::English).standaloneMonthName(e.spentOn.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(e.spentOn.year());
}

// simplified() also folds inner runs of whitespace, so "  Asha   Rao " is passed on as "Asha Rao".
QString firstNameOf(const UserBrief &u) { return fmt::firstName(u.fullName.simplified()); }

// Any status other than paid or rejected falls through to the receipts part, so an unknown one
// reads like a waiting claim.
QString lineOf(const Expense &e, bool who, const QDateTime &now) {
    QStringList parts;
    if (who) parts << firstNameOf(e.user);
    parts << fmt::day(e.spentOn, now);
    if (e.project) parts << e.project->name;
    if (e.status == QLatin1String("paid")) {
        QString paid = QStringLiteral("paid");
        // The way and the day of paying are added independently of each other: with neither, the
        // part is just "paid".
        if (!e.paidHow.isEmpty()) paid += " by " + e.paidHow;
        if (e.paidOn) paid += " on " + fmt::day(*e.paidOn, now);
        parts << paid;
    } else if (e.status == QLatin1String("rejected")) {
        parts << (e.decisionNote.isEmpty()
                      ? QStringLiteral("rejected")
                      : QString::fromUtf8("rejected: “") + e.decisionNote + QString::fromUtf8("”"));
    } else {
        parts << (e.receipts.isEmpty() ? QStringLiteral("no receipt")
                                       : fmt::count(e.receipts.size(), QStringLiteral("receipt")));
    }
    return parts.join(QStringLiteral(" · "));
}

QList<QPair<QString, QString>> personsOf(const QList<Expense> &list) {
    QList<QPair<QString, QString>> out;
    // Ids decide what is a duplicate, so two people who share a first name stay two entries.
    QSet<QString> seen;
    for (const Expense &e : list)
        if (!seen.contains(e.user.id)) {
            seen.insert(e.user.id);
            out.append({e.user.id, firstNameOf(e.user)});
        }
    return out;
}

QStringList monthsOf(const QList<Expense> &list) {
    QStringList out;
    for (const Expense &e : list) {
        const QString m = monthOf(e);
        if (!out.contains(m)) out << m;
    }
    return out;
}

// `chosen` is left untouched, so a caller that keeps it gets the filter back once a later list
// holds that person or month again.
ListFilter applied(const QList<Expense> &list, const ListFilter &chosen) {
    ListFilter out;
    if (chosen.person)
        for (const auto &[id, name] : personsOf(list))
            if (id == *chosen.person) out.person = chosen.person;
    if (chosen.month && monthsOf(list).contains(*chosen.month)) out.month = chosen.month;
    return out;
}

// An unset part lets every claim through, so an empty filter returns the whole list; parts that
// are set must both match.
QList<Expense> filtered(const QList<Expense> &list, const ListFilter &f) {
    QList<Expense> out;
    for (const Expense &e : list)
        if ((!f.person || e.user.id == *f.person) && (!f.month || monthOf(e) == *f.month)) out << e;
    return out;
}

QList<QPair<QString, QList<Expense>>> byMonth(const QList<Expense> &list) {
    QList<QPair<QString, QList<Expense>>> out;
    for (const Expense &e : list) {
        const QString m = monthOf(e);
        // All groups are searched, not just the last, so an unsorted list still gives one group
        // per month: March, April, March becomes March with two claims, then April with one.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &g) { return g.first == m; });
        if (it == out.end())
            out.append({m, {e}});
        else
            it->second.append(e);
    }
    return out;
}

QList<QPair<UserBrief, QList<Expense>>> byPerson(const QList<Expense> &list) {
    QList<QPair<UserBrief, QList<Expense>>> out;
    for (const Expense &e : list) {
        // The user stored with a group is the one from that person's first claim, and headings
        // take the name from it.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &g) { return g.first.id == e.user.id; });
        if (it == out.end())
            out.append({e.user, {e}});
        else
            it->second.append(e);
    }
    return out;
}

QString moneyOf(const QList<Expense> &list) {
    QStringList amounts;
    for (const Expense &e : list) amounts << e.amount;
    return fmt::money(fmt::sumAmounts(amounts));
}

void checkAmounts(const QList<Expense> &list) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &amount = list[i].amount;
        // An empty amount passes; the first filled one that fmt::toPaise does not accept ends the
        // check.
        if (!amount.isEmpty() && !fmt::toPaise(amount)) {
            ReadError e(ReadError::Kind::Format, QStringLiteral("amount"), QStringLiteral("not an amount of money"));
            // The position in the list goes into the error, counted from 0: a bad third claim
            // gives 2.
            e.addOuterIndex(i);
            throw e;
        }
    }
}

void PayTicks::seed(const QList<Expense> &waiting) {
    // An empty set counts as seeded too, so a reload cannot tick again what the owner has
    // unticked.
    if (ticked_) return;
    QSet<QString> ids;
    for (const Expense &e : waiting) ids.insert(e.id);
    ticked_ = ids;
}

void PayTicks::toggle(const QString &id) {
    // Toggling before any list came starts from an empty set and leaves the ticks seeded, so a
    // later seed does nothing.
    QSet<QString> next = ticked_.value_or(QSet<QString>());
    if (next.contains(id))
        next.remove(id);
    else
        next.insert(id);
    ticked_ = next;
}

// A ticked id whose claim has left the list yields nothing, so labels, sums and payments cover
// just what the list still holds.
QList<Expense> PayTicks::tickedOf(const QList<Expense> &waiting) const {
    QList<Expense> out;
    for (const Expense &e : waiting)
        if (isTicked(e.id)) out << e;
    return out;
}

// The old ticks are dropped, not reduced. With a, b and c shown and a and c paid, b ends up ticked
// even though the owner had unticked it.
void PayTicks::afterPaid(const QList<Expense> &shown, const QStringList &paidIds) {
    QSet<QString> ids;
    for (const Expense &e : shown)
        if (!paidIds.contains(e.id)) ids.insert(e.id);
    ticked_ = ids;
}

bool noneWaiting(const QList<Expense> &waiting, const QStringList &ids) {
    for (const Expense &e : waiting)
        if (ids.contains(e.id)) return false;
    return true;
}

namespace {

int expensePeopleCount(const QList<Expense> &list) { return int(byPerson(list).size()); }

QString expenseCountFrom(const QList<Expense> &list) {
    return fmt::count(list.size(), QStringLiteral("expense")) + " from " +
           fmt::count(expensePeopleCount(list), QStringLiteral("person"), QStringLiteral("people"));
}

} // namespace

QString waitingLine(const QList<Expense> &waiting) {
    // The verb follows the number of claims, not of people: three claims from one person "are
    // waiting".
    return expenseCountFrom(waiting) + (waiting.size() == 1 ? " is waiting." : " are waiting.");
}

QString tickedLine(const QList<Expense> &waiting, const QList<Expense> &ticked) {
    // The empty list is asked about first, since it has nothing ticked either and would otherwise
    // get the hint to tick.
    if (waiting.isEmpty()) return QStringLiteral("Nothing to pay. Every expense is settled.");
    if (ticked.isEmpty()) return QStringLiteral("Tick the expenses you paid.");
    return expenseCountFrom(ticked) + (ticked.size() == 1 ? " is ticked." : " are ticked.");
}

QString payLabel(const QList<Expense> &ticked) {
    return "Mark " + QString::number(ticked.size()) + " as paid · " + moneyOf(ticked);
}

QString payNote(const QList<Expense> &ticked) {
    if (ticked.isEmpty()) return QStringLiteral("Tick the expenses you paid");
    QStringList names;
    for (const auto &[user, list] : byPerson(ticked)) {
        const QString name = firstNameOf(user);
        // byPerson separates by id, so a first name shared by two people comes up twice and is
        // kept once.
        if (!names.contains(name)) names << name;
    }
    return names.join(QStringLiteral(" and ")) + " will be told.";
}

QString personKey(const UserBrief &u, int count) {
    return firstNameOf(u) + " · " + QString::number(count) + (count == 1 ? " expense" : " expenses");
}

// The value tells the caller what to do: "file:" and the receipt's id to open one, otherwise a
// bare action word. The "edit" permission brings two choices, adding a receipt and correcting the
// claim.
QList<QPair<QString, QString>> sheetChoices(const Expense &e) {
    QList<QPair<QString, QString>> out;
    for (const ExpenseReceipt &r : e.receipts) out.append({"file:" + r.id, "Open " + r.file.name});
    if (e.allowedActions.contains(QStringLiteral("edit"))) {
        out.append({QStringLiteral("receipt"), QStringLiteral("Add a receipt")});
        out.append({QStringLiteral("edit"), QStringLiteral("Correct it")});
    }
    if (e.allowedActions.contains(QStringLiteral("reject")))
        out.append({QStringLiteral("reject"), QStringLiteral("Reject with a reason")});
    if (e.allowedActions.contains(QStringLiteral("delete")))
        out.append({QStringLiteral("delete"), QStringLiteral("Remove it")});
    return out;
}

} // namespace expenses
