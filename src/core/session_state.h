#pragma once
// The session as the rest of the client sees it: an immutable value that the
// session controller replaces as a whole, plus the small rules of loading it
// that do not need a server (kept apart so they can be tested as tables).
#include "api/models/people.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Where the session stands; the router shows one gate screen per status.
enum class SessionStatus { starting, offline, signedOut, noCompany, ready };

QString sessionStatusName(SessionStatus status);

struct SessionState {
    SessionStatus status = SessionStatus::starting;
    std::optional<Me> me; // the signed-in user
    QList<Organisation> orgs; // the user's companies
    std::optional<Organisation> org; // the chosen company, one of orgs
    QList<JoinRequest> joinRequests; // only in noCompany
    bool unreadable = false; // offline because the server answered what cannot be read

    // The user owns the chosen company.
    bool isOwner() const;
    // The chosen company's id; empty when none.
    QString orgId() const;
    // The user's id; empty when nobody is loaded.
    QString myId() const;

    static SessionState starting() { return {}; }
    static SessionState signedOut() {
        SessionState s;
        s.status = SessionStatus::signedOut;
        return s;
    }
};

namespace session_rules {

// What a failed load leaves behind.
enum class LoadOutcome {
    signedOut, // the tokens are gone already (a refused renewal)
    clearAndSignOut, // the server refused us: clear the tokens, then sign out
    offline, // no answer, a server fault, "not now" (408, 429, 3xx) or an answer we cannot read
};

// `status` is the ApiError's status, or none when the answer could not be
// read; `refreshHeld` tells whether the REST client still holds a refresh token.
LoadOutcome classifyLoadFailure(std::optional<int> status, bool refreshHeld);

// The index in `orgs` of the company to work in: the stored one while the user
// still belongs to it, else the first. -1 for an empty list.
qsizetype chooseOrgIndex(const QList<Organisation> &orgs, const std::optional<QString> &storedId);

// Whether a load that moves the chosen company from `before` to `after` changes
// what the server lets the user read there: another company, another role in
// it, or its owner-only parts (the join code) appearing or going. Every reader
// then has to read again, since the same request now answers differently.
// Nothing before (the first load) changes nothing: the readers run anyway.
bool changesWhatIsReadable(const std::optional<Organisation> &before, const Organisation &after);

// The body of "/auth/register/". Texts are trimmed; the name is split at runs
// of white space; empty optional parts are left out.
QJsonObject registrationBody(const QString &email, const QString &password, const QString &fullName,
                             const std::optional<QString> &joinCode, const std::optional<QString> &orgName);

} // namespace session_rules
