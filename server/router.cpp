/*
 * Finds the handler for a request's method and path, and gives handlers the signed-in user, the
 * server's clock and the parts of an upload. Patterns and request paths are split alike, so they
 * are compared segment by segment. Routes are tried in the order they were added, so a literal
 * path must be added before a placeholder that also fits it.
 */
#include "router.h"

#include "standin.h"

#include <QUrl>

const AuthUser &RequestContext::me() const {
    if (!user) throw Refusal::unauthorized();
    return *user;
}

LiveHub &RequestContext::live() const { return server.live(); }

QDateTime RequestContext::now() const { return server.now(); }

qint64 RequestContext::nowMs() const { return server.now().toMSecsSinceEpoch(); }

QList<MultipartPart> RequestContext::parts() const {
    const auto parsed = parseMultipart(request.header("Content-Type"), request.body);
    if (!parsed) throw Refusal::badRequest("The upload could not be read.");
    return *parsed;
}

namespace {
QStringList splitPath(const QString &path) {
    // Keeps the closing slash significant: "/me/" and "/me" are different paths.
    QStringList pieces = path.split('/');
    // Only the leading empty piece goes: "/me/" gives "me" and "", "/me" just "me".
    if (!pieces.isEmpty() && pieces.first().isEmpty()) pieces.removeFirst();
    return pieces;
}

// Split first, then decode: an encoded "/" (%2F) stays inside its segment.
QStringList splitEncodedPath(const QString &encoded) {
    QStringList pieces = splitPath(encoded);
    for (QString &piece : pieces) piece = QUrl::fromPercentEncoding(piece.toUtf8());
    return pieces;
}
} // namespace

void StandinRouter::add(const QByteArray &method, const QString &pattern, Handler handler, Access access) {
    // An explicit access wins over the prefix; "/auth" without a closing slash still needs a user.
    if (access == Access::Default) access = pattern.startsWith("/auth/") ? Access::Public : Access::User;
    // match() compares methods exactly, so its caller must pass upper case.
    m_routes.append(Route{method.toUpper(), splitPath(pattern), std::move(handler), access});
}

StandinRouter::Match StandinRouter::match(const QByteArray &method, const QString &apiPath) const {
    const QStringList pieces = splitEncodedPath(apiPath);
    Match result;
    for (const Route &route : m_routes) {
        if (route.pieces.size() != pieces.size()) continue;
        QHash<QString, QString> params;
        bool ok = true;
        for (qsizetype i = 0; i < pieces.size() && ok; ++i) {
            const QString &p = route.pieces.at(i);
            if (p.startsWith('{') && p.endsWith('}')) {
                // An empty segment fills no placeholder: "/tasks/" does not fit "/tasks/{id}".
                if (pieces.at(i).isEmpty())
                    ok = false;
                else
                    params.insert(p.mid(1, p.size() - 2), pieces.at(i));
            } else {
                ok = p == pieces.at(i);
            }
        }
        if (!ok) continue;
        // Set before the method is compared, so a wrong method can be told from an unknown path.
        result.pathKnown = true;
        if (route.method == method) {
            // Points into m_routes, so adding routes afterwards can invalidate it.
            result.route = &route;
            result.params = params;
            return result;
        }
    }
    return result;
}
