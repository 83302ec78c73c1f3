#pragma once
// The file types the client knows by name: the content type an upload sends,
// and which of them may be handed to this computer's opener (documents and
// images). One table for both, so a type is either known or not.
#include <QByteArray>
#include <QString>
#include <optional>

enum class FileKind { image, document, archive };

struct KnownFileType {
    QByteArray contentType;
    FileKind kind;
};

// By extension, without the dot, case-insensitively; none for an unknown one.
std::optional<KnownFileType> fileTypeByExtension(const QString &extension);

// By a file's name, judged as Windows would open it: after trailing dots and
// spaces (which it drops), by the part after the last dot; none for a name
// without a known extension.
std::optional<KnownFileType> fileTypeOf(const QString &fileName);
