/*
 * Keeps an access and a refresh token for each server origin, either in the system's credential
 * store through QtKeychain or in memory. The secure store handles the two entries one after the
 * other; each step builds a job, waits for it in run() and then judges its error. Failed reads
 * come back as an empty result, while failed writes and deletes throw TokenStoreError. The memory
 * store counts its writes and clears and can be told to fail them.
 */
#include "token_store.h"
#include <QCoroSignal>
#include <QUrl>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// Jobs are kept (not auto-deleted) until the coroutine has read them: the
// finished signal is delivered queued, after an auto-deleting job would be gone.
template <typename JobT> std::unique_ptr<JobT, void (*)(JobT *)> makeJob(const QString &service, const QString &key) {
    // deleteLater() rather than delete, because the coroutine can be resumed from the job's own
    // finished signal, and the sender must outlive that emission.
    auto job = std::unique_ptr<JobT, void (*)(JobT *)>(new JobT(service), [](JobT *j) { j->deleteLater(); });
    job->setAutoDelete(false);
    // With the fallback off, a job fails when no credential store is usable instead of keeping the
    // secret in plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Only borrows the job: the caller's frame owns it through the wait and checks its error
// afterwards, as nothing is thrown here for a failed job.
template <typename JobT> QCoro::Task<void> run(JobT *job) {
    job->start();
    auto finished = qCoro(job, &QKeychain::Job::finished);
    co_await std::move(finished);
}

} // namespace

SecureTokenStore::SecureTokenStore(QString service) : service_(std::move(service)) {}

// The key is taken by value so that the coroutine frame holds its own copy across the wait; a
// reference to the caller's temporary could dangle.
QCoro::Task<std::optional<QString>> SecureTokenStore::readEntry(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    auto finished = run(job.get());
    co_await std::move(finished);
    if (job->error() != QKeychain::NoError) {
        // A missing entry is an ordinary result and stays silent. Other errors are logged, but the
        // caller gets the same empty result for both.
        if (job->error() != QKeychain::EntryNotFound)
            qWarning("credential store: cannot read \"%s\": %s", qPrintable(key), qPrintable(job->errorString()));
        co_return std::nullopt;
    }
    co_return job->textData();
}

QCoro::Task<void> SecureTokenStore::writeEntry(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    auto finished = run(job.get());
    co_await std::move(finished);
    if (job->error() != QKeychain::NoError)
        throw TokenStoreError("cannot write \"" + key.toStdString() + "\": " + job->errorString().toStdString());
}

QCoro::Task<void> SecureTokenStore::deleteEntry(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    auto finished = run(job.get());
    co_await std::move(finished);
    // An entry that is already gone counts as deleted, so clear() can be repeated, and a missing
    // access entry does not keep it from deleting the refresh one.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw TokenStoreError("cannot delete \"" + key.toStdString() + "\": " + job->errorString().toStdString());
}

QString TokenStore::originOf(const QString &serverAddress) {
    const QUrl url(serverAddress);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    // An https address without a port and one that spells out 443 give the same origin, and http
    // does likewise with 80; another scheme without a port ends in -1. Path and query are dropped,
    // so addresses differing only there share one pair.
    const int port = url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

QCoro::Task<std::optional<TokenStore::Pair>> SecureTokenStore::read(QString origin) {
    auto readAccess = readEntry(entryKey(origin, QStringLiteral("access")));
    const auto access = co_await std::move(readAccess);
    auto readRefresh = readEntry(entryKey(origin, QStringLiteral("refresh")));
    const auto refresh = co_await std::move(readRefresh);
    // Half a pair counts as none, as when the first write for an origin stored the access entry
    // and then failed on the refresh one.
    if (!access || !refresh) co_return std::nullopt;
    co_return TokenStore::Pair{*access, *refresh};
}

QCoro::Task<void> SecureTokenStore::write(QString origin, QString access, QString refresh) {
    auto writeAccess = writeEntry(entryKey(origin, QStringLiteral("access")), access);
    co_await std::move(writeAccess);
    auto writeRefresh = writeEntry(entryKey(origin, QStringLiteral("refresh")), refresh);
    co_await std::move(writeRefresh);
}

QCoro::Task<void> SecureTokenStore::clear(QString origin) {
    auto deleteAccess = deleteEntry(entryKey(origin, QStringLiteral("access")));
    co_await std::move(deleteAccess);
    auto deleteRefresh = deleteEntry(entryKey(origin, QStringLiteral("refresh")));
    co_await std::move(deleteRefresh);
}

QCoro::Task<std::optional<TokenStore::Pair>> MemoryTokenStore::read(QString origin) {
    // While home is empty, the first origin used in read(), write() or clear() claims it, and with
    // it the access and refresh members; further origins live in the others table.
    if (home.isEmpty()) home = origin;
    if (origin != home) {
        const auto it = others.constFind(origin);
        if (it == others.constEnd()) co_return std::nullopt;
        co_return *it;
    }
    if (!access || !refresh) co_return std::nullopt;
    co_return TokenStore::Pair{*access, *refresh};
}

QCoro::Task<void> MemoryTokenStore::write(QString origin, QString a, QString r) {
    // Counted before the failure check, so failed attempts are included.
    ++writes;
    if (failWrites) throw TokenStoreError("memory store set to fail");
    if (home.isEmpty()) home = origin;
    if (origin != home) {
        others.insert(origin, TokenStore::Pair{std::move(a), std::move(r)});
        co_return;
    }
    access = std::move(a);
    refresh = std::move(r);
    co_return;
}

QCoro::Task<void> MemoryTokenStore::clear(QString origin) {
    ++clears;
    // The switch also makes clear() fail, before anything is removed.
    if (failWrites) throw TokenStoreError("memory store set to fail");
    if (home.isEmpty()) home = origin;
    if (origin != home) {
        others.remove(origin);
        co_return;
    }
    access.reset();
    refresh.reset();
    co_return;
}
