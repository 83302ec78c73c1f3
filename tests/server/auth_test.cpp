#include "accounts.h"
#include "server_fixture.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPasswordDigestor>
#include <QTcpSocket>

namespace {
const QString kPassword = "correct-horse-9";
}

class AuthTest : public ServerTest {
protected:
    // Read straight from the users table, so a test can see which kind of digest is held without
    // signing in, as a sign-in may itself replace the digest.
    QString digestOf(const QString &email) {
        return server().db().scalar("SELECT password_digest FROM users WHERE email = ?", {email}).toString();
    }

    // A sign-in sent from another loopback address (the client's socket bound to it), so
    // that tries from elsewhere can be told from this test's own.
    Reply loginFrom(const QString &from, const QString &email, const QString &password) {
        QTcpSocket socket;
        // The local address has to be bound before connecting, because it is what the server sees
        // as the sender. Each failure in this helper returns a default Reply and leaves it to the
        // caller's status check to notice.
        if (!socket.bind(QHostAddress(from))) return {};
        socket.connectToHost(QHostAddress::LocalHost, server().port());
        if (!testing_support::waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                                        std::chrono::seconds(10)))
            return {};
        const QByteArray body =
            QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson(QJsonDocument::Compact);
        // Content-Length counts bytes, and body is already encoded, so its size() is the right
        // number even when the text holds characters beyond ASCII.
        socket.write("POST /api/v1/auth/login/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                     "Connection: close\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray raw;
        // waitUntil calls this repeatedly: each call adds what has arrived since and then judges
        // the whole. With the headers ending at byte 120 and a Content-Length of 50, the reply is
        // complete at 120 + 4 + 50 = 174 bytes. A reply without that header never counts as
        // complete and runs into the time limit.
        auto complete = [&] {
            raw += socket.readAll();
            const qsizetype end = raw.indexOf("\r\n\r\n");
            if (end < 0) return false;
            // The pattern begins with a line break, so it matches a header's name from its first
            // letter and not the tail of a longer one.
            const QRegularExpressionMatch length =
                QRegularExpression("\r\ncontent-length: *(\\d+)", QRegularExpression::CaseInsensitiveOption)
                    .match(QString::fromLatin1(raw.left(end + 2)));
            return length.hasMatch() && raw.size() >= end + 4 + length.captured(1).toLongLong();
        };
        if (!testing_support::waitUntil(complete, std::chrono::seconds(20))) return {};
        const qsizetype end = raw.indexOf("\r\n\r\n");
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes
        // off the header values. The status is the second word of the first line: "HTTP/1.1 401
        // Unauthorized" gives 401.
        const QList<QByteArray> lines = raw.left(end).split('\n');
        Reply out;
        out.status = lines.first().split(' ').value(1).toInt();
        for (const QByteArray &line : lines.mid(1)) {
            // Cut at the first colon, so a value that has colons of its own stays whole. A line
            // without a name before the colon is skipped.
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) out.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        out.body = raw.mid(end + 4);
        return out;
    }
};

// Header names are the same in any case, so they are compared that way. The first match wins, and
// a missing header gives an empty array, which toInt() then reports as not a number.
QByteArray headerOf(const Reply &r, const QByteArray &name) {
    for (const auto &[key, value] : r.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Held off: 429, the wait in Retry-After (within the window) and a sentence to show.
void expectHeldOff(const Reply &r) {
    EXPECT_EQ(r.status, 429) << r.body.toStdString();
    bool ok = false;
    const int wait = headerOf(r, "Retry-After").toInt(&ok);
    EXPECT_TRUE(ok && wait > 0 && wait <= accounts::kTriesWindowSeconds) << headerOf(r, "Retry-After").data();
    EXPECT_FALSE(r.error().value("message").toString().isEmpty());
}

TEST_F(AuthTest, AccessTokenExpiresAndRefreshRotates) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    // The spaces around the address must be trimmed before the lookup; /me/ below gives it back
    // without them.
    const auto [access, refresh] = login("  ana@x.test ", kPassword);
    ASSERT_FALSE(access.isEmpty());
    ASSERT_NE(access, refresh);

    const Reply me = get("/me/", access);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.obj().value("email").toString(), "ana@x.test");
    EXPECT_EQ(me.obj().value("full_name").toString(), "Ana Lima");

    // One second past the access token's lifetime. The refresh token has to outlive that, as it is
    // spent next.
    server().advanceClock(server().accessTtl() + 1);
    const Reply expired = get("/me/", access);
    EXPECT_EQ(expired.status, 401);
    EXPECT_FALSE(expired.error().value("message").toString().isEmpty());

    const Reply renewed = post("/auth/refresh/", {{"refresh", refresh}});
    ASSERT_EQ(renewed.status, 200) << renewed.body.toStdString();
    const QString access2 = renewed.obj().value("access").toString();
    const QString refresh2 = renewed.obj().value("refresh").toString();
    EXPECT_FALSE(refresh2.isEmpty());
    EXPECT_NE(refresh2, refresh);
    EXPECT_EQ(get("/me/", access2).status, 200);

    EXPECT_EQ(post("/auth/refresh/", {{"refresh", refresh}}).status, 401); // the old one is spent
    // The refused second use of the old token must not have ended the new one.
    EXPECT_EQ(post("/auth/refresh/", {{"refresh", refresh2}}).status, 200);
}

