/*
 * Works out the More menu's texts, counts and company items from values passed in, without reading
 * or keeping any state.
 */
#include "screens/more/more_rules.h"

#include "core/format.h"

// Ownership wins over a job title. A title of only spaces counts as none and gives "Employee".
QString moreRole(bool isOwner, const std::optional<Me> &me) {
    if (isOwner) return QStringLiteral("CEO");
    if (me && !me->jobTitle.trimmed().isEmpty()) return me->jobTitle;
    return QStringLiteral("Employee");
}

QString expensesTileSubtitle(const std::optional<ExpenseSummary> &summary) {
    // The count decides, not the sum; a summary not yet loaded reads the same as nothing waiting.
    if (summary && summary->waitingCount != 0) return fmt::money(summary->waiting) + QStringLiteral(" waiting");
    return QStringLiteral("Nothing waiting");
}

MoreItem peopleItem() {
    return {QStringLiteral("People"), QStringLiteral("Who is in the company"), QStringLiteral("people"),
            QStringLiteral("/people"), 0};
}

QList<MoreItem> companyItems(const std::optional<Badges> &badges) {
    const Badges b = badges.value_or(Badges{});
    // Starts from peopleItem so owner and member see the same texts and route; only the count
    // differs.
    MoreItem people = peopleItem();
    people.count = b.joinRequests;
    return {
        {"Quotations", "Prepare, send, follow up", "description", "/quotations", 0},
        {"Expenses to pay back", "What people spent", "account_balance_wallet", "/expenses/pay", b.expensesToPay},
        people,
        {QStringLiteral("Everyone\u2019s numbers"), "Work and expenses", "bar_chart", "/stats/people", 0},
        {"Money, all projects", "Order value, received", "currency_rupee", "/money", 0},
        {"Standard steps", "The plan of a new project", "format_list_bulleted", "/standard-steps", 0},
    };
}
