#pragma once
// Shared pieces of the reader definitions.
#include "answers.h"
#include "read_aside.h"
#include "reader.h"

#include "core/api.h"

namespace readers_detail {

inline QString org(const QString &id) { return QStringLiteral("/orgs/") + pathSegment(id); }
inline QVariantMap pageQuery(QVariantMap query = {}) {
    query.insert(QStringLiteral("page_size"), answers::kPageSize);
    return query;
}

// The coroutine side of every fetch; it takes everything by value, so it may
// outlive the reader that started it.
template <typename R> QCoro::Task<R> getAs(Api &api, QString path, QVariantMap query, R (*read)(const QByteArray &)) {
    auto call = api.getRaw(std::move(path), std::move(query));
    QByteArray answer = co_await std::move(call);
    auto reading = answers::readAnswer(std::move(answer), read);
    co_return co_await std::move(reading);
}

template <typename T>
ReaderHandle<T> make(Container &c, const QString &name, const QString &key, ReaderDeps deps,
                     typename Reader<T>::Fetch fetch, typename Reader<T>::Learn learn = {}) {
    return ReaderRegistry::of(c).obtain<T>(name + QChar(0x1f) + key, [&] {
        return new Reader<T>(c, std::move(deps), std::move(fetch), std::move(learn));
    });
}

} // namespace readers_detail
