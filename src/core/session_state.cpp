/*
 * Answers questions about a session and decides how a load ends, from the arguments and held
 * values alone, without network or preferences. A successful load picks its company with
 * chooseOrgIndex and compares it with the one held through changesWhatIsReadable; a failed one
 * goes through classifyLoadFailure.
 */
#include "session_state.h"

#include <QRegularExpression>
#include <QStringList>

QString sessionStatusName(SessionStatus status) {
    switch (status) {
    case SessionStatus::starting: return QStringLiteral("starting");
    case SessionStatus::offline: return QStringLiteral("offline");
    case SessionStatus::signedOut: return QStringLiteral("signedOut");
    case SessionStatus::noCompany: return QStringLiteral("noCompany");
    case SessionStatus::ready: return QStringLiteral("ready");
    }
    return {};
}

bool SessionState::isOwner() const { return org && org->myRole && *org->myRole == Organisation::ownerRole; }

QString SessionState::orgId() const { return org ? org->id : QString(); }

QString SessionState::myId() const { return me ? me->id : QString(); }

namespace session_rules {

LoadOutcome classifyLoadFailure(std::optional<int> status, bool refreshHeld) {
    // Checked before the status: with no refresh token left, even a 503 or a missing answer ends
    // signed out.
    if (!refreshHeld) return LoadOutcome::signedOut;
    // These say "not now" (a rate limit, a time-out, a captive portal's redirect
    // that was not followed), not "not you".
    const bool notNow = status && (*status == 408 || *status == 429 || (*status >= 300 && *status <= 399));
    // 401 or 404 clears the tokens; 0, 302, 429, 503 and no status keep them and end offline.
    if (status && *status >= 1 && *status <= 499 && !notNow) return LoadOutcome::clearAndSignOut;
    return LoadOutcome::offline;
}

qsizetype chooseOrgIndex(const QList<Organisation> &orgs, const std::optional<QString> &storedId) {
    // Not usable as an index; the session's load handles an empty list before it asks.
    if (orgs.isEmpty()) return -1;
    if (storedId) {
        for (qsizetype i = 0; i < orgs.size(); ++i)
            if (orgs[i].id == *storedId) return i;
    }
    return 0;
}

bool changesWhatIsReadable(const std::optional<Organisation> &before, const Organisation &after) {
    if (!before) return false;
    // Only the presence of the join code counts, so a code replaced by another one does not make
    // the readers run again.
    return before->id != after.id || before->myRole != after.myRole ||
           before->joinCode.has_value() != after.joinCode.has_value();
}

QJsonObject registrationBody(const QString &email, const QString &password, const QString &fullName,
                             const std::optional<QString> &joinCode, const std::optional<QString> &orgName) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = fullName.trimmed().split(blanks, Qt::SkipEmptyParts);

    QJsonObject body;
    body.insert(QStringLiteral("email"), email.trimmed());
    // Sent exactly as typed, unlike the other texts, since blanks can belong to a password.
    body.insert(QStringLiteral("password"), password);
    // A blank name has no words, and value(0) then gives an empty string, so the key is still
    // sent.
    body.insert(QStringLiteral("first_name"), words.value(0));
    // "Ana  Maria Silva" gives "Ana" and "Maria Silva"; a single word sends no last name.
    if (words.size() >= 2) body.insert(QStringLiteral("last_name"), words.mid(1).join(QLatin1Char(' ')));
    if (joinCode && !joinCode->trimmed().isEmpty()) body.insert(QStringLiteral("join_code"), joinCode->trimmed());
    if (orgName && !orgName->trimmed().isEmpty()) body.insert(QStringLiteral("org_name"), orgName->trimmed());
    return body;
}

} // namespace session_rules
