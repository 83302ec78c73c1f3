/*
 * Checks the records for users, files, organisations, memberships and join requests against
 * people.json. One test reads each fixture whole, one hands over nearly empty objects, and the
 * rest change a single key at a time and state whether the record should still read. Between them
 * they sort keys into required and optional, and show that an optional key is still refused when
 * it holds the wrong type. Where a missing or null value is allowed, some tests also check what
 * the field becomes.
 */
#include "api/models/people.h"
#include "record_test_support.h"

using namespace records_test;

// Compares fields with the fixture's exact values, so a reader looking under the wrong key fails
// here even if it does not throw.
TEST(PeopleRecords, FixtureReadsWhole) {
    const UserBrief u = UserBrief::fromJson(fixtureObject("people.json", "user_brief"));
    EXPECT_EQ(u.id, "u1");
    EXPECT_EQ(u.email, "asha@example.com");
    EXPECT_EQ(u.fullName, "Asha Rao");

    const ProjectRef p = ProjectRef::fromJson(fixtureObject("people.json", "project_ref"));
    EXPECT_EQ(p.id, "p1");
    EXPECT_EQ(p.name, "Pump house");
    EXPECT_EQ(p.color, "#1f77b4");

    const StoredFile f = StoredFile::fromJson(fixtureObject("people.json", "stored_file"));
    EXPECT_EQ(f.id, "f1");
    EXPECT_EQ(f.name, "site photo.jpg");
    // Held as a number; the same digits as JSON text are refused in StoredFileMutations.
    EXPECT_EQ(f.size, 2048);
    EXPECT_TRUE(f.isImage);
    // The address is kept as the path given in the JSON, with no host put in front.
    EXPECT_EQ(f.url, "/api/v1/files/f1/download/");
    // Reaches into the nested person, so this also shows that the inner record was filled and not
    // just accepted.
    EXPECT_EQ(f.uploadedBy.fullName, "Asha Rao");

    const Me me = Me::fromJson(fixtureObject("people.json", "me"));
    EXPECT_EQ(me.id, "u1");
    EXPECT_EQ(me.email, "asha@example.com");
    EXPECT_EQ(me.firstName, "Asha");
    EXPECT_EQ(me.lastName, "Rao");
    EXPECT_EQ(me.fullName, "Asha Rao");
    EXPECT_EQ(me.phone, "+91 98450 00000");
    EXPECT_EQ(me.jobTitle, "Site engineer");

    const Organisation o = Organisation::fromJson(fixtureObject("people.json", "organisation"));
    EXPECT_EQ(o.id, "o1");
    EXPECT_EQ(o.name, "Rao Engineering");
    // The role is optional, and an empty optional never equals a plain value, so this line also
    // proves that it is set. The join code below works the same way.
    EXPECT_EQ(o.myRole, Organisation::ownerRole);
    EXPECT_EQ(o.joinCode, "RAO-4821");

    const Membership m = Membership::fromJson(fixtureObject("people.json", "membership"));
    EXPECT_EQ(m.id, "m1");
    EXPECT_EQ(m.user.id, "u2");
    EXPECT_EQ(m.role, "employee");

    const JoinRequest j = JoinRequest::fromJson(fixtureObject("people.json", "join_request"));
    EXPECT_EQ(j.id, "j1");
    EXPECT_EQ(j.orgName, "Rao Engineering");
    EXPECT_EQ(j.user.fullName, "Neha Iyer");
    EXPECT_EQ(j.status, JoinRequest::rejected);
    EXPECT_EQ(j.note, "We are not hiring right now.");
    // The moment is what counts, not the offset it was written with: 15:45 at +05:30 is the same
    // 10:15 UTC and would pass too.
    EXPECT_EQ(j.createdAt.toUTC(), QDateTime(QDate(2024, 3, 1), QTime(10, 15), Qt::UTC));
}

TEST(PeopleRecords, EmptyObjects) {
    // The id alone is enough for a user; the texts left out become empty instead of failing the
    // read.
    const UserBrief u = UserBrief::fromJson(QJsonObject{{"id", "u1"}});
    EXPECT_TRUE(u.email.isEmpty() && u.fullName.isEmpty());
    EXPECT_FALSE(reads<UserBrief>({})); // every record needs its id
    // A file, the user, a company, a member and a join request all need their times
    // (and the file its uploader, the member and the request their person).
    EXPECT_FALSE(reads<StoredFile>({}));
    EXPECT_FALSE(reads<Me>({}));
    EXPECT_FALSE(reads<Organisation>({}));
    EXPECT_FALSE(reads<Membership>({}));
    EXPECT_FALSE(reads<JoinRequest>({}));
}

