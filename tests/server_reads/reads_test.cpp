// The stand-in's work records against the client's own readers: every read answer is
// read by the record it is meant for, the figures add up, the task actions move a task
// as the rights allow, and another company's records stay hidden.
#include "api/models/chat.h"
#include "api/models/numbers.h"
#include "api/models/plan.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "api/models/quotation.h"
#include "api/models/task.h"
#include "data/answers.h"
#include "standin.h"
#include "test_support.h"

#include <QImage>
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

// One reply in three forms. status stays 0 when no HTTP answer came back, so a comparison with a
// real code fails by itself. json holds an array or an object, and a body that is neither, such as
// a downloaded image, leaves an empty object there. raw keeps the exact bytes for the download
// checks.
struct Answer {
    int status = 0;
    QJsonValue json;
    QByteArray raw;
};

// Googletest builds a new fixture object for each test, so no test sees rows left by another. Rows
// are mostly written straight into the database, past the API's own rules, and then read back over
// real HTTP. An insert here must therefore supply by itself what the API would have filled in.
class ReadsTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    // A new server on a new folder, with the demo company in it.
    void fresh() {
        // The old server has to go before its folder. Assigning m_dir destroys the previous
        // QTemporaryDir, which deletes the folder from disk, and the running server keeps its data
        // there.
        m_server.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        StandinOptions o;
        o.dataDir = m_dir->path();
        // A server is started for each test and again for each case of the task action test, so
        // costly password work at every seeding would add up.
        o.passwordCost = PasswordCost::lowest();
        m_server = std::make_unique<StandinServer>(o);
        QString error;
        ASSERT_TRUE(m_server->start(&error)) << error.toStdString();
        seedDemo(*m_server, "demo-password-1");
        // These ids belong to the database just seeded. A later fresh() overwrites them, so a test
        // that calls it has to read the fields again and drop ids, tokens and copies taken before.
        org = db().scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'").toString();
        owner = userId("owner@demo.zandrel.test");
        asha = userId("asha@demo.zandrel.test");
        ravi = userId("ravi@demo.zandrel.test");
        kabir = userId("kabir@demo.zandrel.test");
    }

    // The reference is good until the next fresh(), which destroys the server that owns the
    // database. Call db() each time instead of keeping what it returned.
    Database &db() { return m_server->db(); }
    QString userId(const QString &email) {
        return db().scalar("SELECT id FROM users WHERE email = ?", {email}).toString();
    }
    // Signs in by user id, with no password. Each call makes a new sign-in on the server's present
    // clock, which matters to tests that move that clock.
    QString token(const QString &user) { return m_server->signIn(user).access; }
    // Titles are the handle on seeded tasks, so a title used here should belong to one task: the
    // query has no order and takes a single value.
    QString taskId(const QString &title) {
        return db().scalar("SELECT id FROM tasks WHERE title = ?", {title}).toString();
    }

    // Sends one request and blocks until it is answered, so tests read as plain steps. The path is
    // given without the version prefix and may carry a query. Failure is not reported here: the
    // caller sees it in status, which is why callers check that before they trust json.
    Answer call(const QByteArray &method, const QString &path, const QString &bearer, const QJsonObject &body = {}) {
        QUrl url = m_server->baseUrl();
        const QString full = "/api/v1" + path;
        // QUrl::setPath would encode a question mark as part of the path, so the query is split
        // off first. "/orgs/7/search/?q=%25" becomes the path "/api/v1/orgs/7/search/" and the
        // query "q=%25", which the server decodes to a single percent sign.
        const qsizetype q = full.indexOf('?');
        url.setPath(q < 0 ? full : full.left(q));
        if (q >= 0) url.setQuery(full.mid(q + 1));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        QByteArray data;
        // A POST without a body argument still sends "{}", which is valid JSON. A refusal such as
        // the 400 for a missing reason is therefore about the missing field and not about an empty
        // body.
        if (method == "POST") {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            data = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        // The QPointer turns null if the reply is destroyed during the wait. The wait then ends at
        // once and the caller gets status 0, where a plain pointer would dangle.
        QPointer<QNetworkReply> reply = m_nam.sendCustomRequest(request, method, data);
        waitUntil([&] { return !reply || reply->isFinished(); }, std::chrono::seconds(20));
        Answer out;
        if (!reply) return out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.raw = reply->readAll();
        const QJsonDocument doc = QJsonDocument::fromJson(out.raw);
        out.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        // The status and the body have to be copied out before this. deleteLater is used because
        // Qt asks that a reply not be deleted directly while its signals may still be in delivery.
        reply->deleteLater();
        return out;
    }

    // Counts forward from today on the server's clock, while at() below counts backward: day(-2)
    // and at(2) fall on the same date. Both follow setClock and advanceClock, so rows written
    // after the clock moves are dated by the new time.
    QString day(int fromToday) { return m_server->now().date().addDays(fromToday).toString(Qt::ISODate); }
    QString at(int daysAgo) { return isoTime(m_server->now().addDays(-daysAgo)); }

    // A small company of its own, for figures that are checked to the cent.
    struct Small {
        QString org, owner, member, project;
    };
    // Builds a company with two people and one project worth 100000.00, whose order has been
    // received. The owner manages the project and the member is a helper on it. No payments,
    // purchases, expenses or tasks are added, so each figure in a test comes from the rows that
    // test writes.
    Small smallCompany() {
        Small s;
        s.owner = m_server->createUser("boss@small.test", "pw-123456", "Bea", "Boss");
        s.member = m_server->createUser("max@small.test", "pw-123456", "Max", "Hands");
        s.org = m_server->createOrg("Small Co", s.owner);
        m_server->addMember(s.org, s.member);
        s.project = addProject(s.org, s.owner, "received", "100000.00");
        db().run("INSERT INTO project_helpers (project_id, user_id) VALUES (?, ?)", {s.project, s.member});
        return s;
    }
    // Project kind is not given and falls to the column's default. The name takes four characters
    // of the new id to tell projects apart. Creation is set 50 days back, before the periods used
    // in these tests.
    QString addProject(const QString &orgId, const QString &manager, const QString &poState, const QString &poValue) {
        const QString id = newId();
        db().run("INSERT INTO projects (id, org_id, name, color, status, manager_id, po_state, po_value, created_at,"
                 " updated_at) VALUES (?, ?, ?, '#123456', 'active', ?, ?, ?, ?, ?)",
                 {id, orgId, "Project " + id.left(4), manager, poState, poValue, at(50), at(1)});
        return id;
    }
    // Money is passed as text, so no cent is lost on the way through a double. Without an actual
    // cost the empty QVariant is stored as NULL, which is how a purchase not yet bought differs
    // from one that cost nothing.
    QString addPurchase(const QString &orgId, const QString &project, const QString &status, const QString &estimate,
                        const QVariant &actual = {}) {
        const QString id = newId();
        db().run("INSERT INTO purchases (id, org_id, project_id, number, title, status, estimated_cost, actual_cost,"
                 " created_at, updated_at) VALUES (?, ?, ?, ?, 'Item', ?, ?, ?, ?, ?)",
                 {id, orgId, project, ++m_number, status, estimate, actual, at(3), at(3)});
        return id;
    }
    // spent is an offset for day(), so -3 means three days ago. A null project makes an expense
    // that belongs to the company alone. Nothing is written to paid_on, even for status "paid"; a
    // test that depends on the day of repayment must set it.
    void addExpense(const QString &orgId, const QVariant &project, const QString &user, int spent,
                    const QString &amount, const QString &status) {
        db().run("INSERT INTO expenses (id, org_id, number, user_id, project_id, spent_on, amount, status, created_at,"
                 " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {newId(), orgId, ++m_number, user, project, day(spent), amount, status, at(1), at(1)});
    }

    // Members are destroyed in reverse order, so declaring the folder before the server means the
    // server closes while its files still exist.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandinServer> m_server;
    QNetworkAccessManager m_nam;
    QString org, owner, asha, ravi, kabir;
    // One running number shared by the purchases, expenses and tasks a test inserts, raised before
    // each use. Numbers therefore do not repeat within a test, whatever the table or project.
    int m_number = 0;
};

// Each path is paired with the client record that has to parse its answer. A list must also hold
// at least one row, because an empty list would pass without a single record being read. The
// seeded data must therefore give the owner something under every list path here.
TEST_F(ReadsTest, EveryReadIsReadByItsRecord) {
    // Taking the oldest project makes the choice steady. It matters because the project's
    // meetings, open and done tasks, plan events and materials are all read below and must not be
    // empty.
    const QString project =
        db().scalar("SELECT id FROM projects WHERE kind = 'project' ORDER BY created_at").toString();
    const QString step = db().scalar("SELECT id FROM plan_steps WHERE project_id = ?", {project}).toString();
    const QString task = taskId("Photograph the mood board for the client");
    const QString purchase = db().scalar("SELECT id FROM purchases WHERE status = 'received'").toString();
    const QString quotation = db().scalar("SELECT id FROM quotations WHERE status = 'approved'").toString();
    using Read = std::function<qsizetype(const QJsonValue &)>;
    // The record type travels as a value: tag is an empty std::type_identity whose nested type
    // names the record. That lets one table hold readers for many types behind the same
    // std::function. A single record has no size, so a successful read counts as 1.
    auto one = [](auto tag) -> Read {
        return [](const QJsonValue &j) {
            (void)answers::one<typename decltype(tag)::type>(j);
            return qsizetype(1);
        };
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
    // The record passed in is used for its type alone and then dropped: T(Project{}) gives a
    // std::type_identity<Project>. Every record in the table must therefore be default
    // constructible.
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
        {"/projects/" + project + "/plan-events/?page_size=100", paged(T(PlanEvent{}))},
        {"/projects/" + project + "/materials/", many(T(MaterialLine{}))},
        {"/projects/" + project + "/finance/", one(T(FinanceDetail{}))},
        {"/orgs/" + org + "/step-template/", many(T(StepTemplate{}))},
        {"/orgs/" + org + "/overview/", one(T(OrgOverview{}))},
        {"/orgs/" + org + "/finance/summary/", one(T(FinanceSummary{}))},
        {"/orgs/" + org + "/finance/?page_size=100", paged(T(FinanceRow{}))},
        {"/me/notification-settings/", one(T(NotificationSettings{}))},
        {"/orgs/" + org + "/stats/me/?from=" + day(-60) + "&to=" + day(0), one(T(PersonStats{}))},
        {"/orgs/" + org + "/stats/people/" + asha + "/?from=" + day(-60) + "&to=" + day(0), one(T(PersonStats{}))},
        {"/orgs/" + org + "/stats/people/?from=" + day(-60) + "&to=" + day(0), one(T(PeopleStats{}))},
    };
    // The company's owner is used because finance, the company overview and other people's
    // statistics answer 403 to an ordinary member.
    const QString bearer = token(owner);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer a = call("GET", c.path, bearer);
        // A wrong status ends the test, since the body would then be an error and not the record.
        // A body that cannot be read is caught below instead, so one broken record does not hide
        // the paths after it.
        ASSERT_EQ(a.status, 200) << QJsonDocument(a.json.toObject()).toJson().toStdString();
        try {
            EXPECT_GT(c.read(a.json), 0);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "not readable: " << e.what();
        }
    }
}

