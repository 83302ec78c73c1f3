/*
 * Builds the route table and answers two questions about a location: which screen it means, and
 * whether the session's status sends it elsewhere. match() cuts off the query, tries the table's
 * patterns in order and lets the entry that fits turn path parameters and query into the screen's
 * values. redirect() looks only at a path and a status; Router::resolve asks it first and matches
 * the path that comes out. The table is built on first use and stays unchanged, so matches can
 * point into it.
 */
#include "ui/router/router_table.h"

#include "core/path_segment.h"

#include <QUrl>
#include <QUrlQuery>

namespace routes {
namespace {

using Values = std::function<QVariantMap(const QVariantMap &, const QVariantMap &)>;

QVariantMap none(const QVariantMap &, const QVariantMap &) { return {}; }

// The path parameter is read as "id" and only the name given to the screen varies:
// "/stats/person/7" with the key "personId" yields personId = 7. The lambda keeps the bare
// pointer, so the key must be a string literal.
Values idOnly(const char *key = "id") {
    return [key](const QVariantMap &p, const QVariantMap &) {
        return QVariantMap{{QString::fromLatin1(key), p.value("id")}};
    };
}

// Copies the optional query texts that the screen takes; absent stays absent.
void copyKey(QVariantMap &out, const QVariantMap &q, const char *k) {
    // Leaving the key out, instead of storing an empty text, lets RouteMatch::optional tell "not
    // given" from "given but empty".
    const QString key = QString::fromLatin1(k);
    if (q.contains(key)) out.insert(key, q.value(key));
}

Values queries(std::initializer_list<const char *> keys) {
    // The array behind an initializer_list ends with the call, while the returned function lives
    // as long as the table, so the pointers are copied into a list that the lambda owns.
    QList<const char *> list(keys);
    return [list](const QVariantMap &, const QVariantMap &q) {
        QVariantMap out;
        for (const char *k : list) copyKey(out, q, k);
        return out;
    };
}

// Order is part of the data, because match() takes the first pattern that fits: a fixed path must
// stand before a pattern with a parameter in the same place.
QList<RouteDef> build() {
    QList<RouteDef> t;
    int entry = 0;
    auto add = [&](QString pattern, QString screen, bool plain, PaneKind how, Values values, int width = 720) {
        RouteDef s;
        // The counter is captured by reference and moves on with each call, so inserting a route
        // renumbers those after it. The six gate routes take 0 to 5, which is why shellEntry is 6.
        s.entry = entry++;
        s.pattern = std::move(pattern);
        s.screen = std::move(screen);
        s.plain = plain;
        s.how = how;
        s.width = width;
        s.values = std::move(values);
        t.append(s);
    };
    const auto page = PaneKind::page, slide = PaneKind::slide, dialog = PaneKind::dialog;

    add("/starting", "StartingScreen", true, page, none);
    add("/offline", "OfflineScreen", true, page, none);
    add("/signin", "SignInScreen", true, page, none);
    add("/join", "JoinScreen", true, page, none);
    add("/reset", "ResetPasswordScreen", true, page, none);
    add("/waiting", "WaitingScreen", true, page, none);

    // The shell: one entry, five branches, each with its root screen shown plainly.
    const char *branchPaths[] = {"/home", "/projects", "/buying", "/chat", "/more"};
    const char *branchScreens[] = {"HomeScreen", "ProjectsScreen", "PurchasesScreen", "ChatRoomsScreen", "MoreScreen"};
    // The loop index picks the path, the screen and the branch number, so both arrays need
    // branchCount items in the same order. Router uses that number as an index into its own
    // branches.
    for (int b = 0; b < branchCount; ++b) {
        RouteDef s;
        s.entry = shellEntry;
        s.pattern = QString::fromLatin1(branchPaths[b]);
        s.screen = QString::fromLatin1(branchScreens[b]);
        s.plain = true;
        s.branch = b;
        s.values = none;
        t.append(s);
    }
    // The branches were appended without add(), so the counter still stands at 6 here; moving it
    // to 7 keeps "/inbox" from sharing the shell's entry.
    entry = shellEntry + 1;

    add("/inbox", "InboxScreen", false, slide, none);
    add("/profile", "ProfileScreen", false, page, none);
    add("/tasks", "TaskListScreen", false, page, queries({"title", "path"}));
    // Must stay above "/task/:id", which would otherwise take "new" as an id.
    add("/task/new", "NewTaskScreen", false, dialog, queries({"project", "step", "quotation"}), 880);
    add("/task/:id", "TaskScreen", false, slide, idOnly());
    add("/project/start", "StartProjectScreen", false, page, queries({"quotation"}));
    // The default applies only when the key is absent: "/project/7" gives tab = "overview", while
    // "/project/7?tab=" gives an empty tab.
    add("/project/:id", "ProjectScreen", false, page, [](const QVariantMap &p, const QVariantMap &q) {
        return QVariantMap{{"id", p.value("id")},
                           {"tab", q.contains("tab") ? q.value("tab") : QVariant(QStringLiteral("overview"))}};
    });
    add("/project/:id/meetings", "MeetingsScreen", false, slide, idOnly());
    add("/project/:id/lists", "ProjectListsScreen", false, page, idOnly());
    add("/project/:id/money", "ProjectMoneyScreen", false, slide, idOnly());
    add("/project/:id/history", "PlanHistoryScreen", false, slide, idOnly());
    add("/step/:id", "StepScreen", false, slide, idOnly());
    add("/quotations", "QuotationsScreen", false, page, none);
    add("/quotation/:id", "QuotationScreen", false, slide, idOnly());
    add("/purchase/:id", "PurchaseScreen", false, slide, idOnly());
    // "project" and "edit" stay absent when not asked for, but "lines" is set in every case, as an
    // empty list when the query lacks it.
    add(
        "/buy", "AskToBuyScreen", false, dialog,
        [](const QVariantMap &, const QVariantMap &q) {
            QVariantMap out;
            copyKey(out, q, "project");
            copyKey(out, q, "edit");
            out.insert("lines", parseLines(q.value("lines").toString()));
            return out;
        },
        760);
    add("/expenses", "ExpensesScreen", false, page, none);
    add("/expenses/add", "AddExpenseScreen", false, dialog, queries({"project"}), 560);
    add("/expenses/pay", "ExpensesPayScreen", false, slide, none);
    add("/stats/me", "StatsScreen", false, page, none);
    add("/stats/people", "PeopleStatsScreen", false, page, none);
    add("/stats/person/:id", "StatsScreen", false, slide, idOnly("personId"));
    add("/money", "MoneyScreen", false, page, none);
    add("/people", "PeopleScreen", false, page, none);
    add("/standard-steps", "StandardStepsScreen", false, page, none);
    add("/chat/:room", "ChatRoomScreen", false, slide, [](const QVariantMap &p, const QVariantMap &q) {
        return QVariantMap{{"room", p.value("room")},
                           {"title", q.contains("title") ? q.value("title") : QVariant(QStringLiteral("Chat"))}};
    });
    return t;
}

// Matches one path against a pattern, filling the parameters.
bool matchPattern(const QString &pattern, const QString &path, QVariantMap &params) {
    // The pattern drops the empty piece before its first slash and the path loses that slash
    // below, so both count alike: "/task/:id" and "/task/5" have two pieces each, while "/task/5/"
    // has three and fails.
    const QStringList want = pattern.split('/', Qt::SkipEmptyParts);
    if (!path.startsWith('/')) return false;
    // Empty pieces (a doubled or trailing slash) make the path unknown.
    const QStringList got = path.mid(1).split('/');
    if (want.size() != got.size()) return false;
    // Collected apart from params, so that a pattern failing halfway leaves the caller's map
    // untouched.
    QVariantMap found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (got[i].isEmpty()) return false;
        if (want[i].startsWith(':')) {
            // Decoding comes after the split, so an escaped slash stays inside its piece:
            // "/task/a%2Fb" gives the id "a/b". Fixed pieces are compared undecoded.
            found.insert(want[i].mid(1), QUrl::fromPercentEncoding(got[i].toUtf8()));
        } else if (want[i] != got[i]) {
            return false;
        }
    }
    params = found;
    return true;
}

} // namespace