TEST(PeopleRecords, UserBriefMutations) {
    // The id is refused as a number, missing, null and as empty text, so code holding a UserBrief
    // can count on a filled id. In these rows 7 is a JSON number, while R"("")" is a JSON text of
    // no characters.
    expectMutations<UserBrief>(fixtureObject("people.json", "user_brief"),
                               {
                                   {"id", "7", false},
                                   {"id", "absent", false},
                                   {"id", "null", false},
                                   {"id", R"("")", false},
                                   {"avatar_url", R"("https://x/a.png")", true},
                                   {"avatar_url", "3", false}, // validated though not held
                               });
}

TEST(PeopleRecords, StoredFileMutations) {
    const QJsonObject valid = fixtureObject("people.json", "stored_file");
    // Nothing is converted between types: "2048" is no size and 1 is no true. The uploader is read
    // as a full person, so a numeric id inside it fails the file, as does a bare "u1" in place of
    // the object. A date written as "1 May 2024" is text but not in a form the reader takes.
    expectMutations<StoredFile>(valid, {
                                           {"size", R"("2048")", false},
                                           {"is_image", "1", false},
                                           {"is_image", "null", true},
                                           {"content_type", "5", false},
                                           {"uploaded_by", "absent", false},
                                           {"uploaded_by", R"("u1")", false},
                                           {"uploaded_by", R"({"id":1})", false},
                                           {"created_at", "absent", false},
                                           {"created_at", R"("1 May 2024")", false},
                                       });
    // The list above shows only that null is accepted; this shows that it counts as false.
    EXPECT_FALSE(StoredFile::fromJson(with(valid, "is_image", "null")).isImage);
}

TEST(PeopleRecords, MeMutations) {
    // The time zone may be left out but has to be text when given, so 330 is refused. The avatar
    // address follows the same type rule and does not take false as "none".
    expectMutations<Me>(fixtureObject("people.json", "me"), {
                                                                {"timezone", "absent", true},
                                                                {"timezone", "330", false},
                                                                {"avatar_url", "false", false},
                                                                {"created_at", "absent", false},
                                                            });
}

TEST(PeopleRecords, OrganisationMutations) {
    const QJsonObject valid = fixtureObject("people.json", "organisation");
    // A join code may be missing or null, yet the number 4821 is refused and not turned into text.
    // The member count is the other way round: "12" in quotes fails because a number is wanted.
    expectMutations<Organisation>(valid, {
                                             {"join_code", "absent", true},
                                             {"join_code", "null", true},
                                             {"join_code", "4821", false},
                                             {"member_count", R"("12")", false},
                                             {"member_count", "absent", true},
                                             {"my_role", "absent", true},
                                             {"my_role", "1", false},
                                             {"created_at", "absent", false},
                                         });
    // Null leaves the optional empty instead of holding an empty text, so a caller can tell "no
    // code" from a code. A missing role is treated alike in the next line, which keeps it apart
    // from any real role.
    EXPECT_FALSE(Organisation::fromJson(with(valid, "join_code", "null")).joinCode.has_value());
    EXPECT_FALSE(Organisation::fromJson(with(valid, "my_role", "absent")).myRole.has_value());
}

TEST(PeopleRecords, JoinRequestMutations) {
    // A request nobody has reviewed yet is valid, so the reviewer may be missing or null. Once
    // given, it has to be a whole person object, not just the id "u1". The review time is checked
    // as strictly: "tuesday" fails the request although the key itself is not what identifies it.
    expectMutations<JoinRequest>(fixtureObject("people.json", "join_request"),
                                 {
                                     {"reviewed_by", "absent", true},
                                     {"reviewed_by", "null", true},
                                     {"reviewed_by", R"("u1")", false},
                                     {"reviewed_at", R"("tuesday")", false},
                                     {"org", "1", false},
                                     {"user", "absent", false},
                                     {"created_at", "absent", false},
                                 });
}

TEST(PeopleRecords, MembershipNeedsItsPerson) {
    // An empty array does not pass for a person, just as a missing key does not. The role may be
    // left out, so code using a membership can rely on its user but not on a filled role.
    expectMutations<Membership>(fixtureObject("people.json", "membership"), {
                                                                                {"user", "absent", false},
                                                                                {"user", "[]", false},
                                                                                {"role", "absent", true},
                                                                            });
}