// A percent sign in an SQL LIKE pattern matches everything, so an unescaped search would return
// every record. The query "%25" reaches the server as "%" and must find nothing in all six groups.
// The second search, for a plain word, shows that the empty result does not come from a search
// that finds nothing at all.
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
        // A pointer to the fixture's field, not a copy of the id. The table is built once but
        // fresh() replaces the ids before each case, so the pointer must be followed after that
        // call.
        QString *who;
        const char *action;
        QJsonObject body;
        int status;
        // The status expected afterwards. For a refused action it is the seeded status, which
        // proves the refusal changed nothing: the second "approve" row expects 403 and a task
        // still "submitted".
        const char *newStatus;
    };
    // Several tasks appear twice to separate the causes of a refusal. The same approval gives 200
    // for one user and 403 for another, and the same return gives 200 with a reason and 400
    // without one.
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
        {"Get the sign-off on the living room concept",
         &owner,
         "cancel",
         {{"reason", "Client away"}},
         200,
         "cancelled"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.action);
        // Each case starts from the seeded task.
        fresh();
        const QString id = taskId(c.title);
        ASSERT_FALSE(id.isEmpty());
        const QString bearer = token(*c.who);

        // The live channel is opened and subscribed before the action is sent. Subscribing
        // afterwards could miss the message about the very change under test.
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
        // Searches everything heard since the socket opened, because the list is never cleared.
        // This works as each case has its own socket and list, and each message type is waited for
        // once.
        auto heardType = [&](const QString &type) {
            for (const QJsonObject &m : heard)
                if (m.value("type").toString() == type) return true;
            return false;
        };
        // The order is fixed: authenticate, wait for "ready", subscribe to this task's topic, wait
        // for "subscribed". Waiting for each answer ensures that the subscription is in force when
        // the action runs.
        say({{"type", "auth"}, {"token", bearer}});
        ASSERT_TRUE(waitUntil([&] { return heardType("ready"); }));
        say({{"type", "subscribe"}, {"topic", "task:" + id}});
        ASSERT_TRUE(waitUntil([&] { return heardType("subscribed"); }));

        const Answer before = call("GET", "/tasks/" + id + "/", bearer);
        // The actions the server offers must agree with what it accepts. Only a 403 means the
        // action was not offered; a return without a reason is offered and still gets 400, because
        // the right is there and the input is wrong.
        const bool offered = before.json["allowed_actions"].toArray().contains(QString(c.action));
        EXPECT_EQ(offered, c.status != 403);
        const Answer a = call("POST", "/tasks/" + id + "/" + c.action + "/", bearer, c.body);
        EXPECT_EQ(a.status, c.status);
        if (c.status != 200) {
            EXPECT_TRUE(a.json["error"].isObject());
        }
        const Answer after = call("GET", "/tasks/" + id + "/", bearer);
        EXPECT_EQ(after.json["status"].toString(), c.newStatus);
        // Counted in the table itself, so that the history endpoint can be held to it: as many
        // lines as there are rows, with the newest last and carrying the new status.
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

