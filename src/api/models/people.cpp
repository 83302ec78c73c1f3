/*
 * Reads people, companies, memberships, join requests and the small project and file records from
 * JSON. UserBrief is the shared piece: files, memberships and join requests here embed it, as do
 * chat and statistics records elsewhere. Each fromJson uses its own reader and returns a new
 * record, keeping some keys and only checking others.
 */
#include "api/models/people.h"
#include "api/json_reader.h"

// The hot records below ask for their keys in the order the answers carry them
// (sorted, as Qt writes an object): each is then found where the search starts.
UserBrief UserBrief::fromJson(const JsonSource &json) {
    // A new key belongs at its sorted place, not at the end: "phone", for example, would go after
    // "id".
    const JsonReader r(json, jsonLayout<UserBrief>);
    UserBrief u;
    r.checkText("avatar_url");
    u.email = r.text("email");
    u.fullName = r.text("full_name");
    u.id = r.id("id");
    return u;
}

ProjectRef ProjectRef::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ProjectRef>);
    ProjectRef p;
    p.color = r.text("color");
    p.id = r.id("id");
    p.name = r.text("name");
    return p;
}

StoredFile StoredFile::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<StoredFile>);
    StoredFile f;
    r.checkText("content_type");
    r.checkTime("created_at");
    f.id = r.id("id");
    f.isImage = r.flag("is_image");
    f.name = r.text("name");
    // Read as 64 bits because a 32-bit int ends at 2,147,483,647, while a file of 3 GiB has
    // 3,221,225,472 bytes.
    f.size = r.integer64("size");
    f.uploadedBy = r.required<UserBrief>("uploaded_by");
    f.url = r.text("url");
    return f;
}

Me Me::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Me>);
    Me m;
    m.id = r.id("id");
    m.email = r.text("email");
    m.firstName = r.text("first_name");
    m.lastName = r.text("last_name");
    // Taken from the answer, not joined from firstName and lastName, so the three can differ.
    m.fullName = r.text("full_name");
    m.phone = r.text("phone");
    m.jobTitle = r.text("job_title");
    r.checkText("timezone");
    r.checkText("avatar_url");
    r.checkTime("created_at");
    return m;
}

Organisation Organisation::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Organisation>);
    Organisation o;
    o.id = r.id("id");
    o.name = r.text("name");
    o.timezone = r.optText("timezone");
    o.myRole = r.optText("my_role");
    r.checkInteger("member_count");
    o.joinCode = r.optText("join_code");
    r.checkTime("created_at");
    return o;
}

Membership Membership::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Membership>);
    Membership m;
    m.id = r.id("id");
    m.user = r.required<UserBrief>("user");
    m.role = r.text("role");
    r.checkTime("created_at");
    return m;
}

JoinRequest JoinRequest::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<JoinRequest>);
    JoinRequest j;
    j.id = r.id("id");
    // The company's own key is checked and dropped; only its name is kept, so the record can show
    // the company but not look it up.
    r.checkText("org");
    j.orgName = r.text("org_name");
    j.user = r.required<UserBrief>("user");
    j.status = r.text("status");
    r.checkOptional<UserBrief>("reviewed_by");
    r.checkOptTime("reviewed_at");
    j.note = r.text("note");
    j.createdAt = r.time("created_at");
    return j;
}