TEST_F(AuthTest, ShortAccessTtlSetting) {
    // The lifetime is taken up when the server starts, so it is set before startServer(). Two
    // seconds later a token that lasts one second has run out.
    m_accessTtl = 1;
    startServer();
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    const auto [access, refresh] = login("ana@x.test", kPassword);
    server().advanceClock(2);
    EXPECT_EQ(get("/me/", access).status, 401);
}

TEST_F(AuthTest, LogoutEndsBothTokens) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    const auto [access, refresh] = login("ana@x.test", kPassword);
    // Only the refresh token is sent, yet the access token ends as well, so the server has to know
    // that the two belong together.
    EXPECT_EQ(post("/auth/logout/", {{"refresh", refresh}}).status, 200);
    EXPECT_EQ(get("/me/", access).status, 401);
    EXPECT_EQ(post("/auth/refresh/", {{"refresh", refresh}}).status, 401);
}

TEST_F(AuthTest, RefusalsCarryTheErrorBody) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
        QString field; // a field that must carry a message, or empty
    };
    // Some rows also fix the order of the checks. None of the GET and DELETE rows carries a token,
    // yet an unknown path gives 404 and a wrong method 405, so both are judged before the missing
    // token, which gives 401. A wrong password and an unknown account get the same status.
    const Case cases[] = {
        {"wrong password", "POST", "/auth/login/", R"({"email":"ana@x.test","password":"nope-nope"})", 401, {}},
        {"unknown account", "POST", "/auth/login/", R"({"email":"who@x.test","password":"nope-nope"})", 401, {}},
        {"missing field", "POST", "/auth/login/", R"({"email":"ana@x.test"})", 400, "password"},
        {"wrong kind", "POST", "/auth/login/", R"({"email":5,"password":"x"})", 400, "email"},
        {"bad JSON", "POST", "/auth/login/", "{not json", 400, {}},
        {"JSON not an object", "POST", "/auth/login/", "[1,2]", 400, {}},
        {"unknown path", "GET", "/no/such/thing/", {}, 404, {}},
        {"unknown path outside the API", "GET", "/api/v2/me/", {}, 404, {}},
        {"no token", "GET", "/me/", {}, 401, {}},
        {"wrong method", "DELETE", "/me/", {}, 405, {}},
        {"short password", "POST", "/auth/register/", R"({"email":"new@x.test","password":"short","first_name":"N"})",
         400, "password"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A request without a body is sent without a content type too.
        const Reply r = send(c.method, c.path, c.body, c.body.isEmpty() ? QByteArray() : "application/json");
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        const QJsonObject error = r.error();
        EXPECT_TRUE(error.value("code").isString());
        EXPECT_FALSE(error.value("message").toString().isEmpty());
        // The fields object must be there even when no single field is to blame, so a client can
        // read it without asking first.
        EXPECT_TRUE(error.value("fields").isObject());
        if (!c.field.isEmpty()) {
            EXPECT_FALSE(r.errorField(c.field).isEmpty());
        }
        EXPECT_TRUE(r.headers.contains({"Content-Type", "application/json"}));
    }
}

