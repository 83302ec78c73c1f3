// What the navigation and the inbox read: the counters, notifications, search over a
// company, the chat rooms and their messages; and what is written in a room.
#include "files.h"
#include "records.h"
#include "work_access.h"
#include "work_records.h"
#include "write_path.h"

#include <QJsonArray>
#include <tuple>

namespace {

// The user's notifications, of companies the user is still in (a removed member reads
// nothing of the company, its old notices included) and of none.
const char *const kMyNotices = "SELECT %1 FROM notifications WHERE user_id = ?"
                               " AND (org_id IS NULL OR org_id IN (SELECT org_id FROM memberships m"
                               " WHERE m.user_id = notifications.user_id))";

QString myNotices(const char *what, const QString &more = {}) {
    // The select list goes in for %1, and more is joined on afterwards. The user's id is therefore
    // the first value to bind, followed by those that more needs. The OR of the base text stands
    // in brackets, so an AND at the start of more narrows the whole condition and not just its
    // last half.
    return QString(kMyNotices).arg(QLatin1String(what)) + more;
}

// Unread messages of one room for the user: others' messages after the user last read it.
int unreadIn(Database &db, const QString &orgId, const QString &room, const QString &userId) {
    // The mark is looked up under the name that Room::key() gives and markRead writes: "org" for
    // the company room, otherwise the project's id. The two sides must agree, or a mark would be
    // written and never found.
    const QString readAt =
        db.scalar("SELECT read_at FROM chat_reads WHERE user_id = ? AND org_id = ? AND room = ?", {userId, orgId, room})
            .toString();
    // The company room is made of the rows without a project, and IS NULL takes no value, so its
    // list of values is one shorter. The values are added in the order of the question marks:
    // company, project if there is one, user, time of reading.
    const QString roomSql = room == "org" ? "project_id IS NULL" : "project_id = ?";
    QVariantList values{orgId};
    if (room != "org") values.append(room);
    values.append(userId);
    values.append(readAt);
    // IS NOT also works on null, so a message without an author counts as someone else's, where <>
    // would drop it. The times are compared as text, and a message stamped with the very
    // millisecond of the mark counts as read.
    return db
        .scalar("SELECT COUNT(*) FROM chat_messages WHERE org_id = ? AND " + roomSql +
                    " AND is_deleted = 0 AND author_id IS NOT ? AND created_at > ?",
                values)
        .toInt();
}

HttpReply badges(RequestContext &ctx) {
    const QString orgId = ctx.request.queryValue("org");
    // Without a company there is no role to look up, so owner is false. The three counters kept
    // for owners then stay 0, chat stays 0, and the notifications are counted across companies.
    const QString role = orgId.isEmpty() ? QString() : rights::requireMember(ctx, orgId);
    const QString me = ctx.me().id;
    const bool owner = role == "owner";
    auto count = [&](const QString &sql, const QVariantList &values) { return ctx.db.scalar(sql, values).toInt(); };
    // This piece holds two question marks, so each query that uses it binds the user twice. EXISTS
    // is used rather than a join so that a task counts once, even when the user is both its
    // assignee and a co-worker.
    const QString mine =
        "(assignee_id = ? OR EXISTS (SELECT 1 FROM task_co_workers c WHERE c.task_id = tasks.id AND c.user_id = ?))";
    int chat = 0;
    if (!orgId.isEmpty()) {
        // The rooms are counted one by one and added up: 2 unread in the company room and 0 and 3
        // in two projects give 5.
        chat = unreadIn(ctx.db, orgId, "org", me);
        for (const QSqlRecord &p : ctx.db.all("SELECT id FROM projects WHERE org_id = ? AND kind = 'project'", {orgId}))
            chat += unreadIn(ctx.db, orgId, p.value(0).toString(), me);
    }
    // The values are bound by position, so a change in a condition needs the same change in its
    // list. With a company given, its notices and those of no company are counted. to_approve
    // leaves out the user's own tasks but keeps those with no assignee, because IS NOT is true for
    // null. In steps_to_check the last value is 1 for an owner, which makes the OR true for each
    // waiting step of the company; others get only the steps of projects they check.
    return jsonReply(QJsonObject{
        {"notifications",
         orgId.isEmpty()
             ? count(myNotices("COUNT(*)", " AND is_read = 0"), {me})
             : count(myNotices("COUNT(*)", " AND is_read = 0 AND (org_id = ? OR org_id IS NULL)"), {me, orgId})},
        {"to_do",
         count("SELECT COUNT(*) FROM tasks WHERE org_id = ? AND status = 'todo' AND is_declined = 0 AND " + mine,
               {orgId, me, me})},
        {"to_approve",
         count("SELECT COUNT(*) FROM tasks WHERE org_id = ? AND status = 'submitted' AND needs_approval = 1"
               " AND assignee_id IS NOT ? AND (created_by = ? OR EXISTS (SELECT 1 FROM projects p"
               " WHERE p.id = tasks.project_id AND (p.checker_id = ? OR p.manager_id = ?)))",
               {orgId, me, me, me, me})},
        {"declined", count("SELECT COUNT(*) FROM tasks WHERE org_id = ? AND status = 'todo' AND is_declined = 1"
                           " AND created_by = ?",
                           {orgId, me})},
        {"steps_to_check", count("SELECT COUNT(*) FROM plan_steps s JOIN projects p ON p.id = s.project_id"
                                 " WHERE p.org_id = ? AND s.state = 'waiting_check' AND (p.checker_id = ? OR ?)",
                                 {orgId, me, owner ? 1 : 0})},
        {"purchases_to_approve",
         owner ? count("SELECT COUNT(*) FROM purchases WHERE org_id = ? AND status = 'requested'", {orgId}) : 0},
        {"expenses_to_pay",
         owner ? count("SELECT COUNT(*) FROM expenses WHERE org_id = ? AND status = 'submitted'", {orgId}) : 0},
        {"join_requests",
         owner ? count("SELECT COUNT(*) FROM join_requests WHERE org_id = ? AND status = 'pending'", {orgId}) : 0},
        {"chat", chat}});
}

HttpReply notifications(RequestContext &ctx) {
    const QString me = ctx.me().id;
    QJsonArray items;
    // The whole list is built before it is paged, as pagedReply needs it to give the total count
    // and to cut out the page.
    for (const QSqlRecord &n : ctx.db.all(myNotices("*", " ORDER BY created_at DESC"), {me}))
        items.append(work::notice(ctx.db, n));
    HttpReply reply = pagedReply(ctx.request, items);
    // pagedReply has already written its JSON as bytes, so the body is read back to add one more
    // key. unread covers the whole list and not just the page: with 120 notices, 105 of them
    // unread, and a page of 50, it is 105.
    QJsonObject page = QJsonDocument::fromJson(reply.body).object();
    page.insert("unread", ctx.db.scalar(myNotices("COUNT(*)", " AND is_read = 0"), {me}).toInt());
    return jsonReply(page);
}

HttpReply search(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    // The membership check stands before the answer to an empty search, so that answer goes
    // through it as well.
    rights::requireMember(ctx, orgId);
    const QString q = ctx.request.queryValue("q").trimmed();
    QJsonArray tasks, projects, people, purchases, quotations, meetings;
    // The lists are captured by reference, so one closure serves both the early answer, with the
    // lists still empty, and the last one, when they are filled. The client finds the same six
    // keys either way.
    const auto found = [&] {
        return jsonReply(QJsonObject{{"tasks", tasks},
                                     {"projects", projects},
                                     {"people", people},
                                     {"purchases", purchases},
                                     {"quotations", quotations},
                                     {"meetings", meetings}});
    };
    // The text was trimmed, so spaces alone end here too and the tables are not searched.
    if (q.isEmpty()) return found();
    // The pattern belongs with the ESCAPE clause of the queries below: a % or _ with a backslash
    // before it is matched as a plain character. A new LIKE needs the same clause and its own copy
    // of the pattern among the values.
    const QString like = work::likeContains(q);
    // The limit holds for each list on its own, so one answer has up to 120 records. Nothing in it
    // tells whether a list was cut short.
    const int limit = 20;
    // The tasks changed last come first, so the limit drops those that have been still the
    // longest.
    for (const QSqlRecord &t : ctx.db.all(
             "SELECT * FROM tasks WHERE org_id = ? AND (title LIKE ? ESCAPE '\\' OR description LIKE ? ESCAPE '\\')"
             " ORDER BY updated_at DESC LIMIT ?",
             {orgId, like, like, limit}))
        tasks.append(QJsonObject{{"id", t.value("id").toString()},
                                 {"number", t.value("number").toInt()},
                                 {"title", t.value("title").toString()},
                                 {"status", t.value("status").toString()},
                                 {"project", work::projectRef(ctx.db, t.value("project_id").toString())},
                                 {"assignee", records::userBrief(ctx.db, t.value("assignee_id").toString())}});
    for (const QSqlRecord &p :
         ctx.db.all("SELECT * FROM projects WHERE org_id = ? AND kind = 'project'"
                    " AND (name LIKE ? ESCAPE '\\' OR client LIKE ? ESCAPE '\\') ORDER BY name LIMIT ?",
                    {orgId, like, like, limit}))
        projects.append(QJsonObject{{"id", p.value("id").toString()},
                                    {"name", p.value("name").toString()},
                                    {"client", p.value("client").toString()},
                                    {"color", p.value("color").toString()},
                                    {"status", p.value("status").toString()}});
    // A first name, a space and the start of a last name match neither column alone, so the two
    // are also tried joined together. The join limits the result to this company's members and
    // brings the role each has here. There are five LIKEs, so the pattern is bound five times.
    for (const QSqlRecord &u : ctx.db.all(
             "SELECT u.*, m.role AS role FROM users u JOIN memberships m ON m.user_id = u.id WHERE m.org_id = ?"
             " AND (u.first_name LIKE ? ESCAPE '\\' OR u.last_name LIKE ? ESCAPE '\\' OR u.email LIKE ? ESCAPE '\\'"
             " OR (u.first_name || ' ' || u.last_name) LIKE ? ESCAPE '\\' OR u.job_title LIKE ? ESCAPE '\\')"
             " ORDER BY u.first_name, u.last_name LIMIT ?",
             {orgId, like, like, like, like, like, limit})) {
        QJsonObject person = records::userBrief(u);
        person.insert("job_title", u.value("job_title").toString());
        person.insert("role", u.value("role").toString());
        people.append(person);
    }
    // A number must match in full and is compared with q itself, not with the pattern: "12" finds
    // number 12 but not 112, unless the title or the vendor has it.
    for (const QSqlRecord &p : ctx.db.all(
             "SELECT * FROM purchases WHERE org_id = ? AND (title LIKE ? ESCAPE '\\' OR vendor LIKE ? ESCAPE '\\'"
             " OR CAST(number AS TEXT) = ?) ORDER BY number DESC LIMIT ?",
             {orgId, like, like, q, limit}))
        purchases.append(QJsonObject{{"id", p.value("id").toString()},
                                     {"number", p.value("number").toInt()},
                                     {"title", p.value("title").toString()},
                                     {"status", p.value("status").toString()},
                                     {"vendor", p.value("vendor").toString()}});
    // The same rule for numbers holds here, with the client searched in place of the vendor.
    for (const QSqlRecord &qu : ctx.db.all(
             "SELECT * FROM quotations WHERE org_id = ? AND (title LIKE ? ESCAPE '\\' OR client LIKE ? ESCAPE '\\'"
             " OR CAST(number AS TEXT) = ?) ORDER BY number DESC LIMIT ?",
             {orgId, like, like, q, limit}))
        quotations.append(QJsonObject{{"id", qu.value("id").toString()},
                                      {"number", qu.value("number").toInt()},
                                      {"title", qu.value("title").toString()},
                                      {"client", qu.value("client").toString()},
                                      {"status", qu.value("status").toString()}});
    // The company is reached through the meeting's project. Without the join and its org_id test,
    // meetings of other companies would be found.
    for (const QSqlRecord &m :
         ctx.db.all("SELECT m.* FROM meetings m JOIN projects p ON p.id = m.project_id WHERE p.org_id = ?"
                    " AND (m.title LIKE ? ESCAPE '\\' OR m.points LIKE ? ESCAPE '\\' OR m.decisions LIKE ? ESCAPE '\\')"
                    " ORDER BY m.held_on DESC LIMIT ?",
                    {orgId, like, like, like, limit}))
        meetings.append(QJsonObject{{"id", m.value("id").toString()},
                                    {"held_on", m.value("held_on").toString()},
                                    {"title", m.value("title").toString()},
                                    {"project", work::projectRef(ctx.db, m.value("project_id").toString())}});
    return found();
}

QJsonValue lastMessage(Database &db, const QString &orgId, const QString &projectId) {
    // Removed messages are not filtered out, so the newest one is given even if it was removed,
    // though unreadIn does not count it. The rowid settles a tie in created_at, in the same order
    // as the pages of messagePage. An empty room gives null.
    const auto row = projectId.isEmpty() ? db.one("SELECT * FROM chat_messages WHERE org_id = ? AND project_id IS NULL"
                                                  " ORDER BY created_at DESC, rowid DESC LIMIT 1",
                                                  {orgId})
                                         : db.one("SELECT * FROM chat_messages WHERE org_id = ? AND project_id = ?"
                                                  " ORDER BY created_at DESC, rowid DESC LIMIT 1",
                                                  {orgId, projectId});
    return row ? QJsonValue(work::chatMessage(db, *row)) : QJsonValue(QJsonValue::Null);
}

HttpReply chatRooms(RequestContext &ctx) {
    const QString orgId = ctx.request.queryValue("org");
    // Unlike the badges, the room list has no meaning without a company, so a missing one is a
    // field error.
    if (orgId.isEmpty()) throw Refusal::field("org", "This field is required.");
    rights::requireMember(ctx, orgId);
    const QString me = ctx.me().id;
    QJsonArray out;
    // The company room stands first and is there even when nothing was written in it. Its project
    // is null, which is how a client tells it from the project rooms.
    out.append(QJsonObject{{"org", orgId},
                           {"project", QJsonValue::Null},
                           {"title", ctx.db.scalar("SELECT name FROM orgs WHERE id = ?", {orgId}).toString()},
                           {"unread", unreadIn(ctx.db, orgId, "org", me)},
                           {"last_message", lastMessage(ctx.db, orgId, {})}});
    // Closed projects are left out of the list. Their messages stay in the table, and projectRoom
    // does not look at the status.
    for (const QSqlRecord &p : ctx.db.all("SELECT id, name FROM projects WHERE org_id = ? AND kind = 'project'"
                                          " AND status <> 'closed' ORDER BY name",
                                          {orgId})) {
        const QString pid = p.value("id").toString();
        out.append(QJsonObject{{"org", orgId},
                               {"project", work::projectRef(ctx.db, pid)},
                               {"title", p.value("name").toString()},
                               {"unread", unreadIn(ctx.db, orgId, pid, me)},
                               {"last_message", lastMessage(ctx.db, orgId, pid)}});
    }
    return jsonReply(out);
}

// One chat room: the company's ("org") or a project's. Every member of the company
// may read it, write into it and mark it read.
struct Room {
    QString orgId;
    // This field alone decides which kind of room it is. orgId is filled in for both kinds, since
    // the queries and the events of a project's room use it as well.
    QString projectId; // empty for the company room
    QString role; // the user's role in the company