// The stranger owns a company of their own, so the refusals come from the company boundary and not
// from a weak role. The answer must be 404 and not 403, since a 403 would confirm that the record
// exists. A member of the right company without the rights gets 403 instead, as
// FiguresOnlyForThoseAllowed checks.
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
          "/me/work/?org=" + org, "/projects/" + project + "/tasks/", "/projects/" + project + "/finance/",
          "/projects/" + project + "/materials/", "/orgs/" + org + "/overview/", "/orgs/" + org + "/stats/me/",
          "/orgs/" + org + "/step-template/"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(call("GET", path, bearer).status, 404);
    }
    // The boundary holds for changes too. A reason is sent so that a 400 for missing input cannot
    // stand in for the 404.
    EXPECT_EQ(call("POST", "/tasks/" + task + "/cancel/", bearer, {{"reason", "no"}}).status, 404);
}

// The demo's files are real files: each kind opens as what it claims to be.
TEST_F(ReadsTest, SeededFilesDownloadWhole) {
    const QString bearer = token(owner);
    for (const char *type : {"image/png", "application/pdf", "text/plain"}) {
        SCOPED_TRACE(type);
        const auto file = db().one("SELECT id, size FROM files WHERE content_type = ? LIMIT 1", {QString(type)});
        ASSERT_TRUE(file.has_value());
        const Answer a = call("GET", "/files/" + file->value("id").toString() + "/download/", bearer);
        ASSERT_EQ(a.status, 200);
        // The stored size must equal the number of bytes received, which catches a file cut short
        // or changed on the way.
        EXPECT_EQ(a.raw.size(), file->value("size").toLongLong());
        if (QString(type) == "image/png") {
            QImage image;
            EXPECT_TRUE(image.loadFromData(a.raw, "PNG")); // fails on a bad checksum or stream
            EXPECT_FALSE(image.isNull());
        } else if (QString(type) == "application/pdf") {
            ASSERT_TRUE(a.raw.startsWith("%PDF-"));
            // A PDF ends with "startxref", a newline and the byte offset of its cross-reference
            // table. The marker and newline are 10 bytes, so mark + 10 is where the digits start.
            // With "startxref\n1234\n", bytes 1234 to 1237 must read "xref". A missing number
            // converts to 0, where the file header stands, and the check fails.
            const qsizetype mark = a.raw.lastIndexOf("startxref\n");
            ASSERT_GT(mark, 0);
            const qsizetype offset = a.raw.mid(mark + 10).split('\n').first().toLongLong();
            EXPECT_EQ(a.raw.mid(offset, 4), "xref");
        } else {
            EXPECT_FALSE(a.raw.trimmed().isEmpty());
        }
    }
}

