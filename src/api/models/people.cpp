#include "api/models/people.h"
#include "api/json_reader.h"

UserBrief UserBrief::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<UserBrief>);
    UserBrief u;
    u.id = r.id("id");
    u.email = r.text("email");
    u.fullName = r.text("full_name");
    r.checkText("avatar_url");
    return u;
}

ProjectRef ProjectRef::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ProjectRef>);
    ProjectRef p;
    p.id = r.id("id");
    p.name = r.text("name");
    p.color = r.text("color");
    return p;
}

StoredFile StoredFile::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<StoredFile>);
    StoredFile f;
    f.id = r.id("id");
    f.name = r.text("name");
    f.size = r.integer64("size");
    r.checkText("content_type");
    f.isImage = r.flag("is_image");
    f.url = r.text("url");
    f.uploadedBy = r.required<UserBrief>("uploaded_by");
    r.checkTime("created_at");
    return f;
}

Me Me::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Me>);
    Me m;
    m.id = r.id("id");
    m.email = r.text("email");
    m.firstName = r.text("first_name");
    m.lastName = r.text("last_name");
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
