#pragma once
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>

// Raised by a store that could not write or delete; never carries a token.
class TokenStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the two tokens stay between runs. Each server origin (scheme, host,
// port) has its own pair, so tokens never go to a server that did not issue them.
class TokenStore {
public:
    struct Pair {
        QString access;
        QString refresh;
    };

    // "scheme://host:port" of a server address, host in lower case and the
    // scheme's default port written out; empty for an address without a host.
    static QString originOf(const QString &serverAddress);

    virtual ~TokenStore() = default;
    // Both tokens of the origin, or none when either is missing or the store cannot be read.
    virtual QCoro::Task<std::optional<TokenStore::Pair>> read(QString origin) = 0;
    // Writes "access", then "refresh"; raises TokenStoreError on failure.
    virtual QCoro::Task<void> write(QString origin, QString access, QString refresh) = 0;
    // Deletes "access", then "refresh"; raises TokenStoreError on failure.
    virtual QCoro::Task<void> clear(QString origin) = 0;
};

// The operating system's secure credential store (Secret Service, Windows
// Credential Manager, Keychain) under the service "Zandrel", as the entries
// "<origin> access" and "<origin> refresh". Never falls back to a plain-text file.
class SecureTokenStore final : public TokenStore {
public:
    explicit SecureTokenStore(QString service = QStringLiteral("Zandrel"));
    QCoro::Task<std::optional<TokenStore::Pair>> read(QString origin) override;
    QCoro::Task<void> write(QString origin, QString access, QString refresh) override;
    QCoro::Task<void> clear(QString origin) override;

    static QString entryKey(const QString &origin, const QString &token) { return origin + QLatin1Char(' ') + token; }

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
    QCoro::Task<std::optional<TokenStore::Pair>> read(QString origin) override;
    QCoro::Task<void> write(QString origin, QString access, QString refresh) override;
    QCoro::Task<void> clear(QString origin) override;

    // The pair of the home origin: the one set here, else the first origin that
    // uses the store. Every other origin keeps its pair in others.
    std::optional<QString> access;
    std::optional<QString> refresh;
    QString home;
    QHash<QString, TokenStore::Pair> others;
    // Makes the next writes or deletes fail, to exercise the callers' handling.
    bool failWrites = false;
    int writes = 0;
    int clears = 0;
};