// Money and other people's numbers: the CEO sees all; a project's money its manager
// and helpers; everyone their own numbers.
TEST_F(ReadsTest, FiguresOnlyForThoseAllowed) {
    // Sharma residence: Asha manages it, Kabir helps, Ravi has no job there.
    const QString sharma = db().scalar("SELECT id FROM projects WHERE name = 'Sharma residence'").toString();
    struct Case {
        QString *who;
        QString path;
        int status;
    };
    // Three rules meet here. Project money is open to the owner, the manager and the helpers;
    // company-wide figures answer 403 to a helper; a person's statistics open to that person and
    // to the owner. The last row shows that an unknown person is 404 even for someone with full
    // rights.
    const Case cases[] = {
        {&owner, "/projects/" + sharma + "/finance/", 200},
        {&asha, "/projects/" + sharma + "/finance/", 200},
        {&kabir, "/projects/" + sharma + "/finance/", 200},
        {&ravi, "/projects/" + sharma + "/finance/", 403},
        {&kabir, "/orgs/" + org + "/finance/", 403},
        {&kabir, "/orgs/" + org + "/finance/summary/", 403},
        {&kabir, "/orgs/" + org + "/overview/", 403},
        {&kabir, "/orgs/" + org + "/stats/people/", 403},
        {&kabir, "/orgs/" + org + "/stats/people/" + asha + "/", 403},
        {&kabir, "/orgs/" + org + "/stats/people/" + kabir + "/", 200},
        {&kabir, "/orgs/" + org + "/stats/me/", 200},
        {&owner, "/orgs/" + org + "/stats/people/" + kabir + "/", 200},
        {&owner, "/orgs/" + org + "/stats/people/not-a-member/", 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer a = call("GET", c.path, token(*c.who));
        EXPECT_EQ(a.status, c.status);
    }
    // Only the CEO and the manager may change the money.
    for (auto [who, canEdit] : {std::pair{&owner, true}, std::pair{&asha, true}, std::pair{&kabir, false}})
        EXPECT_EQ(call("GET", "/projects/" + sharma + "/finance/", token(*who)).json["can_edit"].toBool(), canEdit);
}

// Each row has its own odd amount, so a wrong total points to the row that was wrongly counted or
// left out. The checks compare text, so "30000" would not pass for "30000.00".
TEST_F(ReadsTest, ProjectMoneyAddsUpToTheCent) {
    const Small s = smallCompany();
    auto pay = [&](const QString &project, const char *amount, const QVariant &due, bool received) {
        db().run("INSERT INTO payments (id, project_id, label, amount, due_date, received_on, is_received, created_at)"
                 " VALUES (?, ?, 'Part', ?, ?, ?, ?, ?)",
                 {newId(), project, amount, due, received ? QVariant(day(-2)) : QVariant(), received ? 1 : 0, at(5)});
    };
    // The three parts add up to the order: 30000.00 + 25000.50 + 44999.50 = 100000.00. The second
    // was due yesterday and has not come in, so it is the overdue amount, and the next due date is
    // that of the third.
    pay(s.project, "30000.00", day(-20), true);
    pay(s.project, "25000.50", day(-1), false);
    pay(s.project, "44999.50", day(10), false);
    // A received purchase counts at its actual 12000.25, not its estimate of 13000.00. Ordered and
    // approved ones are committed at their estimates: 5000.00 + 1000.10 = 6000.10. Requested and
    // rejected purchases enter neither figure.
    addPurchase(s.org, s.project, "received", "13000.00", "12000.25");
    addPurchase(s.org, s.project, "ordered", "5000.00");
    addPurchase(s.org, s.project, "approved", "1000.10");
    addPurchase(s.org, s.project, "requested", "999.00");
    addPurchase(s.org, s.project, "rejected", "777.00");
    addExpense(s.org, s.project, s.member, -3, "500.50", "paid");
    addExpense(s.org, s.project, s.member, -2, "250.25", "submitted");
    addExpense(s.org, s.project, s.member, -2, "100.00", "rejected");
    // No order needed, paid in full by its one payment; and one still waiting for its order.
    const QString paid = addProject(s.org, s.owner, "not_needed", "0.00");
    pay(paid, "20000.00", QVariant(), true);
    addProject(s.org, s.owner, "waiting", "0.00");

    const QString bearer = token(s.owner);
    const Answer a = call("GET", "/projects/" + s.project + "/finance/", bearer);
    ASSERT_EQ(a.status, 200);
    // The margin also takes off expenses that are still waiting: 100000.00 - 12000.25 - 6000.10 -
    // 500.50 - 250.25 = 81248.90. The rejected 100.00 appears nowhere.
    const QJsonObject expected{
        {"po_value", "100000.00"},      {"received", "30000.00"},       {"expected", "100000.00"},
        {"outstanding", "70000.00"},    {"overdue_amount", "25000.50"}, {"next_due_date", day(10)},
        {"spent", "12000.25"},          {"committed", "6000.10"},       {"expenses", "500.50"},
        {"expenses_waiting", "250.25"}, {"margin", "81248.90"},         {"payment_status", "overdue"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(a.json[it.key()], it.value()) << it.key().toStdString();
    EXPECT_EQ(a.json["payments"].toArray().size(), 3);
    const FinanceDetail detail = FinanceDetail::fromJson(a.json.toObject());
    EXPECT_EQ(detail.payments.size(), 3);

    // Over the three projects, 30000.00 + 20000.00 has been received. What is outstanding stays at
    // 70000.00, since the other two add nothing to it. Each project falls under one payment
    // status, so the counts add up to the three rows read below.
    const Answer sum = call("GET", "/orgs/" + s.org + "/finance/summary/", bearer);
    ASSERT_EQ(sum.status, 200);
    EXPECT_EQ(sum.json["po_value"].toString(), "100000.00");
    EXPECT_EQ(sum.json["received"].toString(), "50000.00");
    EXPECT_EQ(sum.json["outstanding"].toString(), "70000.00");
    EXPECT_EQ(sum.json["po_waiting"].toInt(), 1);
    EXPECT_EQ(sum.json["count"].toObject(),
              (QJsonObject{{"no_order", 1}, {"pending", 0}, {"part_paid", 0}, {"overdue", 1}, {"paid", 1}}));
    const Answer rows = call("GET", "/orgs/" + s.org + "/finance/?page_size=100", bearer);
    EXPECT_EQ(answers::paged<FinanceRow>(rows.json).size(), 3);
}

TEST_F(ReadsTest, PersonNumbersCountOnlyThePeriod) {
    const Small s = smallCompany();
    // Inserts a task for the member. A null doneDaysAgo leaves completed_at NULL, and a null due
    // leaves the task without a due day. All are created 40 days ago, before the period asked for,
    // so a count that went by creation date would come out wrong.
    auto task = [&](const QString &status, const QVariant &due, const QVariant &doneDaysAgo) {
        const QString id = newId();
        db().run("INSERT INTO tasks (id, org_id, project_id, number, title, status, assignee_id, created_by, due_date,"
                 " completed_at, created_at, updated_at) VALUES (?, ?, ?, ?, 'Work', ?, ?, ?, ?, ?, ?, ?)",
                 {id, s.org, s.project, ++m_number, status, s.member, s.owner, due,
                  doneDaysAgo.isNull() ? QVariant() : QVariant(at(doneDaysAgo.toInt())), at(40), at(1)});
        return id;
    };
    task("done", day(-5), 8); // on time
    // Due nine days ago and finished six days ago, so it counts as late. Its id is kept for the
    // "returned" event below, which gives one send-back inside the period although the task is now
    // done.
    const QString late = task("done", day(-9), 6);
    task("done", QVariant(), 2); // no due day: on time
    task("done", day(-40), 45); // before the period
    task("submitted", day(3), QVariant());
    task("on_hold", day(4), QVariant());
    task("todo", day(-1), QVariant()); // late right now
    db().run("INSERT INTO task_events (id, task_id, type, actor_id, created_at) VALUES (?, ?, 'returned', ?, ?)",
             {newId(), late, s.owner, at(7)});
    addExpense(s.org, QVariant(), s.member, -3, "100.00", "paid");
    addExpense(s.org, QVariant(), s.member, -4, "50.00", "submitted");
    addExpense(s.org, QVariant(), s.member, -5, "30.00", "rejected");
    addExpense(s.org, QVariant(), s.member, -50, "999.00", "paid");

    // The period is the last 30 days. Three of the four done tasks fall in it, and the one
    // finished 45 days ago does not. Claimed expenses are 100.00 + 50.00: the rejected 30.00 is
    // left out by status and the 999.00 by date.
    const QString period = "?from=" + day(-30) + "&to=" + day(0);
    const Answer a = call("GET", "/orgs/" + s.org + "/stats/me/" + period, token(s.member));
    ASSERT_EQ(a.status, 200);
    const PersonStats st = PersonStats::fromJson(a.json.toObject());
    EXPECT_EQ(st.tasksFinished, 3);
    EXPECT_EQ(st.onTime, 2);
    EXPECT_EQ(st.late, 1);
    EXPECT_EQ(st.sentBack, 1);
    // The figures ending in "Now" describe the present and not the period. Of three unfinished
    // tasks two count as open, with one on hold, one waiting for approval and one past its due
    // day.
    EXPECT_EQ(st.openNow, 2);
    EXPECT_EQ(st.overdueNow, 1);
    EXPECT_EQ(st.onHoldNow, 1);
    EXPECT_EQ(st.waitingApprovalNow, 1);
    EXPECT_EQ(st.expensesClaimed, "150.00");
    EXPECT_EQ(st.expensesPaid, "100.00");
    EXPECT_EQ(st.expensesWaiting, "50.00");
    ASSERT_EQ(st.projects.size(), 1);
    EXPECT_EQ(st.projects.at(0).job, "helper");
    EXPECT_EQ(a.json["date_from"].toString(), day(-30));

    // Both people are listed, including the owner, who has no tasks or expenses.
    const Answer everyone = call("GET", "/orgs/" + s.org + "/stats/people/" + period, token(s.owner));
    ASSERT_EQ(everyone.status, 200);
    EXPECT_EQ(PeopleStats::fromJson(everyone.json.toObject()).people.size(), 2);

    // An impossible month, a word in place of a date, and a start after the end. Each must be
    // refused with 400 instead of being read as some default period.
    for (const QString &bad :
         {QString("?from=2024-13-01"), QString("?to=yesterday"), "?from=" + day(0) + "&to=" + day(-1)}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(call("GET", "/orgs/" + s.org + "/stats/me/" + bad, token(s.member)).status, 400);
    }
}

// A line's state follows the request that covers it; a refused or cancelled request
// frees the line to be asked for again.
TEST_F(ReadsTest, MaterialStateFollowsItsRequest) {
    const Small s = smallCompany();
    struct Case {
        const char *kind;
        const char *purchase; // status of the covering request, or null
        bool inStock;
        const char *state;
    };
    // A live request decides the state even when the item is in stock, as the last row shows. A
    // rejected or cancelled one is ignored, and the line falls back to "in_stock" or
    // "not_requested" by its own flag. A returned request still counts as "requested".
    const Case cases[] = {
        {"material", nullptr, false, "not_requested"},    {"material", nullptr, true, "in_stock"},
        {"material", "requested", false, "requested"},    {"material", "returned", false, "requested"},
        {"material", "rejected", false, "not_requested"}, {"material", "cancelled", true, "in_stock"},
        {"material", "ordered", false, "ordered"},        {"component", "approved", false, "approved"},
        {"component", "received", true, "received"},
    };
    int position = 0;
    // Kept in the order of the cases, so the same index finds a line's id and its expectation.
    QStringList ids;
    for (const Case &c : cases) {
        const QString line = newId();
        ids.append(line);
        db().run("INSERT INTO material_lines (id, project_id, kind, position, item, in_stock, created_by, created_at,"
                 " updated_at) VALUES (?, ?, ?, ?, 'Thing', ?, ?, ?, ?)",
                 {line, s.project, c.kind, ++position, c.inStock ? 1 : 0, s.owner, at(2), at(2)});
        if (c.purchase) {
            const QString p = addPurchase(s.org, s.project, c.purchase, "10.00");
            db().run("INSERT INTO purchase_lines (id, purchase_id, position, item, material_line) VALUES (?, ?, 1, "
                     "'Thing', ?)",
                     {newId(), p, line});
        }
    }
    const QString bearer = token(s.owner);
    const Answer a = call("GET", "/projects/" + s.project + "/materials/", bearer);
    ASSERT_EQ(a.status, 200);
    // Looked up by id, so the checks do not depend on the order in which the server lists the two
    // kinds.
    QHash<QString, MaterialLine> byId;
    for (const MaterialLine &l : answers::many<MaterialLine>(a.json)) byId.insert(l.id, l);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(byId.contains(ids.at(i)));
        const MaterialLine &l = byId[ids.at(i)];
        EXPECT_EQ(l.state, cases[i].state);
        // The line names its request only while that request counts. The request keeps its own
        // status, so a line in state "requested" can carry a purchase whose status is "returned".
        const bool covered = QString(cases[i].state) != "not_requested" && QString(cases[i].state) != "in_stock";
        EXPECT_EQ(l.purchase.has_value(), covered);
        if (covered) {
            EXPECT_EQ((*l.purchase)["status"].toString(), cases[i].purchase);
        }
    }
    const Answer o = call("GET", "/projects/" + s.project + "/overview/", bearer);
    const ProjectOverview overview = ProjectOverview::fromJson(o.json.toObject());
    // Seven of the nine cases are material. Two of those are not requested, the bare line and the
    // rejected one; the two lines in stock are not counted as missing.
    EXPECT_EQ(overview.lists.material.lines, 7);
    EXPECT_EQ(overview.lists.material.notRequested, 2);
    EXPECT_EQ(overview.lists.component.lines, 2);
    EXPECT_EQ(overview.lists.component.notRequested, 0);
}

// smallCompany adds no steps, so what is read here comes from creating the company. An ordinary
// member can read the template, and its last step is the closing one.
TEST_F(ReadsTest, NewCompanyHasItsStandardSteps) {
    const Small s = smallCompany();
    const Answer a = call("GET", "/orgs/" + s.org + "/step-template/", token(s.member));
    ASSERT_EQ(a.status, 200);
    const QList<StepTemplate> steps = answers::many<StepTemplate>(a.json);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last().kind, "close");
}

// "Paid back this month" is what was paid back in the month, whenever it was spent.
TEST_F(ReadsTest, PaidBackSumsByTheDayPaidBack) {
    // The clock is set before any row is written, to the middle of a month. Thirty days back is
    // then the month before and two days back is the same month, whatever day the test runs on.
    m_server->setClock(QDateTime(QDate(2026, 3, 15), QTime(10, 0), Qt::UTC));
    const Small s = smallCompany();
    addExpense(s.org, QVariant(), s.member, -30, "700.00", "submitted"); // spent in February, paid back today
    addExpense(s.org, QVariant(), s.member, -2, "40.00", "submitted"); // still waiting
    addExpense(s.org, QVariant(), s.member, -23, "5.00", "paid"); // spent and paid back in February
    // Gives the small expense a repayment day in the month before. Its amount picks it out, so no
    // other expense in this test may be 5.00.
    db().run("UPDATE expenses SET paid_on = ? WHERE amount = '5.00'", {day(-16)});
    const QString early = db().scalar("SELECT id FROM expenses WHERE amount = '700.00'").toString();
    // This one is paid through the API, so the server itself records the day of repayment from its
    // own clock. The request names one id, and the 40.00 stays waiting.
    const Answer paid = call("POST", "/orgs/" + s.org + "/expenses/pay/", token(s.owner),
                             {{"ids", QJsonArray{early}}, {"paid_how", "UPI"}});
    ASSERT_EQ(paid.status, 200) << paid.raw.toStdString();

    // 700.00 is the old expense repaid today. Going by the day it was spent would leave it out,
    // and ignoring the month would add 5.00. The member's own view and the owner's view must
    // agree.
    const Answer mine = call("GET", "/orgs/" + s.org + "/expenses/summary/", token(s.member));
    ASSERT_EQ(mine.status, 200);
    EXPECT_EQ(mine.json["my_paid"].toString(), "700.00");
    EXPECT_EQ(mine.json["paid"].toString(), "700.00");
    const Answer all = call("GET", "/orgs/" + s.org + "/expenses/summary/", token(s.owner));
    EXPECT_EQ(all.json["paid"].toString(), "700.00");
    const QJsonArray people = all.json["people"].toArray();
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.at(0)["user"]["id"].toString(), s.member);
    EXPECT_EQ(people.at(0)["paid"].toString(), "700.00");
}

