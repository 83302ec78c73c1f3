#pragma once
// Password digests: Argon2id through libsodium. Digests of the older PBKDF2 kind are
// still checked, and a check says when a digest should be made anew.
#include <QString>
#include <cstddef>

struct PasswordCost {
    unsigned long long ops = 0; // Argon2 passes
    std::size_t memBytes = 0;

    // libsodium's limits for a sign-in that a person waits for.
    static PasswordCost interactive();
    // The least the library allows: for tests, where the digest guards nothing.
    static PasswordCost lowest();
    bool operator==(const PasswordCost &) const = default;
};

class Passwords {
public:
    explicit Passwords(PasswordCost cost);

    enum class Verdict { wrong, right, stale }; // stale: right, but digest it anew

    QString digest(const QString &password) const;
    Verdict check(const QString &password, const QString &digest) const;
    // The work of a check against a digest that fits no password, so that an unknown
    // account takes as long to refuse as a wrong password.
    void checkNobody(const QString &password) const;
    // How many Argon2id checks ran: tests compare the work of two refusals by it.
    int argonChecks() const { return m_argonChecks; }

    // While one lives, digests of its password are the one made when it was made:
    // the demo's many accounts share one password, and seeding digests it once.
    class Shared {
    public:
        Shared(Passwords &passwords, const QString &password);
        ~Shared();
        Shared(const Shared &) = delete;
        Shared &operator=(const Shared &) = delete;

    private:
        Passwords &m_passwords;
    };

private:
    PasswordCost m_cost;
    QString m_nobody; // a digest of random bytes at the current cost
    QString m_sharedPassword;
    QString m_sharedDigest;
    mutable int m_argonChecks = 0;
};
