#pragma once
// What the project's screens work out from records and the user alone, one
// section per screen: the project screen (the tab a route opens, what each
// layout offers to create, the menu, the helpers that may be ticked), its
// overview, tasks and purchases tabs, the lists and the money. Checked by the
// project tests as tables.
#include "api/models/numbers.h"
#include "api/models/people.h"
#include "api/models/plan.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "ui/rows/status.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// ---------------------------------------------------------------- the project screen

namespace project_tab {
inline constexpr int overview = 0, plan = 1, tasks = 2, purchase = 3;
const QStringList &words(); // "overview", "plan", "tasks", "purchase"
const QStringList &labels(); // "Overview", "Plan", "Tasks", "Purchase"
// The tab a route's `tab` opens: "money" and "lists" the purchases; a missing
// or unknown word the overview.
int initial(const std::optional<QString> &word);
} // namespace project_tab

// What a project offers to create on a tab, by layout.
enum class ProjectCreate { none, newTask, askToBuy };
ProjectCreate phoneFootAction(const QString &status, int tab);
ProjectCreate wideNewButton(const QString &status, int tab);

struct MenuEntry {
    QString value, label, icon;
};
// The project menu for the owner flag and the status as last loaded.
QList<MenuEntry> projectMenu(const QString &status, bool isOwner);

// The helpers that may be ticked, in member order: everyone but the chosen
// manager and checker.
QList<UserBrief> helperChoices(const QList<Membership> &members, const QString &manager, const QString &checker);

// ---------------------------------------------------------------- the overview tab

// The steps being worked on: every step waiting for its check, then every
// started step at work that is not a check, each group in the plan's order.
QList<PlanStep> workingNow(const QList<PlanStep> &steps);
// "Hardware", "Software", else "Together".
QString trackWord(const QString &track);
// The lamp of a step row: the waiting lamp for a step waiting for its check.
Lamp stepRowLamp(const PlanStep &step);
// "7 lines · 3 not asked to buy".
QString listsLine(const BothLists &lists);

// ---------------------------------------------------------------- the tasks tab

// ---------------------------------------------------------------- the purchases tab

struct ProjectPurchaseGroup {
    Lamp lamp;
    QList<PurchaseCard> requests;
    QString total; // money of the summed costs
};
// Asked, Ordered, Received, Cancelled, in the server's order inside each;
// empty groups and unknown statuses left out.
QList<ProjectPurchaseGroup> projectPurchaseGroups(const QList<PurchaseCard> &requests);

struct MoneyFigure {
    QString label;
    QString value;
};
// Order value, spent on purchases, received from client, left; exact in paise.
QList<MoneyFigure> moneyFigures(const FinanceDetail &finance);

// ---------------------------------------------------------------- the lists

// "12 kg", "2.5 m", "3" without a unit.
QString lineQuantity(const MaterialLine &line);
// The estimate as money, none when it is absent or zero.
std::optional<QString> lineEstimate(const MaterialLine &line);
struct LineState {
    QString label, tone;
};
LineState lineState(const QString &state);
// "3 not requested · 1 asked · 2 received", states in their fixed order.
QString linesSummary(const QList<MaterialLine> &lines);
// How a covering purchase request stands: "Waiting for the CEO", "To order"...
QString purchaseWord(const QString &status);
// "P-<number>" of the covering request, empty when none covers the line.
QString coveringNumber(const MaterialLine &line);
QString coveringId(const MaterialLine &line);
// The table's purchase link: "P-<number> · <how it stands, in lower case>".
QString coveringLink(const MaterialLine &line);
bool isTickable(const MaterialLine &line, bool projectClosed);

struct LineMenuEntry {
    QString value, label, icon;
};
QList<LineMenuEntry> lineMenu(const MaterialLine &line);

// What Ask to buy sends: the ticked ids, in ticking order, once each, that
// are lines of this list still nobody asked to buy.
QStringList linesToAsk(const QStringList &picked, const QList<MaterialLine> &lines);

// ---------------------------------------------------------------- the money

// "Received Mon 5 Jan", "Received", "Expected by Mon 5 Jan", "Not received yet".
QString paymentWhen(const Payment &payment, const QDateTime &now);
struct PoChip {
    QString label, tone, icon;
};
PoChip poChip(const QString &poState);
// The margin's text colour: red when it begins with "-", else green.
bool marginIsLoss(const QString &margin);
