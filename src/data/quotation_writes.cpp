/*
 * Sends the changes of quotations, one request per call, and waits for each to end. Only create()
 * reads the answer, to give its caller the stored quotation; the others drop it. Changes to an
 * existing quotation announce changeKeys(), while creating and removing one announce just the
 * lists.
 */
#include "data/quotation_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

namespace quotation_writes {

QStringList changeKeys(const QString &id) { return {keys::quotations(), keys::quotation(id)}; }

QCoro::Task<QuotationDetail> create(Doing doing, QString orgId, QJsonObject body, Api::Headers key) {
    auto sent = writes::post(doing, serverPath("/orgs/", orgId, "/quotations/"), body, {keys::quotations()}, key);
    const QJsonValue answer = co_await std::move(sent);
    // Reached only when the request succeeded. An answer that is not a JSON object becomes an
    // empty one here, so fromJson() then gets no fields.
    co_return QuotationDetail::fromJson(answer.toObject());
}

QCoro::Task<void> change(Doing doing, QString id, QJsonObject body) {
    auto sent = writes::patch(doing, serverPath("/quotations/", id, "/"), body, changeKeys(id));
    co_await std::move(sent);
}

QCoro::Task<void> move(Doing doing, QString id, QString word, QJsonObject body) {
    // The word becomes the last part of the path, unchecked, and the body is sent as given, even
    // when empty.
    auto sent = writes::post(doing, serverPath("/quotations/", id, "/", word, "/"), body, changeKeys(id));
    co_await std::move(sent);
}

QCoro::Task<void> addFile(Doing doing, QString id, UploadFile file, Api::Headers key) {
    auto sent = writes::upload(doing, serverPath("/quotations/", id, "/files/"), file, QStringLiteral("file"), {},
                               changeKeys(id), key);
    co_await std::move(sent);
}

QCoro::Task<void> remove(Doing doing, QString id) {
    // The removed quotation's own key is left out, so its readers are not told to fetch something
    // that is gone.
    auto sent = writes::del(doing, serverPath("/quotations/", id, "/"), {keys::quotations()});
    co_await std::move(sent);
}

} // namespace quotation_writes
