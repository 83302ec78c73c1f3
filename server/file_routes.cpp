/*
 * Writes uploaded bytes to the files folder and a row about them to the files table, and later
 * decides who gets them back. The row's stored_name leads to the bytes, while the client's own
 * name is kept only to be shown. An upload goes through filePart and store; download reads the
 * row, weighs the rights of the records that hold the file, then sends the bytes. forgetIfUnheld
 * undoes a store, so it has to run after the holding record has let go. Its list of holding tables
 * and the one in mayRead must stay in step.
 */
#include "files.h"
#include "records.h"
#include "rights.h"
#include "role_rules.h"
#include "router.h"
#include "standin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QSqlRecord>

namespace files {

QString store(StandinServer &server, const QString &orgId, const QString &userId, const QString &name,
              const QByteArray &contentType, const QByteArray &data) {
    const QString id = newId();
    const QString storedName = id + ".bin";
    QFile out(QDir(server.filesDir()).filePath(storedName));
    // write gives the number of bytes taken, or -1 on an error, so anything but the full size
    // counts as a failure. The throw comes before the INSERT, so no row is made for it.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        throw Refusal{500, "server_error", "The file could not be stored.", {}};
    out.close();
    QByteArray type = contentType.trimmed();
    // application/octet-stream says no more than an absent type, so both lead to a guess. The
    // guess looks at the extension only, never at the bytes: "a.pdf" gives application/pdf.
    if (type.isEmpty() || type == "application/octet-stream") {
        const QString guessed = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        type = guessed.isEmpty() ? QByteArray("application/octet-stream") : guessed.toUtf8();
    }
    // Only the base name is kept: a path sent as a file name means nothing here.
    const QString cleanName = QFileInfo(QString(name).replace('\\', '/')).fileName();
    // A name that ends in a slash, such as "docs/", has an empty base name and is recorded as
    // "file".
    server.db().run("INSERT INTO files (id, org_id, name, size, content_type, stored_name, uploaded_by, created_at)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, orgId, cleanName.isEmpty() ? QString("file") : cleanName, data.size(), QString::fromUtf8(type),
                     storedName, userId, isoTime(server.now())});
    return id;
}

QJsonObject store(RequestContext &ctx, const MultipartPart &part, const QString &orgId) {
    const QString id = store(ctx.server, orgId, ctx.me().id, part.fileName, part.contentType, part.data);
    return records::storedFile(ctx.db, id);
}

MultipartPart filePart(const QList<MultipartPart> &parts, const QString &field) {
    // The first match wins, and a plain text field of the same name is passed over because it has
    // no file name.
    for (const MultipartPart &p : parts)
        if (p.name == field && p.isFile()) return p;
    throw Refusal::field(field, "Choose a file.");
}

void forgetIfUnheld(StandinServer &server, const QString &fileId) {
    Database &db = server.db();
    const QVariantList id{fileId};
    // stored_name is read first, since it is needed after the row is gone. An unknown id, or a
    // second call for the same file, ends quietly here.
    const auto row = db.one("SELECT stored_name FROM files WHERE id = ?", id);
    if (!row) return;
    // Every record that may hold a file, as the download's rights read them.
    for (const char *holders : {"SELECT COUNT(*) FROM record_files WHERE file_id = ?",
                                "SELECT COUNT(*) FROM task_attachments WHERE file_id = ?",
                                "SELECT COUNT(*) FROM chat_messages WHERE file_id = ? AND is_deleted = 0",
                                "SELECT COUNT(*) FROM projects WHERE po_file_id = ?"})
        if (db.scalar(holders, id).toInt() > 0) return;
    // The row goes before the bytes: if the removal on disk fails, a stray file is left rather
    // than a row that leads nowhere.
    db.run("DELETE FROM files WHERE id = ?", id);
    QFile::remove(QDir(server.filesDir()).filePath(row->value("stored_name").toString()));
}

} // namespace files

