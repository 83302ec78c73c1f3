#pragma once
// Maps method + path to a handler. Patterns are relative to /api/v1 and may hold
// {name} pieces, e.g. "/orgs/{org}/members/{membership}/"; handlers read them with
// ctx.param("org"). Handlers throw Refusal for any refusal.
#include "http_util.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

class Database;
class LiveHub;
class StandinServer;

struct AuthUser {
    QString id;
    QString email;
    QString pair; // the token pair the access token belongs to
    qint64 expiresAtMs = 0; // when the access token stops working (server clock)
};

struct RequestContext {
    StandinServer &server;
    Database &db;
    const HttpRequest &request;
    QHash<QString, QString> params;
    std::optional<AuthUser> user;
    QJsonObject body; // the JSON body ({} when there is none or it is multipart)
    // The company whose membership the request was last checked against (rights::requireMember).
    QString checkedOrg;

    const AuthUser &me() const; // the signed-in user; throws 401 when none
    QString param(const QString &name) const { return params.value(name); }
    LiveHub &live() const;
    QDateTime now() const; // UTC, on the server's (test-adjustable) clock
    qint64 nowMs() const;
    // The multipart parts of the body; throws 400 when the body is not multipart.
    QList<MultipartPart> parts() const;
};

using Handler = std::function<HttpReply(RequestContext &)>;

class StandinRouter {
public:
    // User: a valid bearer token is needed before the handler runs (401 otherwise).
    // Public: no token needed; the handler may still call ctx.me().
    enum class Access { Default, User, Public };

    // Default access: Public under /auth/, User elsewhere.
    void add(const QByteArray &method, const QString &pattern, Handler handler, Access access = Access::Default);

    struct Route {
        QByteArray method;
        QStringList pieces;
        Handler handler;
        Access access;
    };
    struct Match {
        const Route *route = nullptr;
        QHash<QString, QString> params;
        bool pathKnown = false; // some route has this path, maybe with another method
    };
    // apiPath is the path after /api/v1 as sent (percent-encoded), e.g. "/me/".
    Match match(const QByteArray &method, const QString &apiPath) const;

private:
    QList<Route> m_routes;
};

// Each area's file adds its routes here; routes.cpp calls them in order.
void addAuthRoutes(StandinRouter &router);
void addOrgRoutes(StandinRouter &router);
void addMemberRoutes(StandinRouter &router);
void addFileRoutes(StandinRouter &router);
void addProjectRoutes(StandinRouter &router);
void addProjectChangeRoutes(StandinRouter &router);
void addMeetingRoutes(StandinRouter &router);
// Starting a project, from the list or from a quotation (project_start.cpp).
void addProjectStartRoutes(StandinRouter &router);
// The company's standard steps written (step_template_routes.cpp).
void addStepTemplateRoutes(StandinRouter &router);
void addListAndMoneyRoutes(StandinRouter &router);
void addTaskRoutes(StandinRouter &router);
// Changing, deleting, ticking, attaching to and writing notes on a task (task_writes.cpp).
void addTaskWriteRoutes(StandinRouter &router);
// Giving new tasks (task_create.cpp).
void addTaskCreateRoutes(StandinRouter &router);
void addOfficeRoutes(StandinRouter &router);
void addPurchaseRoutes(StandinRouter &router);
void addQuotationRoutes(StandinRouter &router);
// Adding, correcting, rejecting, removing and paying back expense claims (expense_routes.cpp).
void addExpenseRoutes(StandinRouter &router);
void addInboxRoutes(StandinRouter &router);
void addNumbersRoutes(StandinRouter &router);
void addSettingsRoutes(StandinRouter &router);
// Working, checking and changing a project's plan steps (step_routes.cpp).
void addStepRoutes(StandinRouter &router);
// Live topic kinds of the work records ("project:", "task:"), added by the server's constructor.
void addWorkTopicRules(StandinServer &server);
void addAllRoutes(StandinRouter &router);
