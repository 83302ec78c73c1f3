#pragma once
#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

// Raised by a store that could not write or delete; never carries a token.
class TokenStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the two tokens stay between runs.
class TokenStore {
public:
    struct Pair {
        QString access;
        QString refresh;
    };

    virtual ~TokenStore() = default;
    // Both tokens, or none when either is missing or the store cannot be read.
    virtual QCoro::Task<std::optional<TokenStore::Pair>> read() = 0;
    // Writes "access", then "refresh"; raises TokenStoreError on failure.
    virtual QCoro::Task<void> write(QString access, QString refresh) = 0;
    // Deletes "access", then "refresh"; raises TokenStoreError on failure.
    virtual QCoro::Task<void> clear() = 0;
};

// The operating system's secure credential store (Secret Service, Windows
// Credential Manager, Keychain) under the service "Zandrel". Never falls back
// to a plain-text file.
class SecureTokenStore final : public TokenStore {
public:
    explicit SecureTokenStore(QString service = QStringLiteral("Zandrel"));
    QCoro::Task<std::optional<TokenStore::Pair>> read() override;
    QCoro::Task<void> write(QString access, QString refresh) override;
    QCoro::Task<void> clear() override;

    // One entry at a time; exposed for the store's own tests.
    QCoro::Task<std::optional<QString>> readEntry(QString key);
    QCoro::Task<void> writeEntry(QString key, QString value);
    QCoro::Task<void> deleteEntry(QString key);

private:
    QString service_;
};

// In memory only: tests, and runs that must not touch the real store.
class MemoryTokenStore final : public TokenStore {
public:
    QCoro::Task<std::optional<TokenStore::Pair>> read() override;
    QCoro::Task<void> write(QString access, QString refresh) override;
    QCoro::Task<void> clear() override;

    std::optional<QString> access;
    std::optional<QString> refresh;
    // Makes the next writes or deletes fail, to exercise the callers' handling.
    bool failWrites = false;
    int writes = 0;
    int clears = 0;
};
