#include "file_types.h"

#include <QHash>

std::optional<KnownFileType> fileTypeByExtension(const QString &extension) {
    static const QHash<QString, KnownFileType> table = {
        {QStringLiteral("jpg"), {"image/jpeg", FileKind::image}},
        {QStringLiteral("jpeg"), {"image/jpeg", FileKind::image}},
        {QStringLiteral("png"), {"image/png", FileKind::image}},
        {QStringLiteral("webp"), {"image/webp", FileKind::image}},
        {QStringLiteral("gif"), {"image/gif", FileKind::image}},
        {QStringLiteral("pdf"), {"application/pdf", FileKind::document}},
        {QStringLiteral("txt"), {"text/plain", FileKind::document}},
        {QStringLiteral("csv"), {"text/csv", FileKind::document}},
        {QStringLiteral("doc"), {"application/msword", FileKind::document}},
        {QStringLiteral("docx"),
         {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", FileKind::document}},
        {QStringLiteral("xls"), {"application/vnd.ms-excel", FileKind::document}},
        {QStringLiteral("xlsx"),
         {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", FileKind::document}},
        {QStringLiteral("dwg"), {"application/acad", FileKind::document}},
        {QStringLiteral("dxf"), {"application/dxf", FileKind::document}},
        // Opening an archive shows what is inside, programs included.
        {QStringLiteral("zip"), {"application/zip", FileKind::archive}},
    };
    if (const auto it = table.constFind(extension.toLower()); it != table.constEnd()) return *it;
    return std::nullopt;
}

std::optional<KnownFileType> fileTypeOf(const QString &fileName) {
    QString name = fileName;
    while (!name.isEmpty() && (name.back() == u'.' || name.back() == u' ')) name.chop(1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return std::nullopt;
    return fileTypeByExtension(name.mid(dot + 1));
}