TEST_F(AuthTest, RegisterByCompanyNameMakesTheOwner) {
    // Without the e-mailed code the address is not accepted.
    const QJsonObject body{{"email", "neha@x.test"},
                           {"password", kPassword},
                           {"first_name", "Neha"},
                           {"last_name", "Bhat Rao"},
                           {"org_name", "Neha Works"}};
    // The same body is sent three times: refused before the address is verified, accepted after,
    // and refused again at the end.
    const Reply unverified = post("/auth/register/", body);
    EXPECT_EQ(unverified.status, 400);
    EXPECT_FALSE(unverified.errorField("email").isEmpty());

    verifyEmail("neha@x.test");
    const Reply r = post("/auth/register/", body);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const QString access = r.obj().value("tokens").toObject().value("access").toString();
    const QJsonArray orgs = get("/orgs/", access).list();
    // Giving a company name creates the company along with the account, with the new user as its
    // one member and owner.
    ASSERT_EQ(orgs.size(), 1);
    const QJsonObject org = orgs.at(0).toObject();
    EXPECT_EQ(org.value("name").toString(), "Neha Works");
    EXPECT_EQ(org.value("my_role").toString(), "owner");
    EXPECT_EQ(org.value("member_count").toInt(), 1);
    EXPECT_TRUE(org.value("join_code").isString());
    EXPECT_EQ(get("/me/", access).obj().value("last_name").toString(), "Bhat Rao");

    // The address is taken now, and the code was used up.
    EXPECT_EQ(post("/auth/register/", body).status, 400);
}