    // The name of the room in chat_reads; unreadIn is given the same texts.
    QString key() const { return projectId.isEmpty() ? QString("org") : projectId; }
    // The prefix keeps the topics of companies and projects apart, whatever their ids look like.
    QString topic() const { return projectId.isEmpty() ? "org:" + orgId : "project:" + projectId; }
    // The room's part of a WHERE clause; its values go after org_id's.
    QString where() const {
        // The clause has one question mark for the company room and two for a project's, and
        // values() gives exactly as many in the same order. Change the two together.
        return projectId.isEmpty() ? "org_id = ? AND project_id IS NULL" : "org_id = ? AND project_id = ?";
    }
    QVariantList values() const { return projectId.isEmpty() ? QVariantList{orgId} : QVariantList{orgId, projectId}; }
};

Room orgRoom(RequestContext &ctx) {
    const QString orgId = ctx.param("org");
    return {orgId, {}, rights::requireMember(ctx, orgId)};
}

Room projectRoom(RequestContext &ctx) {
    // The ids are taken from the row that was found, not from the request, so the company is the
    // one the project belongs to and the role is the user's role there.
    const auto found = work::findInOrg(ctx, "projects", ctx.param("project"));
    return {found.row.value("org_id").toString(), found.row.value("id").toString(), found.role};
}

// Messages sent within one millisecond share created_at; rowid keeps their order.
const char *const kNewestFirst = " ORDER BY created_at DESC, rowid DESC";

// One page of a room, newest first; before=<message id> pages back from that message.
HttpReply messagePage(RequestContext &ctx, const Room &room) {
    QString sql = "SELECT * FROM chat_messages WHERE " + room.where();
    QVariantList values = room.values();
    const QString before = ctx.request.queryValue("before");
    // The pair is compared as a whole, in the order the page is sorted by. Two messages of the
    // same millisecond with rowids 7 and 8 are thus neither skipped nor repeated: before the one
    // with 8 comes the one with 7. The room is tested inside the subquery too, so an id from
    // another room gives no pair to compare with and the page is empty.
    if (!before.isEmpty()) {
        sql += " AND (created_at, rowid) < (SELECT created_at, rowid FROM chat_messages WHERE id = ? AND " +
               room.where() + ")";
        values.append(before);
        // For a project's room the values now run company, project, message, company, project, and
        // the limit comes last.
        values.append(room.values());
    }
    const int size = 30;
    // One row more than a page is asked for: if 31 come back there is an older page, and only 30
    // are sent. This saves a separate count.
    values.append(size + 1);
    const auto rows = ctx.db.all(sql + kNewestFirst + " LIMIT ?", values);
    QJsonArray results;
    for (qsizetype i = 0; i < rows.size() && i < size; ++i) results.append(work::chatMessage(ctx.db, rows.at(i)));
    return jsonReply(QJsonObject{{"results", results}, {"has_more", rows.size() > size}});
}

// Chat events go to the room's topic and to every member of the company, so the room
// list and the badges follow rooms that are not open; each socket gets one copy.
void publishToRoom(RequestContext &ctx, const Room &room, const QString &type, const QVariantMap &extra) {
    QVariantMap data = extra;
    // The room's ids are put in after the copy, so they win over keys of the same name in extra. A
    // missing project_id means the company room.
    data.insert("org_id", room.orgId);
    if (!room.projectId.isEmpty()) data.insert("project_id", room.projectId);
    // The members are read anew for each event, so someone who has just joined or left is counted
    // rightly.
    QStringList members;
    for (const QSqlRecord &m : ctx.db.all("SELECT user_id FROM memberships WHERE org_id = ?", {room.orgId}))
        members.append(m.value(0).toString());
    ctx.live().publishToTopicAndUsers(room.topic(), members, type, data);
}

QJsonObject messageById(RequestContext &ctx, const QString &id) {
    // The result is used without a test, so the id must be that of an existing row. The callers
    // pass one they have just inserted or found.
    return work::chatMessage(ctx.db, *ctx.db.one("SELECT * FROM chat_messages WHERE id = ?", {id}));
}

// A text message as JSON {"body"}, or a file as multipart with "file" and an optional "body".
HttpReply postMessage(RequestContext &ctx, const Room &room) {
    QString body;
    QString fileId;
    if (ctx.request.header("Content-Type").trimmed().toLower().startsWith("multipart/")) {
        const QList<MultipartPart> parts = ctx.parts();
        // The text is optional beside a file, so a missing one stays empty; if it was sent twice,
        // the last one counts. A part named "body" that carries a file name is not taken as text.
        for (const MultipartPart &p : parts)
            if (p.name == "body" && !p.isFile()) body = QString::fromUtf8(p.data);
        // filePart throws before anything is stored when the form has no file. The file is stored
        // before the message because the message's row needs its id.
        const MultipartPart file = files::filePart(parts);
        fileId = files::store(ctx, file, room.orgId).value("id").toString();
    } else {
        FieldErrors errors;
        // A message without a file must have some text, so spaces alone are refused.
        body = textField(ctx.body, "body", errors, true);
        errors.throwIfAny();
    }
    const QString id = newId();
    // A company message gets a real null as its project, because Room::where() finds those rows
    // with IS NULL. An absent file is null as well, which editMessage tests for.
    ctx.db.run("INSERT INTO chat_messages (id, org_id, project_id, author_id, body, file_id, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?, ?)",
               {id, room.orgId, room.projectId.isEmpty() ? QVariant() : QVariant(room.projectId), ctx.me().id, body,
                fileId.isEmpty() ? QVariant() : QVariant(fileId), isoTime(ctx.now())});
    // The message is read back after the insert, so the reply and the event carry the same record,
    // with the values the table itself filled in.
    const QJsonObject message = messageById(ctx, id);
    publishToRoom(ctx, room, "chat.message", {{"message", message.toVariantMap()}});
    return jsonReply(message, 201);
}

HttpReply markRead(RequestContext &ctx, const Room &room) {
    const QString me = ctx.me().id;
    // REPLACE lets the new time take the place of the old one where the table's key covers user,
    // company and room. The time is the server's, in the form that created_at has.
    ctx.db.run("INSERT OR REPLACE INTO chat_reads (user_id, org_id, room, read_at) VALUES (?, ?, ?, ?)",
               {me, room.orgId, room.key(), isoTime(ctx.now())});
    // The user's other windows follow the read mark; nobody else needs to know.
    QVariantMap data{{"org_id", room.orgId}};
    if (!room.projectId.isEmpty()) data.insert("project_id", room.projectId);
    ctx.live().publishToUser(me, "chat.read", data);
    return jsonReply(QJsonObject{});
}

QSqlRecord messageIn(RequestContext &ctx, const Room &room) {
    // The id alone is not enough: the message must also be in the room of the address, for which
    // the user's role was looked up. One from another room is answered like one that does not
    // exist.
    QVariantList values{ctx.param("message")};
    values.append(room.values());
    const auto row = ctx.db.one("SELECT * FROM chat_messages WHERE id = ? AND " + room.where(), values);
    if (!row) throw Refusal::notFound();
    return *row;
}

// Who the user is to a message, as the "chat_message" rights name them.
QStringList messageRoles(RequestContext &ctx, const Room &room, const QSqlRecord &m) {
    QStringList roles{room.role};
    // The role in the company and "author" stand side by side, so a right given to either of them
    // is enough.
    if (m.value("author_id").toString() == ctx.me().id) roles << "author";
    return roles;
}

// Its author may change the text of a message that is still there.
HttpReply editMessage(RequestContext &ctx, const Room &room) {
    const QSqlRecord m = messageIn(ctx, room);
    const QStringList roles = messageRoles(ctx, room, m);
    // The right is checked before the state, so a user who may not edit is refused for that reason
    // and is not told that the message was removed.
    rights::requireAny("chat_message", "*", roles, "edit");
    if (m.value("is_deleted").toInt() != 0)
        throw rights::refusal("chat_message", roles, "edit", "This message was removed.");
    FieldErrors errors;
    // The text may be emptied only when the message has a file to show; without one it is
    // required, as in postMessage.
    const QString body = textField(ctx.body, "body", errors, m.value("file_id").isNull());
    errors.throwIfAny();
    const QString id = m.value("id").toString();
    ctx.db.run("UPDATE chat_messages SET body = ?, edited_at = ? WHERE id = ?", {body, isoTime(ctx.now()), id});
    const QJsonObject message = messageById(ctx, id);
    publishToRoom(ctx, room, "chat.changed", {{"message", message.toVariantMap()}});
    return jsonReply(message);
}

// Its author or the company's owner may remove a message; it stays in the room as removed.
HttpReply removeMessage(RequestContext &ctx, const Room &room) {
    const QSqlRecord m = messageIn(ctx, room);
    rights::requireAny("chat_message", "*", messageRoles(ctx, room, m), "remove");
    const QString id = m.value("id").toString();
    // Removing a message twice does no harm: the second call changes nothing, sends no event and
    // gives the same removed message back.
    if (m.value("is_deleted").toInt() == 0) {
        // Its file goes with it: nobody downloads it any more.
        ctx.db.run("UPDATE chat_messages SET is_deleted = 1, file_id = NULL WHERE id = ?", {id});
        // The order matters. forgetIfUnheld counts the messages that still hold the file, so this
        // one must have let go first, or the file would stay. m was read before the update and
        // still has the file's id.
        if (!m.value("file_id").isNull()) files::forgetIfUnheld(ctx.server, m.value("file_id").toString());
        publishToRoom(ctx, room, "chat.changed", {{"message", messageById(ctx, id).toVariantMap()}});
    }
    return jsonReply(messageById(ctx, id));
}

// Marks the caller's own notifications read: the listed ids (others' are ignored)
// or all of them.
HttpReply markNotificationsRead(RequestContext &ctx) {
    const QString me = ctx.me().id;
    // When "all" is true the ids are not looked at, so a wrong list beside it is not refused.
    if (ctx.body.value("all").toBool()) {
        ctx.db.run("UPDATE notifications SET is_read = 1 WHERE user_id = ? AND is_read = 0", {me});
    } else {
        const QJsonValue ids = ctx.body.value("ids");
        // A missing list and one with a number in it are both refused before a row is touched. An
        // empty list passes and changes nothing.
        bool texts = ids.isArray();
        for (const QJsonValue &id : ids.toArray()) texts = texts && id.isString();
        if (!texts) throw Refusal::field("ids", "Give a list of notification ids.");
        // The updates run in one transaction. The user's id in each of them makes a foreign or
        // unknown id match no row.
        ctx.db.transaction([&] {
            for (const QJsonValue &id : ids.toArray())
                ctx.db.run("UPDATE notifications SET is_read = 1 WHERE id = ? AND user_id = ?", {id.toString(), me});
        });
    }
    // The count is made after the updates and by the rule of the list and the badges, so notices
    // of companies the user has left are not in it. The event brings the same number to the user's
    // other windows.
    const int unread = ctx.db.scalar(myNotices("COUNT(*)", " AND is_read = 0"), {me}).toInt();
    ctx.live().publishToUser(me, "notifications.read", {{"unread", unread}});
    return jsonReply(QJsonObject{{"unread", unread}});
}

} // namespace