namespace {

// Types a download keeps: documents and images of known kinds. Anything else (pages and
// scripts a browser would run, say) goes out as plain bytes.
bool keepsItsType(const QByteArray &type) {
    static const QSet<QByteArray> allowed = {
        "application/pdf",
        "image/jpeg",
        "image/png",
        "image/gif",
        "image/webp",
        "text/plain",
        "text/csv",
        "application/msword",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application/vnd.ms-excel",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    };
    // The whole text must match, so " Image/PNG " is kept but "text/plain; charset=utf-8" is sent
    // as plain bytes.
    return allowed.contains(type.trimmed().toLower());
}

// A file is read by the rights of the records it belongs to (any one of them is
// enough, the "file" rights by what holds it); a file that belongs to none only by who
// uploaded it.
bool mayRead(RequestContext &ctx, const QSqlRecord &file, const QString &role) {
    const QString me = ctx.me().id;
    const QVariant id = file.value("id");
    const QStringList member{"member", role};
    auto reads = [&](const QString &holder, const QStringList &roles) {
        return rights::allowsAny("file", holder, roles, "read");
    };
    bool held = false;
    for (const QSqlRecord &r : ctx.db.all("SELECT owner_kind, owner_id FROM record_files WHERE file_id = ?", {id})) {
        held = true;
        const QString holder = r.value("owner_kind").toString();
        // The roles start afresh for each holder, so being the claimant of one expense gives
        // nothing on the next record.
        QStringList roles = member;
        if (holder == "expense")
            if (const auto claim = ctx.db.one("SELECT user_id FROM expenses WHERE id = ?", {r.value("owner_id")});
                claim && claim->value("user_id").toString() == me)
                roles << "claimant";
        if (reads(holder, roles)) return true;
    }
    // Here the right to see the project's money decides, not the "file" rights.
    for (const QSqlRecord &p : ctx.db.all("SELECT * FROM projects WHERE po_file_id = ?", {id})) {
        held = true;
        if (work::actions(ctx.db, "project", p, me).contains("see_money")) return true;
    }
    if (ctx.db.scalar("SELECT COUNT(*) FROM task_attachments WHERE file_id = ?", {id}).toInt() > 0 &&
        reads("task", member))
        return true;
    if (ctx.db.scalar("SELECT COUNT(*) FROM chat_messages WHERE file_id = ? AND is_deleted = 0", {id}).toInt() > 0 &&
        reads("chat", member))
        return true;
    // Once a record_files row or a project was found, its no is final, even to the uploader.
    return !held && reads("none", file.value("uploaded_by").toString() == me ? QStringList{"uploader"} : QStringList{});
}

HttpReply download(RequestContext &ctx) {
    const auto row = ctx.db.one("SELECT * FROM files WHERE id = ?", {ctx.param("file")});
    if (!row) throw Refusal::notFound();
    const QString orgId = row->value("org_id").toString();
    // A file of no company has no roles to weigh, so only its uploader gets it.
    if (!orgId.isEmpty()) {
        // A file the user may not read is not even confirmed to exist.
        if (!mayRead(ctx, *row, rights::requireMember(ctx, orgId))) throw Refusal::notFound();
    } else if (row->value("uploaded_by").toString() != ctx.me().id) {
        throw Refusal::notFound();
    }
    QFile f(QDir(ctx.server.filesDir()).filePath(row->value("stored_name").toString()));
    // The row can outlive its bytes; that is a 404 too, with its own message.
    if (!f.open(QIODevice::ReadOnly)) throw Refusal::notFound("The file is gone.");
    HttpReply reply;
    reply.body = f.readAll();
    const QByteArray type = row->value("content_type").toByteArray();
    reply.contentType = keepsItsType(type) ? type : QByteArray("application/octet-stream");
    QString name = row->value("name").toString();
    // A quote would end the filename early and a line break would end the header, as replyHead
    // writes header values unescaped.
    name.remove('"').remove('\r').remove('\n');
    reply.extraHeaders.append({"Content-Disposition", "attachment; filename=\"" + name.toUtf8() + "\""});
    // Without nosniff a browser might guess a type from the bytes and undo the choice made by
    // keepsItsType.
    reply.extraHeaders.append({QByteArray("X-Content-Type-Options"), QByteArray("nosniff")});
    return reply;
}

} // namespace

void addFileRoutes(StandinRouter &router) { router.add("GET", "/files/{file}/download/", download); }
