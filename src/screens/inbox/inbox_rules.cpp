/*
 * Picks a notification's icon and tone from its type, and its route from its target kind, by plain
 * string rules that keep no state. An unknown type still gets a look, while an unknown kind gets
 * no route.
 */
#include "screens/inbox/inbox_rules.h"

#include "ui/router/router_table.h"

// The order carries meaning: exact types and endings come before the broad prefixes.
// "purchase_approved" gives a green check and "purchase_rejected" a red close, and only other
// purchase types reach the cart. Moving a prefix rule up would hide the outcomes.
NoticeLook noticeLook(const QString &type) {
    auto is = [&](std::initializer_list<const char *> types) {
        for (const char *t : types)
            if (type == QLatin1String(t)) return true;
        return false;
    };
    auto starts = [&](const char *prefix) { return type.startsWith(QLatin1String(prefix)); };
    if (starts("task_returned") || is({"step_returned"})) return {"undo", "amber"};
    if (is({"task_overdue", "po_missing"})) return {"warning_amber", "red"};
    if (is({"task_approved", "step_approved", "purchase_approved", "expense_paid", "join_approved"}))
        return {"check", "green"};
    if (type.endsWith(QLatin1String("_rejected")) || is({"task_declined", "task_cancelled"})) return {"close", "red"};
    if (is({"task_comment"})) return {"chat_bubble_outline", "grey"};
    if (is({"daily_summary", "task_reminder"})) return {"schedule", "grey"};
    if (starts("purchase")) return {"shopping_cart", "grey"};
    if (starts("expense")) return {"account_balance_wallet", "grey"};
    if (starts("quotation")) return {"description", "amber"};
    if (starts("step") || starts("project")) return {"format_list_bulleted", "blue"};
    if (starts("join")) return {"person_add", "blue"};
    return {"assignment", "blue"};
}

// Kind "task" with id "42" gives "/task/42". Expense and join request targets lead to lists, so
// their ids are not used.
std::optional<QString> noticeTarget(const Notice &notice, bool isOwner) {
    static const QHash<QString, QString> prefixes = {{"task", "/task/"},
                                                     {"purchase", "/purchase/"},
                                                     {"project", "/project/"},
                                                     {"step", "/step/"},
                                                     {"quotation", "/quotation/"}};
    const QString &kind = notice.targetType;
    if (prefixes.contains(kind)) {
        // Without an id there is no page to name, so no route is given rather than a bare
        // "/task/".
        if (!notice.targetId || notice.targetId->isEmpty()) return std::nullopt;
        return routes::pathWith(prefixes.value(kind), *notice.targetId);
    }
    // Only an owner looking at a newly submitted expense goes to the pay list; other expense
    // notices, and other users, go to "/expenses".
    if (kind == QLatin1String("expense"))
        return isOwner && notice.type == QLatin1String("expense_submitted") ? QStringLiteral("/expenses/pay")
                                                                            : QStringLiteral("/expenses");
    if (kind == QLatin1String("join_request")) return QStringLiteral("/people");
    return std::nullopt;
}
