#include "records.h"

#include "database.h"

namespace records {

QJsonValue text(const QSqlRecord &row, const QString &column) {
    const QVariant v = row.value(column);
    if (v.isNull()) return QJsonValue(QJsonValue::Null);
    return v.toString();
}

QString fullName(const QString &first, const QString &last) {
    return (first.trimmed() + ' ' + last.trimmed()).trimmed();
}

QJsonObject userBrief(const QSqlRecord &u) {
    return {{"id", u.value("id").toString()},
            {"email", u.value("email").toString()},
            {"full_name", fullName(u.value("first_name").toString(), u.value("last_name").toString())},
            {"avatar_url", QJsonValue::Null}};
}

QJsonValue userBrief(Database &db, const QString &userId) {
    if (userId.isEmpty()) return QJsonValue(QJsonValue::Null);
    const auto row = db.one("SELECT * FROM users WHERE id = ?", {userId});
    if (!row) return QJsonValue(QJsonValue::Null);
    return userBrief(*row);
}

QJsonObject me(const QSqlRecord &u) {
    return {{"id", u.value("id").toString()},
            {"email", u.value("email").toString()},
            {"first_name", u.value("first_name").toString()},
            {"last_name", u.value("last_name").toString()},
            {"full_name", fullName(u.value("first_name").toString(), u.value("last_name").toString())},
            {"phone", u.value("phone").toString()},
            {"job_title", u.value("job_title").toString()},
            {"timezone", text(u, "timezone")},
            {"avatar_url", QJsonValue::Null},
            {"created_at", u.value("created_at").toString()}};
}

QJsonObject me(Database &db, const QString &userId) {
    const auto row = db.one("SELECT * FROM users WHERE id = ?", {userId});
    return row ? me(*row) : QJsonObject{};
}

QJsonObject organisation(Database &db, const QSqlRecord &o, const QString &myRole) {
    const QString id = o.value("id").toString();
    const int members = db.scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ?", {id}).toInt();
    return {{"id", id},
            {"name", o.value("name").toString()},
            {"timezone", text(o, "timezone")},
            {"my_role", myRole.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(myRole)},
            {"member_count", members},
            {"join_code", myRole == "owner" ? text(o, "join_code") : QJsonValue(QJsonValue::Null)},
            {"created_at", o.value("created_at").toString()}};
}

QJsonObject membership(Database &db, const QSqlRecord &m) {
    return {{"id", m.value("id").toString()},
            {"user", userBrief(db, m.value("user_id").toString())},
            {"role", m.value("role").toString()},
            {"created_at", m.value("created_at").toString()}};
}

QJsonObject joinRequest(Database &db, const QSqlRecord &r) {
    const QString orgId = r.value("org_id").toString();
    const QString orgName = db.scalar("SELECT name FROM orgs WHERE id = ?", {orgId}).toString();
    return {{"id", r.value("id").toString()},
            {"org", orgId},
            {"org_name", orgName},
            {"user", userBrief(db, r.value("user_id").toString())},
            {"status", r.value("status").toString()},
            {"reviewed_by", userBrief(db, r.value("reviewed_by").toString())},
            {"reviewed_at", text(r, "reviewed_at")},
            {"note", r.value("note").toString()},
            {"created_at", r.value("created_at").toString()}};
}

QString fileUrl(const QString &fileId) { return "/api/v1/files/" + fileId + "/download/"; }

QJsonObject storedFile(Database &db, const QSqlRecord &f) {
    const QString type = f.value("content_type").toString();
    const QString id = f.value("id").toString();
    return {{"id", id},
            {"name", f.value("name").toString()},
            {"size", f.value("size").toLongLong()},
            {"content_type", type},
            {"is_image", type.startsWith("image/")},
            {"url", fileUrl(id)},
            {"uploaded_by", userBrief(db, f.value("uploaded_by").toString())},
            {"created_at", f.value("created_at").toString()}};
}

QJsonObject storedFile(Database &db, const QString &fileId) {
    const auto row = db.one("SELECT * FROM files WHERE id = ?", {fileId});
    return row ? storedFile(db, *row) : QJsonObject{};
}

} // namespace records