TEST_F(AuthTest, RegisterByJoinCodeWaitsForTheOwner) {
    const QString owner = server().createUser("boss@x.test", kPassword, "Bo", "Ss");
    const QString orgId = server().createOrg("Acme", owner);
    const QString code = server().db().scalar("SELECT join_code FROM orgs WHERE id = ?", {orgId}).toString();

    verifyEmail("ravi@x.test");
    const Reply bad =
        post("/auth/register/",
             {{"email", "ravi@x.test"}, {"password", kPassword}, {"first_name", "Ravi"}, {"join_code", "NOPE1234"}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_FALSE(bad.errorField("join_code").isEmpty());

    // A failed attempt keeps the verified code for the next one.
    const Reply r = post("/auth/register/", {{"email", "ravi@x.test"},
                                             {"password", kPassword},
                                             {"first_name", "Ravi"},
                                             {"join_code", " " + code.toLower() + " "}});
    // The code went out in lower case with a space on either side, so the 201 also shows that case
    // and outer spaces do not matter.
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const QString access = r.obj().value("tokens").toObject().value("access").toString();
    // The account exists and is signed in, but belongs to no company yet; the join request is the
    // one trace of it.
    EXPECT_TRUE(get("/orgs/", access).list().isEmpty());
    const QJsonArray mine = get("/orgs/my-join-requests/", access).list();
    ASSERT_EQ(mine.size(), 1);
    const QJsonObject request = mine.at(0).toObject();
    EXPECT_EQ(request.value("status").toString(), "pending");
    EXPECT_EQ(request.value("org_name").toString(), "Acme");
    EXPECT_TRUE(request.value("reviewed_by").isNull());

    const QString ownerAccess = server().signIn(owner).access;
    const Reply pending = get("/orgs/" + orgId + "/join-requests/?status=pending&page_size=100", ownerAccess);
    ASSERT_EQ(pending.status, 200);
    ASSERT_EQ(pending.obj().value("results").toArray().size(), 1);
    const QString requestId = request.value("id").toString();
    const Reply approved = post("/orgs/" + orgId + "/join-requests/" + requestId + "/approve/", {}, ownerAccess);
    ASSERT_EQ(approved.status, 200) << approved.body.toStdString();
    EXPECT_EQ(approved.obj().value("status").toString(), "approved");

    // The same access token as before the approval now lists the company, so membership is looked
    // up and not fixed when the token is made.
    const QJsonArray orgs = get("/orgs/", access).list();
    ASSERT_EQ(orgs.size(), 1);
    EXPECT_EQ(orgs.at(0).toObject().value("my_role").toString(), "member");
    EXPECT_TRUE(orgs.at(0).toObject().value("join_code").isNull()); // only the owner sees the code
    // Deciding twice is refused: the request moved on.
    EXPECT_EQ(post("/orgs/" + orgId + "/join-requests/" + requestId + "/reject/", {}, ownerAccess).status, 409);
}

TEST_F(AuthTest, CodesExpireAndLockAfterFiveWrongTries) {
    struct Case {
        const char *name;
        int wrongTries;
        qint64 waitSeconds;
        bool accepted;
    };
    // The fourth wrong try leaves the code usable and the fifth ends it. A code lasts 600 seconds:
    // 9 * 60 + 50 = 590 is still inside and 601 is past it.
    const Case cases[] = {
        {"right away", 0, 0, true},
        {"after four wrong tries", 4, 0, true},
        {"after five wrong tries", 5, 0, false},
        {"just inside ten minutes", 0, 9 * 60 + 50, true},
        {"after ten minutes", 0, 10 * 60 + 1, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one address: each starts after the earlier ones' wrong tries are forgotten.
        server().advanceClock(accounts::kTriesWindowSeconds);
        // A new address for each case keeps one case's code and its wrong tries away from the
        // next.
        const QString email = QString("case%1@x.test").arg(n++);
        ASSERT_EQ(post("/auth/otp/send/", {{"email", email}, {"purpose", "register"}}).status, 200);
        const QString code = server().lastCodeFor(email);
        ASSERT_EQ(code.size(), 6);
        // A code of the right length that is sure to differ from the real one: 111111 is used just
        // when the real one happens to be 000000.
        const QString wrong = code == "000000" ? "111111" : "000000";
        for (int i = 0; i < c.wrongTries; ++i) {
            const Reply r = post("/auth/otp/verify/", {{"email", email}, {"purpose", "register"}, {"code", wrong}});
            EXPECT_EQ(r.status, 400);
            EXPECT_FALSE(r.errorField("code").isEmpty());
        }
        server().advanceClock(c.waitSeconds);
        // The right code goes last, after the wrong tries and the wait, so a refusal here comes
        // from the code's state and not from its digits.
        const Reply r = post("/auth/otp/verify/", {{"email", email}, {"purpose", "register"}, {"code", code}});
        EXPECT_EQ(r.status == 200, c.accepted) << r.body.toStdString();
        if (!c.accepted) {
            EXPECT_FALSE(r.errorField("code").isEmpty());
        }
    }
}

TEST_F(AuthTest, PasswordResetAndChange) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    const auto [oldAccess, oldRefresh] = login("ana@x.test", kPassword);

    // An unknown address is answered alike and gets no mail.
    EXPECT_EQ(post("/auth/otp/send/", {{"email", "who@x.test"}, {"purpose", "reset"}}).status, 200);
    EXPECT_TRUE(server().lastCodeFor("who@x.test").isEmpty());

    ASSERT_EQ(post("/auth/otp/send/", {{"email", "ana@x.test"}, {"purpose", "reset"}}).status, 200);
    const QString code = server().lastCodeFor("ana@x.test");
    // The reset carries the mailed code itself, with no verify call before it.
    const Reply reset =
        post("/auth/password/reset/", {{"email", "ana@x.test"}, {"code", code}, {"new_password", "new-secret-77"}});
    ASSERT_EQ(reset.status, 200) << reset.body.toStdString();
    EXPECT_EQ(get("/me/", oldAccess).status, 401); // every device signed out
    EXPECT_EQ(post("/auth/login/", {{"email", "ana@x.test"}, {"password", kPassword}}).status, 401);
    // The reset ended the earlier session, so the change below needs tokens from a new sign-in.
    const auto [access, refresh] = login("ana@x.test", "new-secret-77");

    const Reply wrongOld =
        post("/auth/password/change/", {{"old_password", "bad"}, {"new_password", "third-pass-1"}}, access);
    EXPECT_EQ(wrongOld.status, 400);
    EXPECT_FALSE(wrongOld.errorField("old_password").isEmpty());
    const Reply changed =
        post("/auth/password/change/", {{"old_password", "new-secret-77"}, {"new_password", "third-pass-1"}}, access);
    ASSERT_EQ(changed.status, 200);
    // A change of password ends the session that asked for it, so the answer brings new tokens
    // that the caller must switch to. The two checks below show the new one accepted and the old
    // one refused.
    const QString fresh = changed.obj().value("tokens").toObject().value("access").toString();
    EXPECT_EQ(get("/me/", fresh).status, 200);
    EXPECT_EQ(get("/me/", access).status, 401);
}

TEST_F(AuthTest, StoreHoldsNoPasswordOrTokenInTheClear) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    const auto [access, refresh] = login("ana@x.test", kPassword);
    ASSERT_EQ(post("/auth/otp/send/", {{"email", "ana@x.test"}, {"purpose", "reset"}}).status, 200);
    const QString code = server().lastCodeFor("ana@x.test");
    server().stop(); // flushes the write-ahead log into the file

    QByteArray stored;
    // The trailing * also takes in the log files that SQLite keeps beside the database, so text
    // left in one of them would be found too.
    for (const QString &name : QDir(m_dir.path()).entryList({"standin.sqlite*"}, QDir::Files)) {
        QFile f(QDir(m_dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        stored += f.readAll();
    }
    // Without this check an empty or wrong file would pass everything below.
    ASSERT_TRUE(stored.contains("ana@x.test")); // the file is what we think it is
    EXPECT_FALSE(stored.contains(kPassword.toUtf8()));
    EXPECT_FALSE(stored.contains(access.toUtf8()));
    EXPECT_FALSE(stored.contains(refresh.toUtf8()));
    EXPECT_FALSE(stored.contains(code.toUtf8()));
}

TEST_F(AuthTest, DataSurvivesARestart) {
    const QString owner = server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    server().createOrg("Acme", owner);
    const auto [access, refresh] = login("ana@x.test", kPassword);

    // Starts the server again on the same data. Both tokens were issued before the restart, so the
    // sessions must have been stored and not just held in memory.
    startServer();
    EXPECT_EQ(get("/me/", access).status, 200);
    const QJsonArray orgs = get("/orgs/", access).list();
    ASSERT_EQ(orgs.size(), 1);
    EXPECT_EQ(orgs.at(0).toObject().value("name").toString(), "Acme");
    EXPECT_EQ(post("/auth/refresh/", {{"refresh", refresh}}).status, 200);
    // The version equals the number of schema steps, and starting on an existing database must
    // leave it there.
    EXPECT_EQ(server().db().schemaVersion(), int(schemaSteps().size()));
}

TEST_F(AuthTest, PasswordsAreArgon2idAndAnOldDigestIsRenewedAtItsNextSignIn) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    EXPECT_TRUE(digestOf("ana@x.test").startsWith("$argon2id$")) << digestOf("ana@x.test").toStdString();

    // A digest of the first kind, as the store holds it from before.
    const QByteArray salt = "c2FsdHNhbHRzYWx0";
    // The older form is kind, rounds, salt and key, joined by "$". The salt's text is used as it
    // stands, without decoding, so the string below must hold exactly the same bytes, and its 1000
    // must match the rounds given here.
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, kPassword.toUtf8(), salt, 1000, 32).toBase64();
    const QString old = "pbkdf2_sha256$1000$" + QString::fromLatin1(salt) + "$" + QString::fromLatin1(key);
    server().db().run("UPDATE users SET password_digest = ? WHERE email = ?", {old, "ana@x.test"});

    // A digest can be renewed only while the right password is at hand, which is why the wrong one
    // is tried first and must leave the old digest in place.
    EXPECT_EQ(post("/auth/login/", {{"email", "ana@x.test"}, {"password", "not-her-password"}}).status, 401);
    EXPECT_EQ(digestOf("ana@x.test"), old) << "a wrong password changes nothing";
    login("ana@x.test", kPassword);
    EXPECT_TRUE(digestOf("ana@x.test").startsWith("$argon2id$")) << digestOf("ana@x.test").toStdString();
    // This sign-in is checked against the renewed digest, so a renewal that stored something
    // unusable would show here.
    login("ana@x.test", kPassword);
}

// An unknown address is refused after the same digest work as a wrong password, so the
// time taken does not tell which accounts exist.
TEST_F(AuthTest, AnUnknownEmailIsRefusedAfterTheSameDigestWorkAsAWrongPassword) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    // Takes the counter before and after one refused sign-in; the difference is the number of
    // Argon2 checks that this sign-in cost.
    auto checksFor = [&](const QString &email) {
        const int before = server().passwords().argonChecks();
        EXPECT_EQ(post("/auth/login/", {{"email", email}, {"password", "not-the-password"}}).status, 401);
        return server().passwords().argonChecks() - before;
    };
    EXPECT_EQ(checksFor("ana@x.test"), 1);
    // There is no stored digest for this address, yet one check must still be made.
    EXPECT_EQ(checksFor("nobody@x.test"), 1);
}