// A project counts the steps being worked on as its plan shows them: in progress, work
// begun (a task of it left "todo") and not a check step.
TEST_F(ReadsTest, AProjectsWorkingStepsAreThePlansWorkingSteps) {
    const Small s = smallCompany();
    const QString step = newId();
    db().run("INSERT INTO plan_steps (id, project_id, position, name, track, kind, state, created_at)"
             " VALUES (?, ?, 1, 'Site measurement', 'common', 'work', 'in_progress', ?)",
             {step, s.project, at(2)});
    // A second step that has not started and has no task. It stays there through every case and
    // must never appear in the count or among the names.
    db().run("INSERT INTO plan_steps (id, project_id, position, name, track, kind, state, created_at)"
             " VALUES (?, ?, 2, 'Drawings', 'common', 'work', 'not_started', ?)",
             {newId(), s.project, at(2)});
    struct Case {
        const char *kind;
        const char *taskStatus; // of the step's one task; none when null
        bool working;
    };
    const Case cases[] = {
        {"work", nullptr, false}, {"work", "todo", false},         {"work", "in_progress", true},
        {"work", "done", true},   {"check", "in_progress", false},
    };
    const QString bearer = token(s.owner);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " / " + (c.taskStatus ? c.taskStatus : "no task"));
        // The previous case's task is removed first, so the step has at most one and the result
        // depends on this case alone.
        db().run("DELETE FROM tasks WHERE step_id = ?", {step});
        db().run("UPDATE plan_steps SET kind = ? WHERE id = ?", {c.kind, step});
        if (c.taskStatus)
            db().run(
                "INSERT INTO tasks (id, org_id, project_id, step_id, number, title, status, assignee_id, created_by,"
                " created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'Measure', ?, ?, ?, ?, ?)",
                {newId(), s.org, s.project, step, ++m_number, c.taskStatus, s.member, s.owner, at(1), at(1)});
        const QJsonObject project = call("GET", "/projects/" + s.project + "/", bearer).json.toObject();
        EXPECT_EQ(project.value("steps_working").toInt(), c.working ? 1 : 0);
        EXPECT_EQ(project.value("working_steps").toArray(), c.working ? QJsonArray{"Site measurement"} : QJsonArray{});
        const QJsonObject planned = call("GET", "/steps/" + step + "/", bearer).json.toObject();
        // The same rule is worked out from the step's own answer, as a plan view would do it. The
        // project's count and the plan then have to agree case by case, and not just each look
        // right alone.
        const bool planWorking = planned.value("state").toString() == "in_progress" &&
                                 planned.value("work_started").toBool() && planned.value("kind").toString() != "check";
        EXPECT_EQ(planWorking, c.working);
    }
}

} // namespace

