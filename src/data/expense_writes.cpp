/*
 * Turns a change to an expense claim into one HTTP request through the writes helpers and passes
 * changeKeys() along as what to announce. The functions share no state: their arguments are taken
 * by value, so they stay in the coroutine's frame while the request is out. The server's answer is
 * dropped, and an error comes out of the co_await to the caller.
 */
#include "data/expense_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

#include <QJsonArray>

namespace expense_writes {

QStringList changeKeys() { return {keys::expenses()}; }

QCoro::Task<void> create(Doing doing, QString orgId, QJsonObject fields, std::optional<UploadFile> receipt,
                         Api::Headers key) {
    const QString path = serverPath("/orgs/", orgId, "/expenses/");
    if (receipt) {
        // The upload takes its form fields as a variant map, hence the conversion; the other
        // branch sends the same fields as JSON. The key headers go along in both.
        auto up =
            writes::upload(doing, path, *receipt, QStringLiteral("receipt"), fields.toVariantMap(), changeKeys(), key);
        co_await std::move(up);
    } else {
        auto post = writes::post(doing, path, fields, changeKeys(), key);
        co_await std::move(post);
    }
}

QCoro::Task<void> addReceipt(Doing doing, QString id, UploadFile file) {
    auto up = writes::upload(doing, serverPath("/expenses/", id, "/receipts/"), file, QStringLiteral("file"), {},
                             changeKeys());
    co_await std::move(up);
}

QCoro::Task<void> correct(Doing doing, QString id, QVariantMap values) {
    // An invalid QVariant among the values becomes a JSON null, so that field is sent as null and
    // not left out.
    auto patch =
        writes::patch(doing, serverPath("/expenses/", id, "/"), QJsonObject::fromVariantMap(values), changeKeys());
    co_await std::move(patch);
}

QCoro::Task<void> reject(Doing doing, QString id, QString reason) {
    auto post =
        writes::post(doing, serverPath("/expenses/", id, "/reject/"), QJsonObject{{"reason", reason}}, changeKeys());
    co_await std::move(post);
}

QCoro::Task<void> remove(Doing doing, QString id) {
    auto del = writes::del(doing, serverPath("/expenses/", id, "/"), changeKeys());
    co_await std::move(del);
}

QCoro::Task<void> pay(Doing doing, QString orgId, QStringList ids, QString paidHow) {
    // One request covers the whole list: ids "4" and "9" give "ids": ["4", "9"]. An empty list is
    // still sent, as [].
    const QJsonObject body{{"ids", QJsonArray::fromStringList(ids)}, {"paid_how", paidHow}};
    auto post = writes::post(doing, serverPath("/orgs/", orgId, "/expenses/pay/"), body, changeKeys());
    co_await std::move(post);
}

} // namespace expense_writes