TEST_F(AuthTest, TenFailedSignInsHoldTheAccountAndTheAddressOffForTheWindow) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    // Bea never gets a wrong password in this test, so whatever holds her off comes from the
    // sending address alone.
    server().createUser("bea@x.test", kPassword, "Bea", "Sol");

    // Ten wrong passwords for Ana, from here: each is a plain refusal.
    for (int i = 0; i < accounts::kTriesPerWindow; ++i)
        ASSERT_EQ(post("/auth/login/", {{"email", "ana@x.test"}, {"password", "guess-" + QString::number(i)}}).status,
                  401);
    // Then Ana is held off from anywhere, even with her right password; Bea only from here.
    expectHeldOff(post("/auth/login/", {{"email", "ana@x.test"}, {"password", kPassword}}));
    expectHeldOff(loginFrom("127.0.0.2", "ANA@x.test", kPassword));
    expectHeldOff(post("/auth/login/", {{"email", "bea@x.test"}, {"password", kPassword}}));
    EXPECT_EQ(loginFrom("127.0.0.2", "bea@x.test", kPassword).status, 200);

    // Ten tries at unknown accounts from one address hold that address off.
    for (int i = 0; i < accounts::kTriesPerWindow; ++i)
        ASSERT_EQ(loginFrom("127.0.0.3", QString("who%1@x.test").arg(i), "guess").status, 401);
    // Ten different names with one failure each: no account reaches the limit, so the hold can
    // come only from the address.
    expectHeldOff(loginFrom("127.0.0.3", "bea@x.test", kPassword));
    // The holds on the other two addresses do not spread to this one.
    EXPECT_EQ(loginFrom("127.0.0.2", "bea@x.test", kPassword).status, 200);

    // Once the window has passed, the right password gets in again.
    const Reply held = post("/auth/login/", {{"email", "ana@x.test"}, {"password", kPassword}});
    // If Retry-After says 600, the clock goes on by 595 and then by the last 5: still held, then
    // open. The held try in between must not push the end back, or the final sign-in would be
    // refused.
    server().advanceClock(headerOf(held, "Retry-After").toInt() - 5);
    expectHeldOff(post("/auth/login/", {{"email", "ana@x.test"}, {"password", kPassword}}));
    server().advanceClock(5);
    EXPECT_EQ(post("/auth/login/", {{"email", "ana@x.test"}, {"password", kPassword}}).status, 200);
}