TEST_F(ReadsTest, ProjectsCountLateTasksByTheServersClock) {
    const Small s = smallCompany();
    db().run("INSERT INTO tasks (id, org_id, project_id, number, title, status, assignee_id, created_by, due_date,"
             " created_at, updated_at) VALUES (?, ?, ?, ?, 'Work', 'todo', ?, ?, ?, ?, ?)",
             {newId(), s.org, s.project, ++m_number, s.member, s.owner, day(2), at(1), at(1)});
    // Reads the late count from the project and from its overview together, so the two cannot
    // drift apart unnoticed.
    const auto late = [&] {
        const QString bearer = token(s.owner); // a token of the moved clock
        return std::pair{
            call("GET", "/projects/" + s.project + "/", bearer).json.toObject().value("task_overdue").toInt(),
            call("GET", "/projects/" + s.project + "/overview/", bearer)
                .json.toObject()
                .value("tasks")
                .toObject()
                .value("overdue")
                .toInt()};
    };
    EXPECT_EQ(late(), std::pair(0, 0));
    // The task is due in two days. Moving the clock three days on puts the due day one day in the
    // past, with no row changed, so the count must be worked out when it is read and from the
    // server's clock.
    m_server->advanceClock(3 * 24 * 3600);
    EXPECT_EQ(late(), std::pair(1, 1));
}

TEST_F(ReadsTest, ProjectWarningsReadAsTheClientWritesThem) {
    const Small s = smallCompany();
    const QString waiting = addProject(s.org, s.owner, "waiting", "100000.00");
    const QJsonObject project = call("GET", "/projects/" + waiting + "/", token(s.owner)).json.toObject();
    QStringList warnings;
    for (const QJsonValue &w : project.value("warnings").toArray()) warnings << w.toString();
    // The whole list is compared, so an extra warning fails as well as a missing one. The text
    // must match to the character, including the curved apostrophe; a straight one would not be
    // equal.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Waiting for the client’s purchase order")});
}
