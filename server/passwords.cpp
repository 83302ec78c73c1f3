/*
 * Turns passwords into Argon2id digests and checks passwords against stored ones, choosing the
 * method by the digest's prefix. A digest of the older kind is recomputed with PBKDF2 and comes
 * out stale at best; others go to libsodium, which reads salt and cost from the digest string
 * itself. Construction starts libsodium before the first digest is made, the one in m_nobody that
 * unknown accounts are checked against. Shared lends digest() a ready result through two members
 * of Passwords, so the Passwords object must outlive it.
 */
#include "passwords.h"

#include "http_util.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>
#include <sodium.h>
#include <stdexcept>

namespace {

constexpr const char *kLegacyKind = "pbkdf2_sha256";

// The digests of the first stand-in: pbkdf2_sha256$<rounds>$<salt>$<base64 key>.
bool legacyMatches(const QByteArray &password, const QString &digest) {
    const QStringList parts = digest.split('$');
    if (parts.size() != 4 || parts.at(0) != kLegacyKind) return false;
    bool ok = false;
    const int rounds = parts.at(1).toInt(&ok);
    if (!ok || rounds <= 0) return false;
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, parts.at(2).toLatin1(), rounds, 32)
            .toBase64();
    const QByteArray stored = parts.at(3).toLatin1();
    // sodium_memcmp reads the same number of bytes from both sides, so the sizes must agree first;
    // its time does not depend on where the keys differ.
    return key.size() == stored.size() && sodium_memcmp(key.constData(), stored.constData(), size_t(key.size())) == 0;
}

} // namespace

PasswordCost PasswordCost::interactive() {
    return {crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::lowest() {
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

Passwords::Passwords(PasswordCost cost) : m_cost(cost) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    // Needs both m_cost, set in the initialiser list, and a started libsodium.
    m_nobody = digest(QString::fromLatin1(randomToken(24)));
}

QString Passwords::digest(const QString &password) const {
    // Without the emptiness test, an empty password would equal the empty m_sharedPassword and get
    // an empty digest.
    if (!m_sharedDigest.isEmpty() && password == m_sharedPassword) return m_sharedDigest;
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()), m_cost.ops,
                                   m_cost.memBytes) != 0)
        throw std::runtime_error("out of memory for a password digest");
    return QString::fromLatin1(out);
}

Passwords::Verdict Passwords::check(const QString &password, const QString &digest) const {
    const QByteArray plain = password.toUtf8();
    if (digest.startsWith(QLatin1String(kLegacyKind) + '$'))
        return legacyMatches(plain, digest) ? Verdict::stale : Verdict::wrong;
    const QByteArray stored = digest.toLatin1();
    ++m_argonChecks;
    if (crypto_pwhash_argon2id_str_verify(stored.constData(), plain.constData(),
                                          static_cast<unsigned long long>(plain.size())) != 0)
        return Verdict::wrong;
    // Nonzero means the digest was made with other limits than m_cost, so a change of cost turns
    // old digests stale at their next check.
    return crypto_pwhash_argon2id_str_needs_rehash(stored.constData(), m_cost.ops, m_cost.memBytes) == 0
               ? Verdict::right
               : Verdict::stale;
}

void Passwords::checkNobody(const QString &password) const { (void)check(password, m_nobody); }

Passwords::Shared::Shared(Passwords &passwords, const QString &password) : m_passwords(passwords) {
    // An empty m_sharedDigest switches the shortcut in digest() off, so the next line computes
    // afresh; if that throws, the shortcut stays off.
    m_passwords.m_sharedDigest.clear();
    m_passwords.m_sharedDigest = m_passwords.digest(password);
    m_passwords.m_sharedPassword = password;
}

Passwords::Shared::~Shared() {
    m_passwords.m_sharedDigest.clear();
    m_passwords.m_sharedPassword.clear();
}
