#pragma once
// What the project screen works out from the project and the user alone: the
// tab a route opens, what each layout offers to create, the menu, and the
// helpers that may be ticked. Checked by the project tests as tables.
#include "api/models/people.h"
#include "api/models/project.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace project_tab {
inline constexpr int overview = 0, plan = 1, tasks = 2, purchase = 3;
const QStringList &words();  // "overview", "plan", "tasks", "purchase"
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
