#include "screens/buying/buying_parts.h"

#include "screens/buying/buying_actions.h"
#include "ui/router/router_table.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen_scope.h"

#include <QPointer>

namespace buying {

KindChip *kindChip(const QString &kind) {
    if (kind == QLatin1String("general")) return new KindChip(QStringLiteral("General"), QStringLiteral("work_outline"));
    if (kind == QLatin1String("company")) return new KindChip(QStringLiteral("Company"), QStringLiteral("business"));
    return new KindChip(QStringLiteral("Project"), QStringLiteral("pending"));
}

QCoro::Task<void> runMenu(QWidget *context, Doing ref, PurchaseDetail request, QList<Choice<QString>> choices) {
    QPointer<QWidget> alive(context);
    auto pick = pickOne<QString>(context, choices, request.title);
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !alive) co_return;
    if (*picked == QLatin1String("edit")) {
        if (Navigation *nav = Navigation::of(alive)) nav->push(routes::pathWith(QStringLiteral("/buy?edit="), request.id));
    } else if (*picked == QLatin1String("cancel")) {
        auto run = cancelPurchase(alive, ref, request);
        co_await std::move(run);
    } else if (*picked == QLatin1String("delete")) {
        auto run = deletePurchase(alive, ref, request);
        co_await std::move(run);
    }
}

} // namespace buying
