#include "server_fixture.h"

#include "files.h"

namespace {
const QString kPassword = "correct-horse-9";
}

// Two companies: A (owner Ana, employee Ben) and B (owner Bea).
class OrgTest : public ServerTest {
protected:
    // The base SetUp has to run first, because server() dereferences the pointer that it fills.
    // After that the order follows the ids: users, then the companies that take an owner's id,
    // then Ben's membership.
    void SetUp() override {
        ServerTest::SetUp();
        ana = server().createUser("ana@a.test", kPassword, "Ana", "Lima");
        ben = server().createUser("ben@a.test", kPassword, "Ben", "Ode");
        bea = server().createUser("bea@b.test", kPassword, "Bea", "Sol");
        orgA = server().createOrg("A Works", ana);
        benMembership = server().addMember(orgA, ben);
        orgB = server().createOrg("B Works", bea);
        anaToken = server().signIn(ana).access;
        benToken = server().signIn(ben).access;
        beaToken = server().signIn(bea).access;
    }
    // benMembership is the id of the membership, not of Ben; the remove and transfer routes take
    // that id, while ana, ben and bea are user ids.
    QString ana, ben, bea, orgA, orgB, benMembership, anaToken, benToken, beaToken;
};

TEST_F(OrgTest, MembersListHasEveryKey) {
    const Reply r = get("/orgs/" + orgA + "/members/", benToken);
    ASSERT_EQ(r.status, 200);
    const QJsonArray members = r.list();
    // Fatal, because the checks below read the first entry. The two are Ana and Ben, and the owner
    // is expected at the front of the list.
    ASSERT_EQ(members.size(), 2);
    const QJsonObject first = members.at(0).toObject();
    EXPECT_EQ(first.value("role").toString(), "owner");
    for (const char *key : {"id", "user", "role", "created_at"}) EXPECT_TRUE(first.contains(key)) << key;
    const QJsonObject user = first.value("user").toObject();
    EXPECT_EQ(user.value("id").toString(), ana);
    EXPECT_EQ(user.value("full_name").toString(), "Ana Lima");
    EXPECT_TRUE(user.contains("avatar_url"));
    // fromString gives an invalid date for text that does not match the format, so this checks the
    // form of the timestamp and not only that it is there.
    EXPECT_TRUE(QDateTime::fromString(first.value("created_at").toString(), Qt::ISODateWithMs).isValid());
}

TEST_F(OrgTest, OtherCompaniesAndOwnerActionsAreRefused) {
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        QJsonObject body;
        QString token;
        // Any status in the list passes. Across companies both 403 and 404 are accepted; an
        // employee inside their own company must get exactly 403.
        QList<int> statuses;
    };
    const Case cases[] = {
        {"members of another company", "GET", "/orgs/" + orgB + "/members/", {}, anaToken, {403, 404}},
        {"join requests of another company", "GET", "/orgs/" + orgB + "/join-requests/", {}, anaToken, {403, 404}},
        {"rotate another company's code", "POST", "/orgs/" + orgB + "/join-code/rotate/", {}, anaToken, {403, 404}},
        {"remove from another company",
         "DELETE",
         "/orgs/" + orgA + "/members/" + benMembership + "/",
         {},
         beaToken,
         {403, 404}},
        {"employee sees join requests", "GET", "/orgs/" + orgA + "/join-requests/", {}, benToken, {403}},
        {"employee hands over",
         "POST",
         "/orgs/" + orgA + "/transfer/",
         {{"membership_id", benMembership}},
         benToken,
         {403}},
        {"employee removes", "DELETE", "/orgs/" + orgA + "/members/" + benMembership + "/", {}, benToken, {403}},
        {"employee rotates the code", "POST", "/orgs/" + orgA + "/join-code/rotate/", {}, benToken, {403}},
    };
    // All cases share one set of data and none may write, so a case that slipped through could
    // also disturb the ones after it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = call(c.method, c.path, c.body, c.token);
        EXPECT_TRUE(c.statuses.contains(r.status)) << r.status << " " << r.body.toStdString();
        EXPECT_FALSE(r.error().value("message").toString().isEmpty());
    }
    // Nothing changed.
    EXPECT_EQ(get("/orgs/" + orgA + "/members/", anaToken).list().size(), 2);
}

