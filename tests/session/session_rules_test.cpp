// The parts of loading a session that need no server: how a failure ends, which
// company is chosen, what registration sends, who owns the company.
#include "core/observable.h"
#include "core/session_state.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using session_rules::LoadOutcome;

namespace {

// Checks the decisions behind loading a session as plain function calls, and the observable value
// that watchers listen to, with no server involved. The table tests run each row through one
// function of session_rules and put the row into the failure text with SCOPED_TRACE. The helper
// here builds the companies that the choice, ownership and refresh tests compare. It derives the
// name from the id and leaves the role empty unless one is given, so that a missing role can be
// told apart from a real one.
Organisation org(const QString &id, std::optional<QString> role = std::nullopt) {
    Organisation o;
    o.id = id;
    o.name = QStringLiteral("Company ") + id;
    o.myRole = std::move(role);
    return o;
}

} // namespace

// The outcome depends on the status and on whether a refresh token is still held. Without the
// token every row ends signedOut. With it, the 2xx rows and the 4xx rows other than 408 and 429
// clear the tokens, while 0, 3xx, 5xx and an unreadable answer are offline. So 429 is offline with
// the token and signedOut without it.
TEST(SessionRules, LoadFailureOutcome) {
    struct Case {
        std::optional<int> status; // none: the answer could not be read
        bool refreshHeld;
        LoadOutcome expected;
    };
    const Case cases[] = {
        {0, true, LoadOutcome::offline},
        {1, true, LoadOutcome::clearAndSignOut},
        {200, true, LoadOutcome::clearAndSignOut},
        {299, true, LoadOutcome::clearAndSignOut},
        {400, true, LoadOutcome::clearAndSignOut},
        {401, true, LoadOutcome::clearAndSignOut},
        {403, true, LoadOutcome::clearAndSignOut},
        {404, true, LoadOutcome::clearAndSignOut},
        {407, true, LoadOutcome::clearAndSignOut},
        {409, true, LoadOutcome::clearAndSignOut},
        {428, true, LoadOutcome::clearAndSignOut},
        {430, true, LoadOutcome::clearAndSignOut},
        {499, true, LoadOutcome::clearAndSignOut},
        // "Not now", not "not you": too many requests, a request time-out and a
        // redirect that was not followed (a captive portal) keep the tokens.
        {429, true, LoadOutcome::offline},
        {408, true, LoadOutcome::offline},
        {300, true, LoadOutcome::offline},
        {302, true, LoadOutcome::offline},
        {307, true, LoadOutcome::offline},
        {399, true, LoadOutcome::offline},
        {429, false, LoadOutcome::signedOut},
        {500, true, LoadOutcome::offline},
        {503, true, LoadOutcome::offline},
        {std::nullopt, true, LoadOutcome::offline},
        // A refused renewal has cleared the tokens already: signed out whatever the status.
        {401, false, LoadOutcome::signedOut},
        {0, false, LoadOutcome::signedOut},
        {503, false, LoadOutcome::signedOut},
        {std::nullopt, false, LoadOutcome::signedOut},
    };
    for (const Case &c : cases) {
        // A missing status is printed as -1, which keeps it apart from the rows whose status is 0.
        SCOPED_TRACE(testing::Message() << "status " << (c.status ? *c.status : -1) << " refresh " << c.refreshHeld);
        EXPECT_EQ(session_rules::classifyLoadFailure(c.status, c.refreshHeld), c.expected);
    }
}

TEST(SessionRules, ChosenCompanyIsTheStoredOneWhileStillAMemberElseTheFirst) {
    const QList<Organisation> orgs{org("a"), org("b"), org("c")};
    EXPECT_EQ(session_rules::chooseOrgIndex(orgs, QStringLiteral("b")), 1);
    EXPECT_EQ(session_rules::chooseOrgIndex(orgs, QStringLiteral("gone")), 0);
    // An empty stored id and no stored id behave like an unknown one: nothing matches, so index 0
    // is chosen.
    EXPECT_EQ(session_rules::chooseOrgIndex(orgs, QString()), 0);
    EXPECT_EQ(session_rules::chooseOrgIndex(orgs, std::nullopt), 0);
    // With no companies there is no first one to fall back on, so a caller must handle -1 before
    // it uses the index.
    EXPECT_EQ(session_rules::chooseOrgIndex({}, QStringLiteral("a")), -1);
}

