#pragma once
// What the numbers screens work out from the figures: the on-time share, the
// sent-back line, the jobs line, the titles, the order of people, and the
// money lines of the projects.
#include "api/models/numbers.h"

#include <QList>
#include <QString>
#include <optional>

namespace stats {

// The periods in their order: (key, label).
const QList<QPair<QString, QString>> &periods();
inline const QString thisMonth() { return QStringLiteral("this_month"); }

// on_time × 100 ÷ (on_time + late) to the nearest whole number, halves up,
// in integers; none when nothing was finished on time or late.
std::optional<int> onTimeShare(int onTime, int late);
// "<n>%" or "—".
QString shareText(int onTime, int late);
// "1 task was sent back and done again." / "Nothing was sent back."
QString sentBackLine(int sentBack);
// A project's job as its subtitle: "Manager", "Helper", "Checker", else "Has tasks here".
QString jobLabel(const QString &job);
// "Manager of 2 projects · Helper on 1 project"; checkers are never named.
QString jobs(const QList<StatsProject> &projects);
// "My numbers" for oneself; "<first name>’s numbers" once the person is known; else "Numbers".
QString title(bool self, const std::optional<QString> &fullName);
// Everyone but `myId`, most tasks finished first (ties keep the server's order).
QList<StatsRow> sorted(const PeopleStats &stats, const QString &myId);

// The PO value of a row: "No PO needed", the amount, or "No PO yet".
QString poValueText(const FinanceRow &row);
// Spent and expenses added exactly; ₹0 when both are missing.
QString spent(const FinanceRow &row);

struct PoMark {
    QString label, tone, icon;
    bool operator==(const PoMark &) const = default;
};
// The card marks only a missing PO.
std::optional<PoMark> poCardChip(const QString &poState);
// The table names every state; an unknown one reads as not received.
PoMark poTableChip(const QString &poState);

} // namespace stats