TEST_F(OrgTest, HandOverAndRemove) {
    // The tokens used from here on date from SetUp, before the hand-over, yet the answers follow
    // the new roles. A role therefore has to be looked up for each request and not fixed at
    // sign-in.
    const Reply handed = post("/orgs/" + orgA + "/transfer/", {{"membership_id", benMembership}}, anaToken);
    ASSERT_EQ(handed.status, 200) << handed.body.toStdString();
    EXPECT_EQ(get("/orgs/", benToken).list().at(0).toObject().value("my_role").toString(), "owner");
    EXPECT_EQ(get("/orgs/", anaToken).list().at(0).toObject().value("my_role").toString(), "member");

    // Ana is an employee now; Ben removes her.
    const QString anaMembership =
        server().db().scalar("SELECT id FROM memberships WHERE org_id = ? AND user_id = ?", {orgA, ana}).toString();
    // The order matters: Ana must still be a member to get 403 here. Once she is removed, the same
    // company answers her with 404.
    EXPECT_EQ(call("DELETE", "/orgs/" + orgA + "/members/" + benMembership + "/", {}, anaToken).status, 403);
    EXPECT_EQ(call("DELETE", "/orgs/" + orgA + "/members/" + benMembership + "/", {}, benToken).status, 400); // himself
    EXPECT_EQ(call("DELETE", "/orgs/" + orgA + "/members/" + anaMembership + "/", {}, benToken).status, 200);
    EXPECT_TRUE(get("/orgs/", anaToken).list().isEmpty());
    EXPECT_EQ(get("/orgs/" + orgA + "/members/", anaToken).status, 404);
}

TEST_F(OrgTest, JoinByCodeAndRotateTheCode) {
    const QString codeB = get("/orgs/", beaToken).list().at(0).toObject().value("join_code").toString();
    ASSERT_FALSE(codeB.isEmpty());
    EXPECT_EQ(post("/orgs/join/", {{"join_code", ""}}, anaToken).status, 400);
    const Reply joined = post("/orgs/join/", {{"join_code", codeB}}, anaToken);
    ASSERT_EQ(joined.status, 201) << joined.body.toStdString();
    EXPECT_EQ(joined.obj().value("status").toString(), "pending");
    EXPECT_EQ(post("/orgs/join/", {{"join_code", codeB}}, anaToken).status, 200); // the same request again
    // Still one entry after two posts with the same code, so the repeat that answered 200 found
    // the pending request and did not add a second.
    EXPECT_EQ(get("/orgs/my-join-requests/", anaToken).list().size(), 1);

    const Reply rotated = post("/orgs/" + orgB + "/join-code/rotate/", {}, beaToken);
    ASSERT_EQ(rotated.status, 200);
    const QString newCode = rotated.obj().value("join_code").toString();
    EXPECT_NE(newCode, codeB);
    // Ben has no request at company B yet, so 400 can only come from the old code, and the new
    // code gives him a fresh 201 where a repeat would give 200.
    EXPECT_EQ(post("/orgs/join/", {{"join_code", codeB}}, benToken).status, 400);
    EXPECT_EQ(post("/orgs/join/", {{"join_code", newCode}}, benToken).status, 201);

    // Each request is stored as a notice for the owner before it is announced; asking again adds none.
    const QString joinId = joined.obj().value("id").toString();
    const auto notices = [&](const QString &user, const QString &type) {
        return server()
            .db()
            .scalar(
                "SELECT COUNT(*) FROM notifications WHERE user_id = ? AND type = ? AND target_type = 'join_request'",
                {user, type})
            .toInt();
    };
    // One notice for Ana's request and one for Ben's; Ana's repeated post adds nothing, or this
    // would be 3.
    EXPECT_EQ(notices(bea, "join_requested"), 2);
    EXPECT_EQ(server()
                  .db()
                  .scalar("SELECT COUNT(*) FROM notifications WHERE user_id = ? AND target_id = ?", {bea, joinId})
                  .toInt(),
              1);
    const Reply rejected =
        post("/orgs/" + orgB + "/join-requests/" + joinId + "/reject/", {{"note", "We are full."}}, beaToken);
    ASSERT_EQ(rejected.status, 200);
    EXPECT_EQ(notices(ana, "join_rejected"), 1);
    const QString benJoin = server().db().scalar("SELECT id FROM join_requests WHERE user_id = ?", {ben}).toString();
    ASSERT_EQ(post("/orgs/" + orgB + "/join-requests/" + benJoin + "/approve/", {}, beaToken).status, 200);
    EXPECT_EQ(notices(ben, "join_approved"), 1);
    // Counts cannot be negative, so a sum of 0 means that each is 0: a decision is told to the
    // person who asked, not to the owner or to the other applicant.
    EXPECT_EQ(notices(ana, "join_approved") + notices(bea, "join_approved") + notices(bea, "join_rejected"), 0);
    const QJsonObject mine = get("/orgs/my-join-requests/", anaToken).list().at(0).toObject();
    EXPECT_EQ(mine.value("status").toString(), "rejected");
    EXPECT_EQ(mine.value("note").toString(), "We are full.");
    EXPECT_EQ(mine.value("reviewed_by").toObject().value("id").toString(), bea);
}

