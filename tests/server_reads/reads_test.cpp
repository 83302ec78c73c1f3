// The stand-in's work records against the client's own readers: every read answer is
// read by the record it is meant for, the task actions move a task as the rights allow,
// and another company's records stay hidden.
#include "api/models/chat.h"
#include "api/models/plan.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "api/models/quotation.h"
#include "api/models/task.h"
#include "data/answers.h"
#include "standin.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebSocket>
#include <functional>
#include <type_traits>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

struct Answer {
    int status = 0;
    QJsonValue json;
};

class ReadsTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    // A new server on a new folder, with the demo company in it.
    void fresh() {
        m_server.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        StandinOptions o;
        o.dataDir = m_dir->path();
        o.passwordIterations = 1000;
        m_server = std::make_unique<StandinServer>(o);
        QString error;
        ASSERT_TRUE(m_server->start(&error)) << error.toStdString();
        seedDemo(*m_server, "demo-password-1");
        org = db().scalar("SELECT id FROM orgs").toString();
        owner = userId("owner@demo.zandrel.test");
        asha = userId("asha@demo.zandrel.test");
        kabir = userId("kabir@demo.zandrel.test");
    }

    Database &db() { return m_server->db(); }
    QString userId(const QString &email) { return db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString(); }
    QString token(const QString &user) { return m_server->signIn(user).access; }
    QString taskId(const QString &title) { return db().scalar("SELECT id FROM tasks WHERE title = ?", {title}).toString(); }

    Answer call(const QByteArray &method, const QString &path, const QString &bearer, const QJsonObject &body = {}) {
        QUrl url = m_server->baseUrl();
        const QString full = "/api/v1" + path;
        const qsizetype q = full.indexOf('?');
        url.setPath(q < 0 ? full : full.left(q));
        if (q >= 0)
            url.setQuery(full.mid(q + 1));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        QByteArray data;
        if (method == "POST") {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            data = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        QPointer<QNetworkReply> reply = m_nam.sendCustomRequest(request, method, data);
        waitUntil([&] { return !reply || reply->isFinished(); }, std::chrono::seconds(20));
        Answer out;
        if (!reply)
            return out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        out.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        reply->deleteLater();
        return out;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandinServer> m_server;
    QNetworkAccessManager m_nam;
    QString org, owner, asha, kabir;
};

TEST_F(ReadsTest, EveryReadIsReadByItsRecord) {
    const QString project = db().scalar("SELECT id FROM projects WHERE kind = 'project' ORDER BY created_at").toString();
    const QString step = db().scalar("SELECT id FROM plan_steps WHERE project_id = ?", {project}).toString();
    const QString task = taskId("Photograph the mood board for the client");
    const QString purchase = db().scalar("SELECT id FROM purchases WHERE status = 'received'").toString();
    const QString quotation = db().scalar("SELECT id FROM quotations WHERE status = 'approved'").toString();
    using Read = std::function<qsizetype(const QJsonValue &)>;
    auto one = [](auto tag) -> Read {
        return [](const QJsonValue &j) { (void)answers::one<typename decltype(tag)::type>(j); return qsizetype(1); };
    };
    auto many = [](auto tag) -> Read {
        return [](const QJsonValue &j) { return answers::many<typename decltype(tag)::type>(j).size(); };
    };
    auto paged = [](auto tag) -> Read {
        return [](const QJsonValue &j) { return answers::paged<typename decltype(tag)::type>(j).size(); };
    };
    struct Case {
        QString path;
        Read read;
    };
    auto T = [](auto t) { return std::type_identity<decltype(t)>{}; };
    const Case cases[] = {
        {"/orgs/" + org + "/projects/?status=active&page_size=100", paged(T(Project{}))},
        {"/projects/" + project + "/", one(T(Project{}))},
        {"/projects/" + project + "/overview/", one(T(ProjectOverview{}))},
        {"/orgs/" + org + "/general-project/", one(T(Project{}))},
        {"/projects/" + project + "/steps/", many(T(PlanStep{}))},
        {"/steps/" + step + "/", one(T(PlanStep{}))},
        {"/projects/" + project + "/meetings/?page_size=100", paged(T(Meeting{}))},
        {"/tasks/" + task + "/", one(T(TaskDetail{}))},
        {"/tasks/" + task + "/comments/?page_size=100", paged(T(Comment{}))},
        {"/tasks/" + task + "/events/", many(T(TaskEvent{}))},
        {"/projects/" + project + "/tasks/?state=open&page_size=100", paged(T(TaskCard{}))},
        {"/projects/" + project + "/tasks/?status=done&page_size=100", paged(T(TaskCard{}))},
        {"/me/tasks/?bucket=to_approve&page_size=100", paged(T(TaskCard{}))},
        {"/me/work/?org=" + org, one(T(MyWork{}))},
        {"/purchases/" + purchase + "/", one(T(PurchaseDetail{}))},
        {"/purchases/" + purchase + "/events/", many(T(PurchaseEvent{}))},
        {"/orgs/" + org + "/purchases/?&page_size=100", paged(T(PurchaseCard{}))},
        {"/quotations/" + quotation + "/", one(T(QuotationDetail{}))},
        {"/orgs/" + org + "/quotations/?&page_size=100", paged(T(QuotationCard{}))},
        {"/orgs/" + org + "/expenses/?&page_size=100", paged(T(Expense{}))},
        {"/orgs/" + org + "/expenses/summary/", one(T(ExpenseSummary{}))},
        {"/me/badges/?org=" + org, one(T(Badges{}))},
        {"/me/notifications/?page_size=100", one(T(PagedNotice{}))},
        {"/orgs/" + org + "/search/?q=sharma", one(T(SearchResults{}))},
        {"/me/chat/rooms/?org=" + org, many(T(ChatRoom{}))},
        {"/orgs/" + org + "/chat/messages/", one(T(MessagePage{}))},
    };
    const QString bearer = token(owner);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer a = call("GET", c.path, bearer);
        ASSERT_EQ(a.status, 200) << QJsonDocument(a.json.toObject()).toJson().toStdString();
        try {
            EXPECT_GT(c.read(a.json), 0);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not readable: " << e.what();
        }
    }
}

