/*
 * Builds the paths of the server's task lists, and tests whether a path that came from elsewhere
 * has one of the same three shapes.
 */
#include "data/task_list_paths.h"

#include "data/server_path.h"

#include <QRegularExpression>

namespace task_lists {

QString mine() { return serverPath("/me/tasks/"); }

QString mineOpen() { return serverPath("/me/tasks/?state=open"); }

// The bucket is a QString, so serverPath sends it through pathSegment; the literal before it goes
// in as written.
QString mineIn(const QString &bucket) { return serverPath("/me/tasks/?bucket=", bucket); }

QString orgOpen(const QString &orgId) { return serverPath("/orgs/", orgId, "/tasks/?state=open"); }

QString projectOpen(const QString &projectId) { return serverPath("/projects/", projectId, "/tasks/?state=open"); }

QString projectIn(const QString &projectId, const QString &filter) {
    if (filter == QLatin1String("done")) return serverPath("/projects/", projectId, "/tasks/?status=done");
    return projectOpen(projectId);
}

QString ofStep(const QString &projectId, const QString &stepId) {
    return serverPath("/projects/", projectId, "/tasks/?step=", stepId);
}

} // namespace task_lists

bool isTaskListPath(const QString &path) {
    // Built once, on the first call. An id is letters, digits, "_" or "-", so
    // "/orgs/a1/tasks/?state=open" matches, while "/orgs/a/b/tasks/" and "/me/tasks/5/" do not.
    static const QRegularExpression allowed(
        QStringLiteral(R"(^/(me/tasks/|orgs/[A-Za-z0-9_-]+/tasks/|projects/[A-Za-z0-9_-]+/tasks/)(\?[^#]*)?$)"));
    return allowed.match(path).hasMatch();
}