TEST_F(OrgTest, CreateCompanyAndChangeOwnDetails) {
    EXPECT_EQ(post("/orgs/", {{"name", "  "}}, anaToken).status, 400);
    const Reply made = post("/orgs/", {{"name", "Second Co"}}, anaToken);
    ASSERT_EQ(made.status, 201);
    EXPECT_EQ(made.obj().value("my_role").toString(), "owner");
    EXPECT_EQ(get("/orgs/", anaToken).list().size(), 2);

    const Reply patched = call("PATCH", "/me/", {{"phone", "+91 98450 00000"}, {"job_title", "Boss"}}, anaToken);
    ASSERT_EQ(patched.status, 200);
    EXPECT_EQ(patched.obj().value("phone").toString(), "+91 98450 00000");
    // The PATCH named only phone and job_title, so a first name that is still there shows that
    // fields left out keep their value.
    EXPECT_EQ(patched.obj().value("first_name").toString(), "Ana");
    const Reply bad = call("PATCH", "/me/", {{"first_name", ""}}, anaToken);
    EXPECT_EQ(bad.status, 400);
    EXPECT_FALSE(bad.errorField("first_name").isEmpty());
}

TEST_F(OrgTest, FilesDownloadOnlyForTheCompany) {
    // Stored directly, without a message or other record pointing to it, which is the state the
    // first two downloads need.
    const QString fileId = files::store(server(), orgA, ana, "plan.pdf", "application/pdf", "%PDF-1.4 body");
    const QString url = "/api/v1/files/" + fileId + "/download/";
    // A file of nothing yet is its uploader's; sent in the company's room, every member's.
    EXPECT_EQ(get(url, benToken).status, 404);
    EXPECT_EQ(get(url, anaToken).status, 200);
    // The row is written without a project, which puts the message in the company's room. From
    // then on the same request by Ben changes from 404 to 200.
    server().db().run("INSERT INTO chat_messages (id, org_id, author_id, body, file_id, created_at)"
                      " VALUES (?, ?, ?, '', ?, ?)",
                      {newId(), orgA, ana, fileId, isoTime(server().now())});
    const Reply ok = get(url, benToken);
    ASSERT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "%PDF-1.4 body");
    EXPECT_TRUE(ok.headers.contains({"Content-Type", "application/pdf"}));
    // Bea is signed in but outside the company and gets 404, as for a file that does not exist; a
    // request without a token gets 401.
    EXPECT_EQ(get(url, beaToken).status, 404);
    EXPECT_EQ(get(url).status, 401);
}

TEST_F(OrgTest, AnEncodedSlashStaysInsideItsSegment) {
    // Shows first that the plain path works, so that the 404 below can only be due to the encoded
    // slash.
    ASSERT_EQ(get("/orgs/" + orgA + "/members/", anaToken).status, 200);
    // "A%2Fmembers" is one company id that does not exist, not the members path.
    EXPECT_EQ(get("/orgs/" + orgA + "%2Fmembers/", anaToken).status, 404);
    // Other encoded characters are decoded within the segment.
    QString encodedId = orgA;
    // The third argument forces the encoding of a character that would otherwise stay as it is: an
    // id starting with 7 is sent with %37 in its place and must still be found.
    encodedId.replace(0, 1, QString::fromLatin1(QUrl::toPercentEncoding(orgA.left(1), {}, orgA.left(1).toLatin1())));
    EXPECT_EQ(get("/orgs/" + encodedId + "/members/", anaToken).status, 200);
}
