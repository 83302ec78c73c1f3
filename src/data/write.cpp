/*
 * Sends a request through the Api of the given Doing, waits for the answer, then announces the
 * changed keys and returns the answer. The order matters: an exception leaves at the co_await, so
 * the announcement after it is skipped.
 */
#include "data/write.h"

namespace writes {

QCoro::Task<QJsonValue> post(Doing doing, QString path, QJsonValue body, QStringList changes, Api::Headers headers) {
    // Path, body and headers are moved, as nothing here reads them again; changes is kept, since
    // it is needed after the wait.
    auto sent = doing.api().post(std::move(path), std::move(body), std::move(headers));
    QJsonValue answer = co_await std::move(sent);
    doing.changed(changes);
    co_return answer;
}

QCoro::Task<QJsonValue> patch(Doing doing, QString path, QJsonObject body, QStringList changes) {
    auto sent = doing.api().patch(std::move(path), std::move(body));
    QJsonValue answer = co_await std::move(sent);
    doing.changed(changes);
    co_return answer;
}

QCoro::Task<QJsonValue> del(Doing doing, QString path, QStringList changes) {
    auto sent = doing.api().del(std::move(path));
    QJsonValue answer = co_await std::move(sent);
    doing.changed(changes);
    co_return answer;
}

QCoro::Task<QJsonValue> upload(Doing doing, QString path, UploadFile file, QString field, QVariantMap fields,
                               QStringList changes, Api::Headers headers) {
    auto sent =
        doing.api().upload(std::move(path), std::move(file), std::move(field), std::move(fields), std::move(headers));
    QJsonValue answer = co_await std::move(sent);
    doing.changed(changes);
    co_return answer;
}

} // namespace writes
