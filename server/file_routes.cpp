#include "files.h"
#include "records.h"
#include "rights.h"
#include "router.h"
#include "standin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace files {

QString store(StandinServer &server, const QString &orgId, const QString &userId, const QString &name,
              const QByteArray &contentType, const QByteArray &data) {
    const QString id = newId();
    const QString storedName = id + ".bin";
    QFile out(QDir(server.filesDir()).filePath(storedName));
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
        throw Refusal{500, "server_error", "The file could not be stored.", {}};
    out.close();
    QByteArray type = contentType.trimmed();
    if (type.isEmpty() || type == "application/octet-stream") {
        const QString guessed = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        type = guessed.isEmpty() ? QByteArray("application/octet-stream") : guessed.toUtf8();
    }
    // Only the base name is kept: a path sent as a file name means nothing here.
    const QString cleanName = QFileInfo(QString(name).replace('\\', '/')).fileName();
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
    for (const MultipartPart &p : parts)
        if (p.name == field && p.isFile())
            return p;
    throw Refusal::field(field, "Choose a file.");
}

} // namespace files

namespace {

HttpReply download(RequestContext &ctx) {
    const auto row = ctx.db.one("SELECT * FROM files WHERE id = ?", {ctx.param("file")});
    if (!row)
        throw Refusal::notFound();
    const QString orgId = row->value("org_id").toString();
    if (!orgId.isEmpty())
        rights::requireMember(ctx, orgId);
    else if (row->value("uploaded_by").toString() != ctx.me().id)
        throw Refusal::notFound();
    QFile f(QDir(ctx.server.filesDir()).filePath(row->value("stored_name").toString()));
    if (!f.open(QIODevice::ReadOnly))
        throw Refusal::notFound("The file is gone.");
    HttpReply reply;
    reply.body = f.readAll();
    reply.contentType = row->value("content_type").toByteArray();
    QString name = row->value("name").toString();
    name.remove('"').remove('\r').remove('\n');
    reply.extraHeaders.append({"Content-Disposition", "attachment; filename=\"" + name.toUtf8() + "\""});
    return reply;
}

} // namespace

void addFileRoutes(StandinRouter &router) { router.add("GET", "/files/{file}/download/", download); }
