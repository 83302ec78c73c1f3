#pragma once
// What the expense screens work out from the claims alone: the status look, the
// summary line and month of a claim, the wide list's persons, months and filters,
// and the pay-back's ticks, sums and sentences.
#include "api/json_reader.h"
#include "api/models/quotation.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace expenses {

// The chip text and tone of a status.
struct StatusLook {
    QString text;
    QString tone;
};
StatusLook statusLook(const QString &status);

// "March 2025": the English month name of the day spent and its year.
QString monthOf(const Expense &e);
// The one-line summary of a claim: the first name (with who), the day, the project
// and where it stands, joined by " · ".
QString lineOf(const Expense &e, bool who, const QDateTime &now);

// The first word of the trimmed full name.
QString firstNameOf(const UserBrief &u);

// The persons of a list (id, first name) and its month labels, in order of first appearance.
QList<QPair<QString, QString>> personsOf(const QList<Expense> &list);
QStringList monthsOf(const QList<Expense> &list);
// The filters that apply to a list: a chosen person or month that the list does not
// hold applies nothing.
struct ListFilter {
    std::optional<QString> person;
    std::optional<QString> month;
};
ListFilter applied(const QList<Expense> &list, const ListFilter &chosen);
QList<Expense> filtered(const QList<Expense> &list, const ListFilter &applied);
// Claims grouped by month label, groups and claims in the list's order.
QList<QPair<QString, QList<Expense>>> byMonth(const QList<Expense> &list);
// Claims grouped by person, in order of each person's first claim.
QList<QPair<UserBrief, QList<Expense>>> byPerson(const QList<Expense> &list);

// The exact sum of the amounts as money ("₹1,250.05"); an amount that is no number counts 0.
QString moneyOf(const QList<Expense> &list);
// Sums are worked out only from amounts that read as money: a claim whose
// amount does not (a word, an exponent, more than the sum can hold) makes the
// list unreadable, thrown as a read error that the views show as one.
void checkAmounts(const QList<Expense> &list);

// The owner's ticks over the waiting claims. None until the waiting list is first
// there: then every claim shown is ticked, and claims that come later start unticked.
class PayTicks {
public:
    // The first list seeds the ticks; later lists change nothing.
    void seed(const QList<Expense> &waiting);
    bool seeded() const { return ticked_.has_value(); }
    bool isTicked(const QString &id) const { return ticked_ && ticked_->contains(id); }
    void toggle(const QString &id);
    // The ticked claims of the list, in its order.
    QList<Expense> tickedOf(const QList<Expense> &waiting) const;
    // After a payment every claim then shown and not paid is ticked again.
    void afterPaid(const QList<Expense> &shown, const QStringList &paidIds);
    bool operator==(const PayTicks &) const = default;

private:
    std::optional<QSet<QString>> ticked_;
};

// Whether none of the claims `ids` waits in the list any more (a payment whose
// answer was lost went through).
bool noneWaiting(const QList<Expense> &waiting, const QStringList &ids);

inline const QStringList payWays = {QStringLiteral("UPI"), QStringLiteral("Cash"), QStringLiteral("Bank transfer"),
                                    QStringLiteral("With salary")};

// The expense sheet's choices as (value, label), in their order: the receipts to
// open, then what the server allows.
QList<QPair<QString, QString>> sheetChoices(const Expense &e);

// "3 expenses from 2 people are waiting."
QString waitingLine(const QList<Expense> &waiting);
// The wide pane's line over the ticks.
QString tickedLine(const QList<Expense> &waiting, const QList<Expense> &ticked);
// "Mark 2 as paid · ₹1,250"
QString payLabel(const QList<Expense> &ticked);
// "Asha and Ravi will be told." or "Tick the expenses you paid".
QString payNote(const QList<Expense> &ticked);
// The wide pane's key of one person's ticked claims: "Asha · 2 expenses".
QString personKey(const UserBrief &u, int count);

} // namespace expenses
