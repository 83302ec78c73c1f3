/*
 * Sends the writes for expense claims, one request per coroutine. Each builds its path, waits for
 * the answer and then announces the expenses key through ref. A failed request throws out of the
 * wait, so the announcement is skipped and listeners hear only of writes that went through.
 * Arguments are taken by value because the coroutine's frame must keep them alive during the wait.
 */
#include "screens/expenses/expense_actions.h"

#include "core/change_keys.h"
#include "core/path_segment.h"

#include <QJsonArray>

namespace expenses {

namespace {

// The suffix brings its own closing slash: id 7 with "reject/" gives /expenses/7/reject/, and
// without a suffix /expenses/7/.
QString claimPath(const QString &id, const QString &suffix = {}) {
    return QStringLiteral("/expenses/") + pathSegment(id) + QStringLiteral("/") + suffix;
}

} // namespace

QCoro::Task<void> postExpense(Doing ref, QString orgId, QJsonObject fields, std::optional<UploadFile> receipt,
                              Api::Headers headers) {
    const QString path = QStringLiteral("/orgs/") + pathSegment(orgId) + QStringLiteral("/expenses/");
    if (receipt) {
        // The form fields travel beside the file, whose part is named "receipt" here but "file" in
        // uploadReceipt().
        auto up = ref.api().upload(path, *receipt, QStringLiteral("receipt"), fields.toVariantMap(), headers);
        co_await std::move(up);
    } else {
        auto post = ref.api().post(path, fields, headers);
        co_await std::move(post);
    }
    ref.changed({keys::expenses()});
}

QCoro::Task<void> uploadReceipt(Doing ref, QString id, UploadFile file) {
    auto up = ref.api().upload(claimPath(id, QStringLiteral("receipts/")), file, QStringLiteral("file"));
    co_await std::move(up);
    ref.changed({keys::expenses()});
}

QCoro::Task<void> rejectClaim(Doing ref, QString id, QString reason) {
    auto post = ref.api().post(claimPath(id, QStringLiteral("reject/")), QJsonObject{{"reason", reason}});
    co_await std::move(post);
    ref.changed({keys::expenses()});
}

QCoro::Task<void> removeClaim(Doing ref, QString id) {
    auto del = ref.api().del(claimPath(id));
    co_await std::move(del);
    ref.changed({keys::expenses()});
}

QCoro::Task<void> correctClaim(Doing ref, QString id, QVariantMap values) {
    auto patch = ref.api().patch(claimPath(id), QJsonObject::fromVariantMap(values));
    co_await std::move(patch);
    ref.changed({keys::expenses()});
}

QCoro::Task<void> payBack(Doing ref, QString orgId, QStringList ids, QString paidHow) {
    // The array keeps the order of the list.
    const QJsonObject body{{"ids", QJsonArray::fromStringList(ids)}, {"paid_how", paidHow}};
    auto post = ref.api().post(QStringLiteral("/orgs/") + pathSegment(orgId) + QStringLiteral("/expenses/pay/"), body);
    co_await std::move(post);
    ref.changed({keys::expenses()});
}

} // namespace expenses