const QList<RouteDef> &table() {
    // RouteMatch::def points into this list, so it must never change once built.
    static const QList<RouteDef> t = build();
    return t;
}

QString pathOf(const QString &location) {
    qsizetype end = location.indexOf('?');
    const qsizetype hash = location.indexOf('#');
    // Whichever mark comes first ends the path: in "/home#a?b" the hash is at 5 and the question
    // mark at 7, so the result is "/home".
    if (hash >= 0 && (end < 0 || hash < end)) end = hash;
    return end < 0 ? location : location.left(end);
}

RouteMatch match(const QString &location, const std::function<bool(const RouteDef &)> &include) {
    RouteMatch m;
    const QString path = pathOf(location);
    QVariantMap query;
    const qsizetype qpos = location.indexOf('?');
    if (qpos >= 0) {
        QString qtext = location.mid(qpos + 1);
        const qsizetype hash = qtext.indexOf('#');
        if (hash >= 0) qtext = qtext.left(hash);
        const QUrlQuery q(qtext);
        for (const auto &item : q.queryItems(QUrl::FullyDecoded)) {
            // The first value of a repeated key counts.
            if (!query.contains(item.first)) query.insert(item.first, item.second);
        }
    }
    for (const RouteDef &def : table()) {
        // A refused entry is passed over and a later pattern may take the path. Router::resolve
        // avoids that by matching without a filter and checking the screen afterwards.
        if (include && !include(def)) continue;
        QVariantMap params;
        if (!matchPattern(def.pattern, path, params)) continue;
        m.def = &def;
        m.location = location;
        m.path = path;
        m.params = params;
        m.query = query;
        // Worked out here once, so the screen's factory receives finished values.
        m.values = def.values ? def.values(params, query) : QVariantMap{};
        return m;
    }
    return m;
}

