/*
 * Sends the changes of purchase requests and works out which readers each one concerns. The
 * changeKeys() overloads build the list, from a loaded request or from an id with its projects.
 * The seven moves along a request's way all go through move(), which builds the path from a word
 * and announces the request's keys. Those keys come from the PurchaseDetail the caller holds, not
 * from the answer, which is dropped.
 */
#include "data/purchase_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

namespace purchase_writes {

// Request "12" in project "5" gives the lists, purchase "12" and project "5"; with withRequest
// false, purchase "12" is left out. A request with no project, or with an empty project id, adds
// no project key.
QStringList changeKeys(const PurchaseDetail &request, bool withRequest) {
    QStringList touched{keys::purchases()};
    if (withRequest) touched << keys::purchase(request.id);
    if (request.project && !request.project->id.isEmpty()) touched << keys::project(request.project->id);
    return touched;
}

// For a change that may move the request between projects: going from "5" to "6", the caller
// passes both, so the old project's readers hear of it as well as the new one's. The ids are taken
// as given, and a repeated one repeats its key.
QStringList changeKeys(const QString &id, const QStringList &projectIds) {
    QStringList touched{keys::purchases(), keys::purchase(id)};
    for (const QString &project : projectIds) touched << keys::project(project);
    return touched;
}

namespace {

// Inside this namespace a bare move() means this function, so the standard one must keep its std::
// prefix. The word is a plain pointer that is not copied into the frame, so callers pass string
// literals, which live as long as the program.
QCoro::Task<void> move(Doing doing, PurchaseDetail request, const char *word, QJsonObject body) {
    auto sent = writes::post(doing, serverPath("/purchases/", request.id, "/", QLatin1String(word), "/"), body,
                             changeKeys(request));
    co_await std::move(sent);
}

} // namespace

QCoro::Task<void> create(Doing doing, QString orgId, QJsonObject body, std::optional<QString> projectId,
                         Api::Headers key) {
    QStringList touched{keys::purchases()};
    // Without a project just the lists are announced. The new request's own key is not among them,
    // as its id is not known yet.
    if (projectId) touched << keys::project(*projectId);
    auto sent = writes::post(doing, serverPath("/orgs/", orgId, "/purchases/"), body, touched, key);
    co_await std::move(sent);
}

QCoro::Task<void> change(Doing doing, QString id, QJsonObject body, QStringList projectIds) {
    auto sent = writes::patch(doing, serverPath("/purchases/", id, "/"), body, changeKeys(id, projectIds));
    co_await std::move(sent);
}

// This and the moves below are plain functions, not coroutines: they return the task of move(),
// which has its own copies of the arguments, so theirs may go when they return.
QCoro::Task<void> approve(Doing doing, PurchaseDetail request) { return move(doing, request, "approve", {}); }
QCoro::Task<void> resend(Doing doing, PurchaseDetail request) { return move(doing, request, "resend", {}); }
QCoro::Task<void> order(Doing doing, PurchaseDetail request, QJsonObject body) {
    return move(doing, request, "order", body);
}
QCoro::Task<void> receive(Doing doing, PurchaseDetail request, QJsonObject body) {
    return move(doing, request, "receive", body);
}
QCoro::Task<void> reject(Doing doing, PurchaseDetail request, QString reason) {
    return move(doing, request, "reject", QJsonObject{{"reason", reason}});
}
QCoro::Task<void> sendBack(Doing doing, PurchaseDetail request, QString reason) {
    // The word in the path is "return", a reserved word in C++, so it differs from the function's
    // name.
    return move(doing, request, "return", QJsonObject{{"reason", reason}});
}
QCoro::Task<void> cancel(Doing doing, PurchaseDetail request, QString reason) {
    return move(doing, request, "cancel", QJsonObject{{"reason", reason}});
}

QCoro::Task<void> remove(Doing doing, PurchaseDetail request) {
    auto sent = writes::del(doing, serverPath("/purchases/", request.id, "/"), changeKeys(request, false));
    co_await std::move(sent);
}

QCoro::Task<void> addBill(Doing doing, PurchaseDetail request, UploadFile file) {
    // The flag is a form field beside the file, sent as the text "true" and not as a JSON boolean.
    auto sent = writes::upload(doing, serverPath("/purchases/", request.id, "/attachments/"), file,
                               QStringLiteral("file"), QVariantMap{{"is_bill", QStringLiteral("true")}},
                               {keys::purchases(), keys::purchase(request.id)});
    co_await std::move(sent);
}

} // namespace purchase_writes
