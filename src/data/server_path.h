#pragma once
// A request path on the server, built in one place: fixed parts as written,
// every other part (an id, a room key, a word chosen at run time) through
// pathSegment, so that nothing read from outside can add segments or climb.
//   serverPath("/purchases/", id, "/approve/")  ->  "/purchases/<id>/approve/"
#include "core/path_segment.h"

#include <QString>

namespace server_path_detail {
inline void append(QString &path, const char *fixed) { path += QLatin1String(fixed); }
inline void append(QString &path, QLatin1String fixed) { path += fixed; }
inline void append(QString &path, const QString &segment) { path += pathSegment(segment); }
} // namespace server_path_detail

template <typename... Parts> QString serverPath(const char *start, const Parts &...parts) {
    QString path = QLatin1String(start);
    (server_path_detail::append(path, parts), ...);
    return path;
}