void addInboxRoutes(StandinRouter &router) {
    router.add("GET", "/me/badges/", badges);
    router.add("GET", "/me/notifications/", notifications);
    // This is the one route of the first five that changes data, so it is the one wrapped in
    // writes::path.
    router.add("POST", "/me/notifications/read/", writes::path(markNotificationsRead));
    router.add("GET", "/orgs/{org}/search/", search);
    router.add("GET", "/me/chat/rooms/", chatRooms);
    using RoomHandler = HttpReply (*)(RequestContext &, const Room &);
    // Each of the two kinds of room is paired with each of the five actions, which makes ten
    // routes: GET "/messages/" becomes "/orgs/{org}/chat/messages/" and
    // "/projects/{project}/chat/messages/". The names in braces must be those that orgRoom,
    // projectRoom and messageIn ask for.
    const std::pair<const char *, Room (*)(RequestContext &)> rooms[] = {{"/orgs/{org}/chat", orgRoom},
                                                                         {"/projects/{project}/chat", projectRoom}};
    const std::tuple<const char *, const char *, RoomHandler> actions[] = {
        {"GET", "/messages/", messagePage},
        {"POST", "/messages/", postMessage},
        {"POST", "/read/", markRead},
        {"PATCH", "/messages/{message}/", editMessage},
        {"DELETE", "/messages/{message}/", removeMessage},
    };
    for (const auto &[base, room] : rooms)
        for (const auto &[method, path, handler] : actions)
            router.add(method, QLatin1String(base) + QLatin1String(path),
                       [room, handler, write = QByteArray(method) != "GET"](RequestContext &ctx) {
                           if (!write) return handler(ctx, room(ctx));
                           // The room is looked up inside the write path, so the membership check
                           // and the handler run under the same call.
                           return writes::run(ctx, [&] { return handler(ctx, room(ctx)); });
                       });
}
