#pragma once
// Passwords, tokens and e-mailed codes. Passwords are kept only as salted PBKDF2
// digests, tokens and codes only as SHA-256 digests.
#include "standin.h"

#include <QString>

namespace accounts {

constexpr qint64 kRefreshTtlSeconds = 30LL * 24 * 3600;
constexpr qint64 kCodeTtlSeconds = 10 * 60;
constexpr int kCodeTries = 5;
constexpr int kMinPasswordLength = 8;
// A verified sign-up code stays good for registering this long.
constexpr qint64 kVerifiedCodeTtlSeconds = 30 * 60;

QString digestPassword(const QString &password, int iterations);
bool checkPassword(const QString &password, const QString &digest);

TokenPair issueTokens(StandinServer &server, const QString &userId);
// Exchanges a refresh token for a new pair; the old refresh token (and its access
// token) stop working. nullopt when the token is unknown or expired.
std::optional<TokenPair> rotate(StandinServer &server, const QString &refreshToken);
void revokePair(StandinServer &server, const QString &refreshToken);
void revokeAll(StandinServer &server, const QString &userId);

// Mails a fresh 6-digit code for the purpose ("register", "reset"), replacing any earlier one.
void sendCode(StandinServer &server, const QString &email, const QString &purpose);
// Checks a code; throws a field refusal under fieldKey when it is wrong, expired or
// used up. With consume the code is gone afterwards; otherwise it is marked verified.
void checkCode(StandinServer &server, const QString &email, const QString &purpose, const QString &code,
               bool consume, const QString &fieldKey = "code");
// Whether a recently verified code is held for the address and purpose.
bool isVerified(StandinServer &server, const QString &email, const QString &purpose);
void forgetCode(StandinServer &server, const QString &email, const QString &purpose);

} // namespace accounts
