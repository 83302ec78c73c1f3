#pragma once
// What the More menu lists, worked out from the user and their counts.
#include "api/models/chat.h"
#include "api/models/people.h"
#include "api/models/quotation.h"

#include <QList>
#include <QString>
#include <optional>

struct MoreItem {
    QString title;
    QString subtitle;
    QString icon;
    QString route;
    int count = 0; // shown as a dot only when 1 or more
    bool operator==(const MoreItem &) const = default;
};

// "CEO" for the owner, else the job title, else "Employee".
QString moreRole(bool isOwner, const std::optional<Me> &me);
// The expenses tile's subtitle: the company's waiting sum, or "Nothing waiting".
QString expensesTileSubtitle(const std::optional<ExpenseSummary> &summary);
// The owner's "Company" items; badges not loaded count as 0.
QList<MoreItem> companyItems(const std::optional<Badges> &badges);
// "People" as a member who is not the owner sees it: no count.
MoreItem peopleItem();