TEST_F(AuthTest, WrongCodesCountAgainstTheAccountAndANewCodeDoesNotResetThem) {
    server().createUser("ana@x.test", kPassword, "Ana", "Lima");
    int wrong = 0;
    // A code is spent after kCodeTries wrong tries, so a new one is asked for until the account's
    // own limit is reached: with five per code and ten per window, two codes.
    while (wrong < accounts::kTriesPerWindow) {
        ASSERT_EQ(post("/auth/otp/send/", {{"email", "ana@x.test"}, {"purpose", "reset"}}).status, 200);
        const QString code = server().lastCodeFor("ana@x.test");
        // Both counters move together and either limit ends the loop, so exactly kTriesPerWindow
        // wrong codes are sent. One more would be answered with 429 where 400 is wanted.
        for (int i = 0; i < accounts::kCodeTries && wrong < accounts::kTriesPerWindow; ++i, ++wrong) {
            const Reply r =
                post("/auth/otp/verify/",
                     {{"email", "ana@x.test"}, {"purpose", "reset"}, {"code", code == "000000" ? "111111" : "000000"}});
            ASSERT_EQ(r.status, 400) << r.body.toStdString();
        }
    }
    // Asking for a code is still answered with 200 at this point; it is the use of the code that
    // is held off, even though the code is new and right.
    ASSERT_EQ(post("/auth/otp/send/", {{"email", "ana@x.test"}, {"purpose", "reset"}}).status, 200);
    const QString code = server().lastCodeFor("ana@x.test");
    expectHeldOff(post("/auth/otp/verify/", {{"email", "ana@x.test"}, {"purpose", "reset"}, {"code", code}}));
    expectHeldOff(
        post("/auth/password/reset/", {{"email", "ana@x.test"}, {"code", code}, {"new_password", "new-secret-77"}}));
    // No wrong password was sent in this test, so wrong codes and failed sign-ins must feed the
    // same count.
    expectHeldOff(post("/auth/login/", {{"email", "ana@x.test"}, {"password", kPassword}}));

    // After a whole window the hold ends by itself, and a newly mailed code resets the password.
    server().advanceClock(accounts::kTriesWindowSeconds);
    ASSERT_EQ(post("/auth/otp/send/", {{"email", "ana@x.test"}, {"purpose", "reset"}}).status, 200);
    EXPECT_EQ(
        post("/auth/password/reset/",
             {{"email", "ana@x.test"}, {"code", server().lastCodeFor("ana@x.test")}, {"new_password", "new-secret-77"}})
            .status,
        200);
}
