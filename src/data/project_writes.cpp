/*
 * Sends the changes of a project, its lines and its client money, and of the company's standard
 * steps, one request per call. A change inside an existing project announces changes(); the two
 * ways of starting a project and the standard steps name their own keys. A QCoro task starts
 * running when it is called, so the request is set going before the co_await, which waits for the
 * end and passes on what was thrown. The functions keep nothing between calls.
 */
#include "data/project_writes.h"

#include "core/change_keys.h"
#include "data/server_path.h"
#include "data/write.h"

namespace project_writes {

// For project "7" this gives the key of the project lists and that of project "7". It reads the
// reference at once and returns a new list, so the reference need not outlive the call.
QStringList changes(const QString &projectId) { return {keys::projects(), keys::project(projectId)}; }

QCoro::Task<void> edit(Doing doing, QString projectId, QJsonObject fields) {
    // Moving the fields is fine beside changes(projectId) in the same call: they are separate
    // objects, so the order in which the arguments are evaluated does not matter.
    auto sent = writes::patch(doing, serverPath("/projects/", projectId, "/"), std::move(fields), changes(projectId));
    co_await std::move(sent);
}

QCoro::Task<void> reopen(Doing doing, QString projectId, QString reason) {
    // The reason is sent even when empty, as an empty string.
    auto sent = writes::post(doing, serverPath("/projects/", projectId, "/reopen/"),
                             QJsonObject{{QStringLiteral("reason"), reason}}, changes(projectId));
    co_await std::move(sent);
}

QCoro::Task<void> addLine(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey) {
    auto sent = writes::post(doing, serverPath("/projects/", projectId, "/materials/"), body, changes(projectId),
                             std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<void> changeLine(Doing doing, QString projectId, QString lineId, QJsonObject fields) {
    // The line is found by its own id, without the project in the path. A wrong projectId would
    // still change the line but announce another project, leaving the right one's readers with old
    // data.
    auto sent = writes::patch(doing, serverPath("/materials/", lineId, "/"), std::move(fields), changes(projectId));
    co_await std::move(sent);
}

QCoro::Task<void> removeLine(Doing doing, QString projectId, QString lineId) {
    // As in changeLine(), projectId feeds just the keys; it must be the line's own project.
    auto sent = writes::del(doing, serverPath("/materials/", lineId, "/"), changes(projectId));
    co_await std::move(sent);
}

QCoro::Task<void> changeOrder(Doing doing, QString projectId, QJsonObject fields) {
    auto sent =
        writes::patch(doing, serverPath("/projects/", projectId, "/finance/"), std::move(fields), changes(projectId));
    co_await std::move(sent);
}

QCoro::Task<void> addOrderFile(Doing doing, QString projectId, UploadFile file) {
    // Takes no create key, unlike the uploads and posts that pass one, so a repeated call carries
    // nothing from here that marks it as the same.
    auto sent = writes::upload(doing, serverPath("/projects/", projectId, "/finance/po-file/"), std::move(file),
                               QStringLiteral("file"), {}, changes(projectId));
    co_await std::move(sent);
}

QCoro::Task<void> addPayment(Doing doing, QString projectId, QJsonObject body, Api::Headers createKey) {
    auto sent = writes::post(doing, serverPath("/projects/", projectId, "/finance/payments/"), body, changes(projectId),
                             std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<void> changePayment(Doing doing, QString projectId, QString paymentId, QJsonObject fields) {
    // Here the project is in the path as well as in the keys, so both come from the same id.
    auto sent = writes::patch(doing, serverPath("/projects/", projectId, "/finance/payments/", paymentId, "/"),
                              std::move(fields), changes(projectId));
    co_await std::move(sent);
}

QCoro::Task<QJsonValue> start(Doing doing, QString orgId, QJsonObject body, Api::Headers createKey) {
    // No key for the single project: its id is first known from the answer, after the keys have
    // been handed over.
    auto sent = writes::post(doing, serverPath("/orgs/", orgId, "/projects/"), body,
                             {keys::projects(), keys::quotations()}, std::move(createKey));
    // The answer is handed back unparsed, as the server gave it; on an error the co_await throws
    // and nothing is returned.
    QJsonValue answer = co_await std::move(sent);
    co_return answer;
}

QCoro::Task<QJsonValue> startFromQuotation(Doing doing, QString quotationId, QJsonObject body, Api::Headers createKey) {
    // The quotation's id is known beforehand, so its own key can be announced too: for quotation
    // "5" the keys are the project lists, the quotation lists and quotation "5".
    auto sent =
        writes::post(doing, serverPath("/quotations/", quotationId, "/start-project/"), body,
                     {keys::projects(), keys::quotations(), keys::quotation(quotationId)}, std::move(createKey));
    QJsonValue answer = co_await std::move(sent);
    co_return answer;
}

QCoro::Task<void> addStepTemplate(Doing doing, QString orgId, QJsonObject body, Api::Headers createKey) {
    // The standard steps belong to the company, so no project key is announced by this function or
    // the two after it.
    auto sent =
        writes::post(doing, serverPath("/orgs/", orgId, "/step-template/"), body, {keys::org()}, std::move(createKey));
    co_await std::move(sent);
}

QCoro::Task<void> changeStepTemplate(Doing doing, QString orgId, QString templateId, QJsonObject fields) {
    auto sent = writes::patch(doing, serverPath("/orgs/", orgId, "/step-template/", templateId, "/"), std::move(fields),
                              {keys::org()});
    co_await std::move(sent);
}

QCoro::Task<void> removeStepTemplate(Doing doing, QString orgId, QString templateId) {
    auto sent = writes::del(doing, serverPath("/orgs/", orgId, "/step-template/", templateId, "/"), {keys::org()});
    co_await std::move(sent);
}

} // namespace project_writes
