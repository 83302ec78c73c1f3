#pragma once
// The one way an id goes into a path: a request path to the server
// ("/tasks/" + pathSegment(id) + "/", "?step=" + pathSegment(id)) and, through
// routes::pathWith, a location of the client's own router.
#include <QString>

// Percent-encodes one path segment or query value (an id, a room key, a name)
// so that it cannot add segments, a query or a fragment to the path it goes
// into, nor climb it ("." and ".." keep their dots encoded).
QString pathSegment(const QString &segment);
