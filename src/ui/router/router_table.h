#pragma once
// The client's route table as data: every path, the screen it shows, the
// values that screen gets from the path and the query, and how the route is
// presented on wide windows. Matching takes the entries in table order.
#include "core/session_state.h"
#include "ui/scaffold/screen_scope.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

struct RouteDef {
    int entry = 0; // the top-level entry (0-based); the shell's five branches share one
    QString pattern; // "/task/:id"
    QString screen; // the screen class, the key of its factory
    bool plain = false; // gate routes and branch roots: a plain page in every window size
    PaneKind how = PaneKind::page;
    int width = 720; // the dialog's maximum width
    int branch = -1; // 0..4 for the shell's branch roots
    // The screen's values from the path parameters and the decoded query.
    std::function<QVariantMap(const QVariantMap &params, const QVariantMap &query)> values;
};

struct RouteMatch {
    const RouteDef *def = nullptr;
    QString location; // as asked, with its query
    QString path; // without the query
    QVariantMap params; // path parameters, decoded
    QVariantMap query; // decoded query values; a key is absent when the query lacks it
    QVariantMap values; // what the screen is created with

    explicit operator bool() const { return def != nullptr; }
    QString value(const QString &key) const { return values.value(key).toString(); }
    std::optional<QString> optional(const QString &key) const {
        return values.contains(key) ? std::optional<QString>(values.value(key).toString()) : std::nullopt;
    }
};

namespace routes {

inline constexpr int shellEntry = 6;
inline constexpr int branchCount = 5;
inline const char *const homePath = "/home";

// The 37 paths in table order (the shell's branches at entry 6).
const QList<RouteDef> &table();

// The path of a location (no query, no fragment).
QString pathOf(const QString &location);

// The first entry that matches the location, among those `include` accepts
// (all when not given); an empty match when none does.
RouteMatch match(const QString &location, const std::function<bool(const RouteDef &)> &include = {});

// The `lines` query of "/buy": split at commas, empty pieces dropped, first
// appearance kept; nothing trimmed.
QStringList parseLines(const QString &text);

// Where the session status sends a location's path; none to stay.
std::optional<QString> redirect(SessionStatus status, const QString &path);

bool isGatePath(const QString &path);
bool isSignInPath(const QString &path);

// A location with an id (or any value) as one escaped segment or query value
// ("/task/" + id + "/edit", "/buy?edit=" + id), escaped as pathSegment does,
// so that no id can change the location; the router decodes it again. Request
// paths to the server take pathSegment itself.
QString pathWith(const QString &prefix, const QString &id, const QString &suffix = {});

} // namespace routes
