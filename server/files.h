#pragma once
// Stored files: uploads are kept in <data>/files/ under a generated name (never the
// name the client sent) and served back under /api/v1/files/<id>/download/.
#include "http_util.h"

#include <QJsonObject>

class StandinServer;
struct RequestContext;

namespace files {

// Stores the file part of an upload for a company; gives the StoredFile record.
QJsonObject store(RequestContext &ctx, const MultipartPart &part, const QString &orgId);
// The same without a request, for the demo seed and tests; gives the file id.
QString store(StandinServer &server, const QString &orgId, const QString &userId, const QString &name,
              const QByteArray &contentType, const QByteArray &data);
// The file part under the field name (such as "file" or "receipt"); throws a field
// refusal when the upload has none.
MultipartPart filePart(const QList<MultipartPart> &parts, const QString &field = "file");
// Deletes a stored file, its record and its bytes, once no record holds it any more
// (a removed chat message's file, say); a file still held elsewhere stays.
void forgetIfUnheld(StandinServer &server, const QString &fileId);

} // namespace files