TEST_F(ReadsTest, SearchTreatsWildcardsAsText) {
    const QString bearer = token(owner);
    const Answer all = call("GET", "/orgs/" + org + "/search/?q=%25", bearer);
    ASSERT_EQ(all.status, 200);
    for (const char *group : {"tasks", "projects", "people", "purchases", "quotations", "meetings"})
        EXPECT_TRUE(all.json[group].toArray().isEmpty()) << group;
    const Answer hit = call("GET", "/orgs/" + org + "/search/?q=hinges", bearer);
    EXPECT_FALSE(hit.json["purchases"].toArray().isEmpty());
}

TEST_F(ReadsTest, TaskActionsMoveTheStatusOrAreRefused) {
    struct Case {
        const char *title;
        QString *who;
        const char *action;
        QJsonObject body;
        int status;
        const char *newStatus;
    };
    Case cases[] = {
        {"Fix the reception desk shutters", &kabir, "submit", {}, 200, "submitted"},
        {"Polish the conference table", &asha, "approve", {}, 200, "done"},
        {"Polish the conference table", &kabir, "approve", {}, 403, "submitted"},
        {"Collect the brand guidelines", &owner, "return", {{"reason", "Need the logo files"}}, 200, "in_progress"},
        {"Collect the brand guidelines", &owner, "return", {}, 400, "submitted"},
        {"Check the exhaust duct route", &kabir, "resume", {}, 200, "in_progress"},
        {"Draw the counter elevation", &asha, "hold", {{"reason", "Machine not free"}}, 200, "on_hold"},
        {"Measure the boutique", &kabir, "start", {}, 403, "todo"},
        {"Measure the balcony again", &asha, "reopen", {{"reason", "One wall missed"}}, 200, "in_progress"},
        {"Send the shutter colour samples", &kabir, "cancel", {{"reason", "x"}}, 403, "cancelled"},
        {"Get the sign-off on the living room concept", &owner, "cancel", {{"reason", "Client away"}}, 200, "cancelled"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.action);
        // Each case starts from the seeded task.
        fresh();
        const QString id = taskId(c.title);
        ASSERT_FALSE(id.isEmpty());
        const QString bearer = token(*c.who);

        QWebSocket live;
        QList<QJsonObject> heard;
        QObject::connect(&live, &QWebSocket::textMessageReceived,
                         [&](const QString &t) { heard.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
        QUrl url = m_server->baseUrl();
        url.setScheme("ws");
        url.setPath("/ws/");
        live.open(url);
        ASSERT_TRUE(waitUntil([&] { return live.state() == QAbstractSocket::ConnectedState; }));
        auto say = [&](const QJsonObject &m) { live.sendTextMessage(QJsonDocument(m).toJson(QJsonDocument::Compact)); };
        auto heardType = [&](const QString &type) {
            for (const QJsonObject &m : heard)
                if (m.value("type").toString() == type)
                    return true;
            return false;
        };
        say({{"type", "auth"}, {"token", bearer}});
        ASSERT_TRUE(waitUntil([&] { return heardType("ready"); }));
        say({{"type", "subscribe"}, {"topic", "task:" + id}});
        ASSERT_TRUE(waitUntil([&] { return heardType("subscribed"); }));

        const Answer before = call("GET", "/tasks/" + id + "/", bearer);
        const bool offered = before.json["allowed_actions"].toArray().contains(QString(c.action));
        EXPECT_EQ(offered, c.status != 403);
        const Answer a = call("POST", "/tasks/" + id + "/" + c.action + "/", bearer, c.body);
        EXPECT_EQ(a.status, c.status);
        if (c.status != 200) {
            EXPECT_TRUE(a.json["error"].isObject());
        }
        const Answer after = call("GET", "/tasks/" + id + "/", bearer);
        EXPECT_EQ(after.json["status"].toString(), c.newStatus);
        const int events = db().scalar("SELECT COUNT(*) FROM task_events WHERE task_id = ?", {id}).toInt();
        if (c.status == 200) {
            EXPECT_TRUE(waitUntil([&] { return heardType("task.changed"); }));
            const Answer history = call("GET", "/tasks/" + id + "/events/", bearer);
            const QJsonArray lines = history.json.toArray();
            ASSERT_EQ(lines.size(), events);
            EXPECT_EQ(lines.last()["to_status"].toString(), c.newStatus);
        } else {
            EXPECT_FALSE(heardType("task.changed"));
        }
    }
}

TEST_F(ReadsTest, AnotherCompanysRecordsAreNotFound) {
    const QString stranger = m_server->createUser("stranger@example.test", "pw-123456", "Sam", "Other");
    m_server->createOrg("Other Co", stranger);
    const QString bearer = token(stranger);
    const QString project = db().scalar("SELECT id FROM projects WHERE kind = 'project'").toString();
    const QString task = db().scalar("SELECT id FROM tasks").toString();
    const QString purchase = db().scalar("SELECT id FROM purchases").toString();
    for (const QString &path :
         {"/projects/" + project + "/", "/tasks/" + task + "/", "/tasks/" + task + "/comments/",
          "/purchases/" + purchase + "/", "/orgs/" + org + "/projects/", "/orgs/" + org + "/search/?q=a",
          "/me/work/?org=" + org, "/projects/" + project + "/tasks/"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(call("GET", path, bearer).status, 404);
    }
    EXPECT_EQ(call("POST", "/tasks/" + task + "/cancel/", bearer, {{"reason", "no"}}).status, 404);
}

} // namespace
