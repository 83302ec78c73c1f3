/*
 * Stores, checks and withdraws sign-in tokens and mailed codes through the server's database, and
 * counts failed tries in one shared throttle. Secrets are created here, handed out in plain form
 * once, and kept as digests, so a later lookup digests what the caller sends and searches for
 * that. The two tokens of a sign-in share a pair id, which lets one refresh token withdraw both. A
 * code moves from sendCode to checkCode, which either deletes it or stamps it as verified for
 * isVerified to find. Expiry times are milliseconds since the epoch, read from the server's own
 * clock.
 */
#include "accounts.h"

#include "live_hub.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QRandomGenerator>

namespace accounts {

namespace {

QByteArray tokenDigest(const QString &token) { return sha256Hex(token.toUtf8()); }

// The digest covers address and purpose too, so a "register" code does not match as a "reset"
// code. The address is normalised here, which lets sendCode pass it raw and checkCode already
// lowered. The code is taken as it is, so callers trim it.
QByteArray codeDigest(const QString &email, const QString &purpose, const QString &code) {
    return sha256Hex((email.trimmed().toLower() + '\n' + purpose + '\n' + code).toUtf8());
}

// Compares without an early exit, so the time taken says nothing about the digest.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    // Leaving early on length gives nothing away, as SHA-256 hex digests have one fixed length.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

// The two prefixes keep accounts and network addresses apart in the one throttle they share.
QString accountKey(const QString &email) { return "account:" + email.trimmed().toLower(); }
QString addressKey(const RequestContext &ctx) { return "address:" + ctx.request.remote.toString(); }

} // namespace

void holdOffTries(RequestContext &ctx, const QString &email) {
    Throttle &tries = ctx.server.tries();
    // The longer wait counts: with 0 for the account and 40 for the address, the caller is refused
    // with 40.
    const qint64 wait = std::max(tries.waitFor(accountKey(email)), tries.waitFor(addressKey(ctx)));
    if (wait > 0) throw Refusal::tooManyTries(wait);
}

void failedTry(RequestContext &ctx, const QString &email) {
    ctx.server.tries().failed(accountKey(email));
    ctx.server.tries().failed(addressKey(ctx));
}

// The row must carry id and password_digest. A stale verdict means the password was right, so it
// is digested anew and still returns true.
bool checkPassword(RequestContext &ctx, const std::optional<QSqlRecord> &user, const QString &password) {
    Passwords &passwords = ctx.server.passwords();
    if (!user) {
        passwords.checkNobody(password);
        return false;
    }
    const Passwords::Verdict verdict = passwords.check(password, user->value("password_digest").toString());
    if (verdict == Passwords::Verdict::stale)
        ctx.db.run("UPDATE users SET password_digest = ? WHERE id = ?",
                   {passwords.digest(password), user->value("id")});
    return verdict != Passwords::Verdict::wrong;
}

TokenPair issueTokens(StandinServer &server, const QString &userId) {
    TokenPair pair{QString::fromLatin1(randomToken(32)), QString::fromLatin1(randomToken(32))};
    const QString pairId = newId();
    // One reading of the clock serves both expiry times and the purge below.
    const qint64 now = server.now().toMSecsSinceEpoch();
    Database &db = server.db();
    db.transaction([&] {
        db.run("INSERT INTO tokens (digest, kind, user_id, pair, expires_at) VALUES (?, 'access', ?, ?, ?)",
               {tokenDigest(pair.access), userId, pairId, now + qint64(server.accessTtl()) * 1000});
        db.run("INSERT INTO tokens (digest, kind, user_id, pair, expires_at) VALUES (?, 'refresh', ?, ?, ?)",
               {tokenDigest(pair.refresh), userId, pairId, now + kRefreshTtlSeconds * 1000});
        // Expired tokens are of no use to anyone.
        db.run("DELETE FROM tokens WHERE expires_at < ?", {now});
    });
    return pair;
}

// Deleting by pair id removes the access token along with the refresh token. A second exchange of
// the same refresh token therefore finds no row and gives nullopt.
std::optional<TokenPair> rotate(StandinServer &server, const QString &refreshToken) {
    Database &db = server.db();
    const auto row = db.one("SELECT user_id, pair, expires_at FROM tokens WHERE digest = ? AND kind = 'refresh'",
                            {tokenDigest(refreshToken)});
    // A token is refused from the very millisecond it expires.
    if (!row || row->value("expires_at").toLongLong() <= server.now().toMSecsSinceEpoch()) return std::nullopt;
    std::optional<TokenPair> result;
    db.transaction([&] {
        db.run("DELETE FROM tokens WHERE pair = ?", {row->value("pair")});
        result = issueTokens(server, row->value("user_id").toString());
    });
    return result;
}

void revokePair(StandinServer &server, const QString &refreshToken) {
    Database &db = server.db();
    const auto row =
        db.one("SELECT pair FROM tokens WHERE digest = ? AND kind = 'refresh'", {tokenDigest(refreshToken)});
    // An unknown token, or an access token given in place of a refresh token, is passed over
    // silently.
    if (!row) return;
    db.run("DELETE FROM tokens WHERE pair = ?", {row->value("pair")});
    // A live socket signed in with the pair goes with it.
    server.live().closePair(row->value("pair").toString(), LiveHub::kCloseTokenRefused);
}

void revokeAll(StandinServer &server, const QString &userId) {
    server.db().run("DELETE FROM tokens WHERE user_id = ?", {userId});
    server.live().closeUser(userId, LiveHub::kCloseTokenRefused);
}

void sendCode(StandinServer &server, const QString &email, const QString &purpose) {
    // Draws 0 to 999999 and pads with zeros, so 42 is mailed as 000042.
    const QString code = QString("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar('0'));
    const qint64 expires = server.now().toMSecsSinceEpoch() + kCodeTtlSeconds * 1000;
    // Replacing the row also sets tries back to 0 and clears verified_at, so asking for a new code
    // withdraws an earlier verification. The address is lowered as in the lookups, which would
    // miss it otherwise.
    server.db().run("INSERT OR REPLACE INTO codes (email, purpose, digest, expires_at, tries, verified_at)"
                    " VALUES (?, ?, ?, ?, 0, NULL)",
                    {email.trimmed().toLower(), purpose, codeDigest(email, purpose, code), expires});
    const QString subject = purpose == "reset" ? "Your code to set a new password" : "Your code to create an account";
    // The ten minutes in the text are written out by hand and must follow kCodeTtlSeconds.
    server.sendMail(
        email.trimmed(), subject,
        QString("Your code is %1.\n\nIt works for 10 minutes. If you did not ask for it, ignore this mail.\n")
            .arg(code));
}

void checkCode(RequestContext &ctx, const QString &email, const QString &purpose, const QString &code, bool consume,
               const QString &fieldKey) {
    if (code.trimmed().isEmpty()) throw Refusal::field(fieldKey, "This field is required.");
    // Stands outside the try block, so a caller who is being held off does not add another failed
    // try by asking.
    holdOffTries(ctx, email);
    StandinServer &server = ctx.server;
    Database &db = server.db();
    const QString address = email.trimmed().toLower();
    const auto row =
        db.one("SELECT digest, expires_at, tries FROM codes WHERE email = ? AND purpose = ?", {address, purpose});
    try {
        if (!row) throw Refusal::field(fieldKey, "This code is not right. Ask for a new one.", "code_invalid");
        if (row->value("expires_at").toLongLong() <= server.now().toMSecsSinceEpoch())
            throw Refusal::field(fieldKey, "This code has expired. Ask for a new one.", "code_expired");
        // Tested before the digest: after five wrong codes tries is 5, and the sixth attempt is
        // refused even with the right code.
        if (row->value("tries").toInt() >= kCodeTries)
            throw Refusal::field(fieldKey, "Too many wrong tries. Ask for a new code.", "code_locked");
        if (!sameBytes(codeDigest(address, purpose, code.trimmed()), row->value("digest").toByteArray())) {
            db.run("UPDATE codes SET tries = tries + 1 WHERE email = ? AND purpose = ?", {address, purpose});
            throw Refusal::field(fieldKey, "This code is not right.", "code_invalid");
        }
    } catch (const Refusal &) {
        // Counted against the account too, where a new code does not wipe it out.
        failedTry(ctx, email);
        throw;
    }
    if (consume)
        db.run("DELETE FROM codes WHERE email = ? AND purpose = ?", {address, purpose});
    else
        db.run("UPDATE codes SET verified_at = ? WHERE email = ? AND purpose = ?",
               {server.now().toMSecsSinceEpoch(), address, purpose});
}

bool isVerified(StandinServer &server, const QString &email, const QString &purpose) {
    const auto row = server.db().one("SELECT verified_at FROM codes WHERE email = ? AND purpose = ?",
                                     {email.trimmed().toLower(), purpose});
    if (!row || row->value("verified_at").isNull()) return false;
    // Counted from the verification, not from the code's own expiry: a code verified at 12:00
    // holds until just before 12:30, though the code itself lasts ten minutes.
    return row->value("verified_at").toLongLong() + kVerifiedCodeTtlSeconds * 1000 > server.now().toMSecsSinceEpoch();
}

void forgetCode(StandinServer &server, const QString &email, const QString &purpose) {
    server.db().run("DELETE FROM codes WHERE email = ? AND purpose = ?", {email.trimmed().toLower(), purpose});
}

} // namespace accounts