TEST(SessionRules, RegistrationBody) {
    struct Case {
        const char *name;
        std::optional<QString> code;
        std::optional<QString> company;
        const char *expected; // compact JSON, keys sorted
    };
    // The name is split at its first run of white space: "  Asha   Rani  Verma " gives "Asha" and
    // "Rani Verma", and a tab separates as well as a blank. A value with nothing left after
    // trimming drops its key, as the code of three blanks does in the third row.
    const Case cases[] = {
        {"  Asha   Rani  Verma ", std::nullopt, std::nullopt,
         R"({"email":"asha@example.com","first_name":"Asha","last_name":"Rani Verma","password":" pw "})"},
        {"Asha", QStringLiteral(" K7Q2 "), std::nullopt,
         R"({"email":"asha@example.com","first_name":"Asha","join_code":"K7Q2","password":" pw "})"},
        {"Asha Rani", QStringLiteral("   "), QStringLiteral("  Verma Works "),
         R"({"email":"asha@example.com","first_name":"Asha","last_name":"Rani","org_name":"Verma Works","password":" pw "})"},
        {"Asha\tRani", QString(), QString(),
         R"({"email":"asha@example.com","first_name":"Asha","last_name":"Rani","password":" pw "})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The email loses its outer blanks but the password keeps them, because a blank can be
        // part of a password.
        const QJsonObject body = session_rules::registrationBody(
            QStringLiteral(" asha@example.com "), QStringLiteral(" pw "), QString::fromUtf8(c.name), c.code, c.company);
        // Comparing the whole text also catches a key that should have been left out.
        EXPECT_EQ(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), std::string(c.expected));
    }
}

TEST(SessionRules, OwnerIsTheChosenCompanysRole) {
    SessionState s;
    EXPECT_FALSE(s.isOwner());
    EXPECT_EQ(s.orgId(), QString());
    s.org = org("a");
    EXPECT_FALSE(s.isOwner());
    s.org = org("a", QStringLiteral("member"));
    EXPECT_FALSE(s.isOwner());
    s.org = org("a", QStringLiteral("owner"));
    EXPECT_TRUE(s.isOwner());
    EXPECT_EQ(s.orgId(), QStringLiteral("a"));
}

TEST(SessionRules, ALoadThatChangesWhatTheServerLetsTheUserReadRefreshesEverything) {
    // Owners carry a join code here because the rule looks at the code as well as the role.
    const auto owner = [](const QString &id) {
        Organisation o = org(id, QStringLiteral("owner"));
        o.joinCode = QStringLiteral("K7Q2M9");
        return o;
    };
    struct Case {
        const char *name;
        std::optional<Organisation> before;
        Organisation after;
        bool changes;
    };
    Organisation renamed = owner("a");
    renamed.name = QStringLiteral("Another name");
    renamed.joinCode = QStringLiteral("P4X8N1");
    Organisation codeGone = owner("a");
    codeGone.joinCode.reset();
    // What counts is the company id, the role and whether a join code is present. Changing the
    // code from K7Q2M9 to P4X8N1 changes nothing, but losing it does. A first load has nothing
    // before it and so never counts as a change.
    const std::vector<Case> cases = {
        {"first load", std::nullopt, owner("a"), false},
        {"same company, same role", owner("a"), owner("a"), false},
        {"only the name or the code text", owner("a"), renamed, false},
        {"handed over: owner to member", owner("a"), org("a", QStringLiteral("member")), true},
        {"handed the company: member to owner", org("a", QStringLiteral("member")), owner("a"), true},
        {"a role where there was none", org("a"), org("a", QStringLiteral("member")), true},
        {"the owner-only code becomes unreadable", owner("a"), codeGone, true},
        {"another company", owner("a"), owner("b"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session_rules::changesWhatIsReadable(c.before, c.after), c.changes);
    }
}

// A watcher hears the current value, then only values that differ, and
// nothing once its guard is gone.
TEST(ObservableTest, CurrentValueThenDistinctChangesWhileTheGuardLives) {
    Observable<QString> v(QStringLiteral("a"));
    QStringList heard, later;
    // Held by pointer so that the test can end this watcher's life while the observable goes on.
    auto guard = std::make_unique<QObject>();
    v.observe(guard.get(), [&](const QString &s) { heard << s; });
    QObject other;
    // Unlike observe, onChange does not deliver the current value, so this list starts at "b".
    v.onChange(&other, [&](const QString &s) { later << s; });
    v.set(QStringLiteral("a"));
    v.set(QStringLiteral("b"));
    v.set(QStringLiteral("b"));
    guard.reset();
    v.set(QStringLiteral("c"));
    // The "c" is set after the guard has gone, so only the second watcher hears it.
    EXPECT_EQ(heard, QStringList({"a", "b"}));
    EXPECT_EQ(later, QStringList({"b", "c"}));
    EXPECT_EQ(v.value(), "c");
}
