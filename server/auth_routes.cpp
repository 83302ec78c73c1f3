// Sign-in, sign-up, sign-out, token renewal, e-mailed codes and passwords.
#include "accounts.h"
#include "org_actions.h"
#include "records.h"
#include "router.h"
#include "standin.h"
#include "write_path.h"

namespace {

QJsonObject tokensJson(const TokenPair &pair) { return {{"access", pair.access}, {"refresh", pair.refresh}}; }

// Trims but keeps the letter case; the accounts functions lower the address themselves for codes
// and try counts.
QString normalEmail(const QString &email) { return email.trimmed(); }

bool looksLikeEmail(const QString &email) {
    const qsizetype at = email.indexOf('@');
    return at > 0 && at == email.lastIndexOf('@') && email.indexOf('.', at) > at + 1 && !email.endsWith('.') &&
           !email.contains(' ');
}

// Returns the text even when it is wrong, so callers must call errors.throwIfAny() before they use
// it.
QString checkPurpose(const QJsonObject &body, FieldErrors &errors) {
    const QString purpose = textField(body, "purpose", errors, true);
    if (!purpose.isEmpty() && purpose != "register" && purpose != "reset")
        errors.add("purpose", "Must be register or reset.");
    return purpose;
}

HttpReply login(RequestContext &ctx) {
    FieldErrors errors;
    const QString email = normalEmail(textField(ctx.body, "email", errors, true));
    const QString password = textField(ctx.body, "password", errors, true);
    errors.throwIfAny();
    // Comes before the lookup and the password check, so a held-off caller is turned away without
    // the digest work, even with the right password.
    accounts::holdOffTries(ctx, email);
    const auto user = ctx.db.one("SELECT * FROM users WHERE email = ?", {email});
    // The same answer, after the same work, for an unknown address and a wrong password.
    if (!accounts::checkPassword(ctx, user, password)) {
        accounts::failedTry(ctx, email);
        throw Refusal::unauthorized("The email or password is not right.", "invalid_credentials");
    }
    // checkPassword returns false without a row, so user holds a value from here on.
    const TokenPair pair = accounts::issueTokens(ctx.server, user->value("id").toString());
    return jsonReply(QJsonObject{{"tokens", tokensJson(pair)}, {"user", records::me(*user)}});
}

// Gathers the field errors first and throws them together, so nothing is written unless the whole
// form holds. The account needs an address verified earlier through otpVerify.
HttpReply registerAccount(RequestContext &ctx) {
    FieldErrors errors;
    const QString email = normalEmail(textField(ctx.body, "email", errors, true));
    const QString password = textField(ctx.body, "password", errors, true);
    const QString first = textField(ctx.body, "first_name", errors, true).trimmed();
    const QString last = textField(ctx.body, "last_name", errors).trimmed();
    const QString joinCode = textField(ctx.body, "join_code", errors).trimmed();
    const QString orgName = textField(ctx.body, "org_name", errors).trimmed();
    // A chain, so the address gets one message at most: its form first, then whether it is taken,
    // then whether it is verified.
    if (!email.isEmpty() && !looksLikeEmail(email))
        errors.add("email", "Enter a valid email address.");
    else if (!email.isEmpty() && ctx.db.scalar("SELECT COUNT(*) FROM users WHERE email = ?", {email}).toInt() > 0)
        errors.add("email", "An account with this email exists. Sign in instead.");
    else if (!email.isEmpty() && !accounts::isVerified(ctx.server, email, "register"))
        errors.add("email", "Confirm this email with the code we sent first.");
    if (!password.isEmpty() && password.size() < accounts::kMinPasswordLength)
        errors.add("password", "Use at least 8 characters.");
    // Looked up ahead of the transaction, so an unknown join code comes back as a field error
    // beside the others.
    std::optional<QSqlRecord> org;
    if (!joinCode.isEmpty()) {
        org = orgs::byJoinCode(ctx.db, joinCode);
        if (!org) errors.add("join_code", "No company has this code.");
    }
    errors.throwIfAny();

    QString userId;
    std::optional<orgs::JoinResult> joined;
    ctx.db.transaction([&] {
        userId = ctx.server.createUser(email, password, first, last);
        // A join code wins over a company name when both are sent; with neither, the user starts
        // without a company.
        if (org)
            joined = orgs::requestToJoin(ctx, *org, userId);
        else if (!orgName.isEmpty())
            ctx.server.createOrg(orgName, userId);
        // Uses up the verification together with creating the account, so it cannot serve a second
        // registration.
        accounts::forgetCode(ctx.server, email, "register");
    });
    // Announced only after the transaction has returned, when the join request is already written.
    if (joined) orgs::announceJoinRequest(ctx, *joined);
    const TokenPair pair = accounts::issueTokens(ctx.server, userId);
    return jsonReply(QJsonObject{{"tokens", tokensJson(pair)}, {"user", records::me(ctx.db, userId)}}, 201);
}

// The refresh token in the body names the pair to end. An unknown one gets the same empty answer,
// so signing out twice does no harm.
HttpReply logout(RequestContext &ctx) {
    FieldErrors errors;
    const QString refresh = textField(ctx.body, "refresh", errors, true);
    errors.throwIfAny();
    accounts::revokePair(ctx.server, refresh);
    return jsonReply(QJsonObject{});
}

// A successful call replaces both tokens, so the client must keep the new refresh token as well as
// the access token.
HttpReply refresh(RequestContext &ctx) {
    FieldErrors errors;
    const QString token = textField(ctx.body, "refresh", errors, true);
    errors.throwIfAny();
    const auto pair = accounts::rotate(ctx.server, token);
    if (!pair) throw Refusal::unauthorized("Please sign in again.", "token_not_valid");
    return jsonReply(tokensJson(*pair));
}

HttpReply otpSend(RequestContext &ctx) {
    FieldErrors errors;
    const QString email = normalEmail(textField(ctx.body, "email", errors, true));
    const QString purpose = checkPurpose(ctx.body, errors);
    if (!email.isEmpty() && !looksLikeEmail(email)) errors.add("email", "Enter a valid email address.");
    errors.throwIfAny();
    const bool exists = ctx.db.scalar("SELECT COUNT(*) FROM users WHERE email = ?", {email}).toInt() > 0;
    // Sign-up says openly that an address is taken, while a reset for an unknown address sends
    // nothing and still answers sent.
    if (purpose == "register") {
        if (exists) throw Refusal::field("email", "An account with this email exists. Sign in instead.");
        accounts::sendCode(ctx.server, email, purpose);
    } else if (exists) {
        // A reset answers alike whether or not the address has an account.
        accounts::sendCode(ctx.server, email, purpose);
    }
    return jsonReply(QJsonObject{{"sent", true}});
}

HttpReply otpVerify(RequestContext &ctx) {
    FieldErrors errors;
    const QString email = normalEmail(textField(ctx.body, "email", errors, true));
    const QString purpose = checkPurpose(ctx.body, errors);
    const QString code = textField(ctx.body, "code", errors, true);
    errors.throwIfAny();
    // Not consumed: the row stays, for registerAccount to find as verified or for passwordReset to
    // check again with the same code. Wrong tries here and there add up on that one row.
    accounts::checkCode(ctx, email, purpose, code, false);
    return jsonReply(QJsonObject{{"verified", true}});
}

HttpReply passwordReset(RequestContext &ctx) {
    FieldErrors errors;
    const QString email = normalEmail(textField(ctx.body, "email", errors, true));
    const QString code = textField(ctx.body, "code", errors, true);
    const QString password = textField(ctx.body, "new_password", errors, true);
    // The length is checked before the code, because checkCode consumes the code; otherwise a
    // password that is too short would cost the user the code.
    if (!password.isEmpty() && password.size() < accounts::kMinPasswordLength)
        errors.add("new_password", "Use at least 8 characters.");
    errors.throwIfAny();
    accounts::checkCode(ctx, email, "reset", code, true);
    const auto user = ctx.db.one("SELECT id FROM users WHERE email = ?", {email});
    // An address without an account gets the wording of a missing code, so the answer does not
    // tell the two apart.
    if (!user) throw Refusal::field("code", "This code is not right. Ask for a new one.", "code_invalid");
    const QString userId = user->value("id").toString();
    ctx.db.transaction([&] {
        ctx.db.run("UPDATE users SET password_digest = ? WHERE id = ?",
                   {ctx.server.passwords().digest(password), userId});
        // A new password signs out every device.
        accounts::revokeAll(ctx.server, userId);
    });
    // No tokens are returned, so the user signs in afterwards with the new password.
    return jsonReply(QJsonObject{{"done", true}});
}

HttpReply passwordChange(RequestContext &ctx) {
    const AuthUser &me = ctx.me();
    FieldErrors errors;
    const QString oldPassword = textField(ctx.body, "old_password", errors, true);
    const QString newPassword = textField(ctx.body, "new_password", errors, true);
    if (!newPassword.isEmpty() && newPassword.size() < accounts::kMinPasswordLength)
        errors.add("new_password", "Use at least 8 characters.");
    errors.throwIfAny();
    // Uses the same counts as login, so wrong old passwords given here also hold off signing in to
    // this account.
    accounts::holdOffTries(ctx, me.email);
    if (!accounts::checkPassword(ctx, ctx.db.one("SELECT * FROM users WHERE id = ?", {me.id}), oldPassword)) {
        accounts::failedTry(ctx, me.email);
        throw Refusal::field("old_password", "This is not your password now.");
    }
    // Declared outside so that the pair made inside the transaction can be returned after it.
    TokenPair pair;
    ctx.db.transaction([&] {
        ctx.db.run("UPDATE users SET password_digest = ? WHERE id = ?",
                   {ctx.server.passwords().digest(newPassword), me.id});
        // Every other device is signed out; this one gets fresh tokens.
        accounts::revokeAll(ctx.server, me.id);
        // Must follow revokeAll, which deletes every token of the user and would take the new pair
        // too.
        pair = accounts::issueTokens(ctx.server, me.id);
    });
    return jsonReply(QJsonObject{{"tokens", tokensJson(pair)}});
}

} // namespace

// Only the password change asks for a signed-in user, as its handler reads ctx.me(). The others
// work from what the body carries: a password, a mailed code or a refresh token.
void addAuthRoutes(StandinRouter &router) {
    router.add("POST", "/auth/login/", login);
    router.add("POST", "/auth/register/", registerAccount);
    router.add("POST", "/auth/logout/", logout);
    router.add("POST", "/auth/refresh/", refresh);
    router.add("POST", "/auth/otp/send/", otpSend);
    router.add("POST", "/auth/otp/verify/", otpVerify);
    router.add("POST", "/auth/password/reset/", passwordReset);
    router.add("POST", "/auth/password/change/", writes::path(passwordChange), StandinRouter::Access::User);
}