QStringList parseLines(const QString &text) {
    QStringList out;
    for (const QString &piece : text.split(',', Qt::SkipEmptyParts)) {
        // Keeps the first of equal pieces in its place: "b,a,,b" becomes b, a.
        if (!out.contains(piece)) out.append(piece);
    }
    return out;
}

bool isSignInPath(const QString &path) {
    return path == QLatin1String("/signin") || path == QLatin1String("/join") || path == QLatin1String("/reset");
}

bool isGatePath(const QString &path) {
    return isSignInPath(path) || path == QLatin1String("/starting") || path == QLatin1String("/offline") ||
           path == QLatin1String("/waiting");
}

// Returning nothing for a path that already suits the status is what ends the hops in
// Router::resolve; a gate that redirected to itself would use them all up.
std::optional<QString> redirect(SessionStatus status, const QString &path) {
    auto unless = [&](const char *gate) -> std::optional<QString> {
        const QString g = QString::fromLatin1(gate);
        if (path == g) return std::nullopt;
        return g;
    };
    switch (status) {
    case SessionStatus::starting: return unless("/starting");
    case SessionStatus::offline: return unless("/offline");
    // Signed out, three paths are allowed, not one, so moving between signing in, joining and
    // resetting is left alone.
    case SessionStatus::signedOut:
        if (isSignInPath(path)) return std::nullopt;
        return QStringLiteral("/signin");
    case SessionStatus::noCompany: return unless("/waiting");
    case SessionStatus::ready:
        // Gates have no use once the session is ready; any other path is kept, even an unknown
        // one, which the router handles itself.
        if (isGatePath(path)) return QString::fromLatin1(homePath);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace routes

// Only the id is escaped; prefix and suffix go in as they are and may hold slashes or a question
// mark. matchPattern or the query parsing undoes the escaping.
QString routes::pathWith(const QString &prefix, const QString &id, const QString &suffix) {
    return prefix + pathSegment(id) + suffix;
}
