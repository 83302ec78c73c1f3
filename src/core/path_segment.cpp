#include "path_segment.h"

#include <QUrl>

QString pathSegment(const QString &segment) {
    QByteArray encoded = QUrl::toPercentEncoding(segment);
    // "." and ".." would climb the path; their dots go encoded.
    if (encoded == "." || encoded == "..") encoded.replace(".", "%2E");
    return QString::fromLatin1(encoded);
}
