/*
 * Runs the desktop credential store for real, first with plain QtKeychain jobs and then through
 * SecureTokenStore, whose entries are read back by a plain job to fix their names. Both tests skip
 * themselves unless the environment marks the private keyring. runJob turns a job into a
 * coroutine, and await brings each step to its end before the next one looks at the keyring.
 */
#include "core/token_store.h"
#include "test_support.h"

#include <QCoroSignal>
#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

using testing_support::await;

namespace {

// Only inside the private keyring of scripts/with-keyring: never the
// developer's own credential store.
bool inPrivateKeyring() { return qEnvironmentVariable("ZANDREL_IN_KEYRING") == "1"; }

QCoro::Task<QKeychain::Error> runJob(QKeychain::Job *job) {
    // The callers keep their jobs on the stack and read error and text after the finish, so the
    // job must not delete itself.
    job->setAutoDelete(false);
    job->start();
    auto finished = qCoro(job, &QKeychain::Job::finished);
    co_await std::move(finished);
    co_return job->error();
}

} // namespace

TEST(Keyring, PlainWriteAndRead) {
    if (!inPrivateKeyring()) GTEST_SKIP() << "run through scripts/with-keyring";
    QKeychain::WritePasswordJob write("ZandrelKeyringCheck");
    write.setKey("probe");
    write.setTextData("value-1");
    ASSERT_EQ(await(runJob(&write)), QKeychain::NoError) << write.errorString().toStdString();
    QKeychain::ReadPasswordJob read("ZandrelKeyringCheck");
    read.setKey("probe");
    ASSERT_EQ(await(runJob(&read)), QKeychain::NoError) << read.errorString().toStdString();
    EXPECT_EQ(read.textData(), "value-1");
}

TEST(Keyring, SecureTokenStoreKeepsEachOriginsPairUnderZandrel) {
    if (!inPrivateKeyring()) GTEST_SKIP() << "run through scripts/with-keyring";
    const QString a = TokenStore::originOf("https://a.example.com");
    const QString b = TokenStore::originOf("https://b.example.com");
    SecureTokenStore store;
    // Entries left in the same keyring by an interrupted run would make the empty read below fail.
    await(store.clear(a));
    await(store.clear(b));
    EXPECT_FALSE(await(store.read(a)));

    await(store.write(a, "access-1", "refresh-1"));
    const auto pair = await(store.read(a));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->access, "access-1");
    EXPECT_EQ(pair->refresh, "refresh-1");
    EXPECT_FALSE(await(store.read(b)));

    // The entries are "<origin> access" and "<origin> refresh" of the service "Zandrel".
    QKeychain::ReadPasswordJob read("Zandrel");
    read.setKey("https://a.example.com:443 refresh");
    ASSERT_EQ(await(runJob(&read)), QKeychain::NoError);
    EXPECT_EQ(read.textData(), "refresh-1");

    // One entry alone reads as no tokens.
    await(store.deleteEntry(SecureTokenStore::entryKey(a, "refresh")));
    EXPECT_FALSE(await(store.read(a)));

    await(store.clear(a));
    EXPECT_FALSE(await(store.read(a)));
    // read(a) is already empty with the refresh entry gone, so it cannot tell whether clear
    // removed the other half. The access entry is read by itself to show that.
    EXPECT_FALSE(await(store.readEntry(SecureTokenStore::entryKey(a, "access"))));
}
