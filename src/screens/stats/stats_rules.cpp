/*
 * Turns raw figures into the words, shares and marks that the screens draw. The functions keep no
 * changing state, so a card and a table that ask about the same row get the same text. Jobs and PO
 * states are plain strings matched exactly, so a new one needs a look at each function that
 * compares them.
 */
#include "screens/stats/stats_rules.h"

#include "core/format.h"

#include <algorithm>

namespace stats {

const QList<QPair<QString, QString>> &periods() {
    static const QList<QPair<QString, QString>> list{{QStringLiteral("this_month"), QStringLiteral("This month")},
                                                     {QStringLiteral("last_month"), QStringLiteral("Last month")},
                                                     {QStringLiteral("three_months"), QStringLiteral("3 months")}};
    return list;
}

std::optional<int> onTimeShare(int onTime, int late) {
    // Widened before adding, so two large counts cannot overflow an int.
    const qint64 total = qint64(onTime) + late;
    // A total of zero would divide by zero below. With 2 on time and 1 late the total is 3, and
    // (200·2 + 3) / 6 = 403 / 6 gives 67.
    if (total <= 0 || onTime < 0) return std::nullopt;
    // (100·on_time / total) + ½, floored: exact, so 12.5 gives 13.
    return int((200 * qint64(onTime) + total) / (2 * total));
}

QString shareText(int onTime, int late) {
    const std::optional<int> n = onTimeShare(onTime, late);
    // The dash means no share at all; 0 on time and 4 late is a real share and reads "0%".
    return n ? QString::number(*n) + QLatin1Char('%') : QStringLiteral("—");
}

QString sentBackLine(int sentBack) {
    // A negative count reads as none.
    if (sentBack <= 0) return QStringLiteral("Nothing was sent back.");
    return fmt::count(sentBack, QStringLiteral("task")) +
           (sentBack == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) +
           QStringLiteral(" sent back and done again.");
}

QString jobLabel(const QString &job) {
    if (job == QLatin1String("manager")) return QStringLiteral("Manager");
    if (job == QLatin1String("helper")) return QStringLiteral("Helper");
    if (job == QLatin1String("checker")) return QStringLiteral("Checker");
    return QStringLiteral("Has tasks here");
}

QString jobs(const QList<StatsProject> &projects) {
    int managing = 0, helping = 0;
    for (const StatsProject &p : projects) {
        // Each comparison adds 0 or 1. Other jobs add to neither count, so someone who only checks
        // gets "No job on a project".
        managing += p.job == QLatin1String("manager");
        helping += p.job == QLatin1String("helper");
    }
    QStringList parts;
    if (managing > 0) parts << QStringLiteral("Manager of ") + fmt::count(managing, QStringLiteral("project"));
    if (helping > 0) parts << QStringLiteral("Helper on ") + fmt::count(helping, QStringLiteral("project"));
    return parts.isEmpty() ? QStringLiteral("No job on a project") : parts.join(QStringLiteral(" · "));
}

QString title(bool self, const std::optional<QString> &fullName) {
    // Tested first, so one's own name is not used even when it is known.
    if (self) return QStringLiteral("My numbers");
    if (fullName) return fmt::firstName(*fullName) + QStringLiteral("’s numbers");
    return QStringLiteral("Numbers");
}

QList<StatsRow> sorted(const PeopleStats &stats, const QString &myId) {
    QList<StatsRow> out;
    for (const StatsRow &r : stats.people)
        if (r.user.id != myId) out << r;
    // The sort has to be stable: a plain std::sort could reorder people with equal counts.
    std::stable_sort(out.begin(), out.end(),
                     [](const StatsRow &a, const StatsRow &b) { return a.tasksFinished > b.tasksFinished; });
    return out;
}

QString poValueText(const FinanceRow &row) {
    // This state wins over any amount in the row.
    if (row.poState == QLatin1String("not_needed")) return QStringLiteral("No PO needed");
    // An amount that toPaise gives nothing for, or that is zero, falls through to "No PO yet",
    // whatever the state says.
    if (fmt::toPaise(row.poValue) && !fmt::isZero(row.poValue)) return fmt::money(row.poValue);
    return QStringLiteral("No PO yet");
}

QString spent(const FinanceRow &row) {
    const QString sum = fmt::sumAmounts({row.spent, row.expenses});
    // A zero sum is formatted from a plain "0", so it reads the same however sumAmounts wrote it.
    return fmt::isZero(sum) ? fmt::money(QStringLiteral("0")) : fmt::money(sum);
}

std::optional<PoMark> poCardChip(const QString &poState) {
    // An unknown state gets no chip here, while poTableChip marks it red.
    if (poState == QLatin1String("waiting"))
        return PoMark{QStringLiteral("PO not received"), QStringLiteral("red"), QStringLiteral("warning_amber")};
    return std::nullopt;
}

PoMark poTableChip(const QString &poState) {
    if (poState == QLatin1String("received"))
        return {QStringLiteral("Received"), QStringLiteral("green"), QStringLiteral("check")};
    if (poState == QLatin1String("not_needed")) return {QStringLiteral("Not needed"), QStringLiteral("grey"), {}};
    return {QStringLiteral("PO not received"), QStringLiteral("red"), QStringLiteral("warning_amber")};
}

} // namespace stats
