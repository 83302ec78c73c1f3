#pragma once
// Passwords, tokens and e-mailed codes. Passwords are kept only as Argon2id digests
// (passwords.h), tokens and codes only as SHA-256 digests. Wrong passwords and codes
// are counted by account and by address; too many hold both off for a while.
#include "standin.h"

#include <QSqlRecord>
#include <QString>
#include <optional>

namespace accounts {

constexpr qint64 kRefreshTtlSeconds = 30LL * 24 * 3600;
constexpr qint64 kCodeTtlSeconds = 10 * 60;
constexpr int kCodeTries = 5;
constexpr int kMinPasswordLength = 8;
// A verified sign-up code stays good for registering this long.
constexpr qint64 kVerifiedCodeTtlSeconds = 30 * 60;
// Failed tries of one account, or from one address, before both wait out the window.
constexpr int kTriesPerWindow = 10;
constexpr qint64 kTriesWindowSeconds = 15 * 60;

// Throws 429 with Retry-After while the account of the address or the caller's address
// has used up its tries.
void holdOffTries(RequestContext &ctx, const QString &email);
// Counts a wrong password or code against the account and the caller's address.
void failedTry(RequestContext &ctx, const QString &email);

// Checks a user's password with the same work whether or not the user exists; a
// right password kept in an older digest is digested anew.
bool checkPassword(RequestContext &ctx, const std::optional<QSqlRecord> &user, const QString &password);

TokenPair issueTokens(StandinServer &server, const QString &userId);
// Exchanges a refresh token for a new pair; the old refresh token (and its access
// token) stop working. nullopt when the token is unknown or expired.
std::optional<TokenPair> rotate(StandinServer &server, const QString &refreshToken);
void revokePair(StandinServer &server, const QString &refreshToken);
void revokeAll(StandinServer &server, const QString &userId);

// Mails a fresh 6-digit code for the purpose ("register", "reset"), replacing any earlier one.
void sendCode(StandinServer &server, const QString &email, const QString &purpose);
// Checks a code; throws a field refusal under fieldKey when it is wrong, expired or
// used up (each such refusal a failed try), 429 while tries are held off. With
// consume the code is gone afterwards; otherwise it is marked verified.
void checkCode(RequestContext &ctx, const QString &email, const QString &purpose, const QString &code, bool consume,
               const QString &fieldKey = "code");
// Whether a recently verified code is held for the address and purpose.
bool isVerified(StandinServer &server, const QString &email, const QString &purpose);
void forgetCode(StandinServer &server, const QString &email, const QString &purpose);

} // namespace accounts
