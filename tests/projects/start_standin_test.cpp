// The stand-in's project starts and standard-step writes, asked directly over HTTP:
// the people and steps rules, the plan copied from the templates, one project per
// Idempotency-Key, one per quotation, and which standard steps may change.
#include "standin.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// Runs a demo server in the test's own process, sends it real HTTP requests, and compares the
// status and JSON of the answers with the rows in its database. Set-up starts the server on an
// empty folder and reads the ids and the owner's token that the helpers then use. A test takes a
// valid body, changes it where needed and sends it through one shared call helper. Ids are read
// from the database and not written down, while project counts build on the 6 that the demo data
// holds.
struct StartAnswer {
    int status = 0;
    QJsonObject json;
};

class StartStandin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        StandinOptions o;
        // A new temporary folder for each test, so counts and positions always start from the same
        // demo data.
        o.dataDir = dir.path();
        // The cheapest hashing setting keeps set-up short, since a server is started for every
        // test.
        o.passwordCost = PasswordCost::lowest();
        o.demo = true;
        o.demoPassword = "demo-password-1";
        server = std::make_unique<StandinServer>(o);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        org = scalar("SELECT id FROM orgs WHERE name = 'Demo Interiors'");
        owner = userId("owner@demo.zandrel.test");
        asha = userId("asha@demo.zandrel.test");
        ravi = userId("ravi@demo.zandrel.test");
        kabir = userId("kabir@demo.zandrel.test");
        ownerToken = server->signIn(owner).access;
        // Read in the order of position, because the first entry and templateOf() depend on the
        // company's order.
        for (const QSqlRecord &t :
             server->db().all("SELECT id, kind FROM step_templates WHERE org_id = ? ORDER BY position", {org}))
            templates << t.value("id").toString() + ":" + t.value("kind").toString();
    }

    QString scalar(const QString &sql, const QVariantList &values = {}) {
        // The value comes back as text, so counts are compared with strings such as "1", and a
        // missing row gives an empty string.
        return server->db().scalar(sql, values).toString();
    }
    QString userId(const QString &email) { return scalar("SELECT id FROM users WHERE email = ?", {email}); }
    QString templateOf(const QString &kind, int nth = 0) {
        // nth counts from 0 and goes down only on a template of the right kind, because && skips
        // the second half otherwise. With nth = 1 the first match compares 1 with 0 and fails, and
        // the second compares 0 with 0 and is returned.
        for (const QString &t : templates)
            if (t.section(':', 1) == kind && nth-- == 0) return t.section(':', 0, 0);
        return {};
    }
    int projectCount() { return scalar("SELECT COUNT(*) FROM projects WHERE kind = 'project'").toInt(); }

    StartAnswer call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                     const QString &key = {}, QString bearer = {}) {
        QUrl url = server->baseUrl();
        url.setPath("/api/v1" + path);
        QNetworkRequest request(url);
        // An empty bearer means the owner. Tests of what others may do pass a token of their own.
        request.setRawHeader("Authorization", "Bearer " + (bearer.isEmpty() ? ownerToken : bearer).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!key.isEmpty()) request.setRawHeader("Idempotency-Key", key.toUtf8());
        const QByteArray data = method == "DELETE" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        // The QPointer turns null if the reply is destroyed during the wait, which the checks
        // below look for before they touch it.
        QPointer<QNetworkReply> reply = nam.sendCustomRequest(request, method, data);
        waitUntil([&] { return !reply || reply->isFinished(); }, std::chrono::seconds(20));
        StartAnswer out;
        // The status stays 0 here, which no expected status matches, so a lost reply fails the
        // test.
        if (!reply) return out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A body that is empty or not JSON, as with a 204, becomes an empty object. The field and
        // message helpers then return nothing instead of failing.
        out.json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return out;
    }

    QJsonObject body(QJsonArray steps = {}) const {
        // An empty list stands for "not given" and becomes the first template. To send a body that
        // truly has no steps, a test must set "steps" afterwards.
        if (steps.isEmpty()) steps = {QJsonObject{{"template", templates.first().section(':', 0, 0)}}};
        return {{"name", "Harbour view flat"},     {"client", "Harbour Homes"}, {"manager_id", asha},
                {"helper_ids", QJsonArray{kabir}}, {"po_not_needed", false},    {"steps", steps}};
    }
    static QStringList fieldsOf(const StartAnswer &a) {
        // QJsonObject returns its keys sorted, so expected field lists must be in alphabetical
        // order, whatever order the server checks in.
        return a.json.value("error").toObject().value("fields").toObject().keys();
    }
    static QString messageOf(const StartAnswer &a) {
        return a.json.value("error").toObject().value("message").toString();
    }

    // Members are destroyed in reverse order, so the folder stays until the network manager and
    // the server that uses it are gone.
    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
    QNetworkAccessManager nam;
    QString org, owner, asha, ravi, kabir, ownerToken;
    QStringList templates; // "id:kind" in the company's order
};

} // namespace

TEST_F(StartStandin, PlanFollowsTheTemplatesAndEndsWithTheCloseStepOnce) {
    const QString check = templateOf("check"), client = templateOf("client"), close = templateOf("close");
    // Sent out of order, with the close step left out: the plan follows the company's order and gets it.
    const auto a = call("POST", "/orgs/" + org + "/projects/",
                        body({QJsonObject{{"template", check}}, QJsonObject{{"template", client}}}));
    ASSERT_EQ(a.status, 201) << messageOf(a).toStdString();
    const QString id = a.json.value("id").toString();
    QStringList plan;
    for (const QSqlRecord &s :
         server->db().all("SELECT kind, state FROM plan_steps WHERE project_id = ? ORDER BY position", {id}))
        plan << s.value("kind").toString() + "/" + s.value("state").toString();
    // The client step comes first although it was sent second. The first step of a new plan is in
    // progress and the others wait.
    EXPECT_EQ(plan, QStringList({"client/in_progress", "check/not_started", "close/not_started"}));
    EXPECT_EQ(scalar("SELECT po_state FROM projects WHERE id = ?", {id}), "waiting");
    // The rowid order is the order in which the events were written, so this checks their sequence
    // as well as their types.
    EXPECT_EQ(
        scalar("SELECT group_concat(type, ',') FROM (SELECT type FROM plan_events WHERE project_id = ? ORDER BY rowid)",
               {id}),
        "started,people,opened");

    // With the close step sent, it is there once; no PO needed.
    QJsonObject b = body({QJsonObject{{"template", close}}, QJsonObject{{"template", check}}});
    // Turns the PO off for this project, which makes its po_state "not_needed" where the first
    // project had "waiting".
    b["po_not_needed"] = true;
    const auto again = call("POST", "/orgs/" + org + "/projects/", b);
    ASSERT_EQ(again.status, 201);
    const QString second = again.json.value("id").toString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM plan_steps WHERE project_id = ? AND kind = 'close'", {second}), "1");
    // The close step was sent first and still ends the plan.
    EXPECT_EQ(scalar("SELECT kind FROM plan_steps WHERE project_id = ? ORDER BY position DESC LIMIT 1", {second}),
              "close");
    EXPECT_EQ(scalar("SELECT po_state FROM projects WHERE id = ?", {second}), "not_needed");
}

TEST_F(StartStandin, RefusedBodiesNameTheirFields) {
    struct Case {
        const char *what;
        // Each change is made to a body that is otherwise valid, so the fields named in the answer
        // can only come from that change.
        std::function<void(QJsonObject &)> change;
        QStringList fields;
    };
    // A name of spaces counts as none. When two roles clash, the field named is the helpers for a
    // manager among them, and the checker for a checker who is a helper. An empty body names four
    // fields, and the client is not one of them.
    const QList<Case> cases{
        {"no name", [](QJsonObject &b) { b["name"] = "  "; }, {"name"}},
        {"no manager", [](QJsonObject &b) { b["manager_id"] = QJsonValue::Null; }, {"manager_id"}},
        {"no helper", [](QJsonObject &b) { b["helper_ids"] = QJsonArray{}; }, {"helper_ids"}},
        {"manager as helper", [this](QJsonObject &b) { b["helper_ids"] = QJsonArray{asha}; }, {"helper_ids"}},
        {"checker is a helper", [this](QJsonObject &b) { b["checker_id"] = kabir; }, {"checker_id"}},
        {"checker not a member", [](QJsonObject &b) { b["checker_id"] = "nobody"; }, {"checker_id"}},
        {"no steps", [](QJsonObject &b) { b["steps"] = QJsonArray{}; }, {"steps"}},
        {"a step of nobody",
         [](QJsonObject &b) {
             b["steps"] = QJsonArray{QJsonObject{{"template", "nope"}}};
         },
         {"steps"}},
        {"everything", [](QJsonObject &b) { b = {}; }, {"helper_ids", "manager_id", "name", "steps"}},
    };
    for (const Case &c : cases) {
        QJsonObject b = body();
        c.change(b);
        const auto a = call("POST", "/orgs/" + org + "/projects/", b);
        EXPECT_EQ(a.status, 400) << c.what;
        EXPECT_EQ(fieldsOf(a), c.fields) << c.what;
    }
    EXPECT_EQ(projectCount(), 6);
    // Only the owner starts projects.
    EXPECT_EQ(call("POST", "/orgs/" + org + "/projects/", body(), {}, server->signIn(asha).access).status, 403);
    // The refusal for a member who is not the owner made nothing either. The body was valid, so
    // only the token was wrong.
    EXPECT_EQ(projectCount(), 6);
}

TEST_F(StartStandin, OneKeyOneProjectForADay) {
    const QString path = "/orgs/" + org + "/projects/";
    const auto first = call("POST", path, body(), "key-1");
    ASSERT_EQ(first.status, 201);
    // A repeat is told apart by its status: 200 for the project already made, 201 for a new one.
    const auto repeat = call("POST", path, body(), "key-1");
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.json.value("id"), first.json.value("id"));
    EXPECT_EQ(projectCount(), 7);
    EXPECT_EQ(call("POST", path, body(), "key-2").status, 201); // another form
    EXPECT_EQ(projectCount(), 8);
    // 25 hours, one more than the day for which a key is remembered.
    server->advanceClock(25 * 3600);
    // Signed in again after the jump, so that the last call does not depend on a token from a day
    // earlier.
    ownerToken = server->signIn(owner).access;
    EXPECT_EQ(call("POST", path, body(), "key-1").status, 201); // a key of yesterday is forgotten
    // 6 from the demo data, one for "key-1", one for "key-2" and one for "key-1" after it was
    // forgotten.
    EXPECT_EQ(projectCount(), 9);
}

TEST_F(StartStandin, OneProjectPerQuotation) {
    const QString flat = scalar("SELECT id FROM quotations WHERE title = 'Show flat'");
    const QString path = "/quotations/" + flat + "/start-project/";
    const auto a = call("POST", path, body(), "q-key");
    ASSERT_EQ(a.status, 201) << messageOf(a).toStdString();
    EXPECT_EQ(scalar("SELECT quotation_id FROM projects WHERE id = ?", {a.json.value("id").toString()}), flat);
    // The same form again gets its project; another start is refused.
    EXPECT_EQ(call("POST", path, body(), "q-key").json.value("id"), a.json.value("id"));
    // The same quotation with a different key is a second start and not a repeat, so it gets a
    // conflict instead of the first project.
    const auto twice = call("POST", path, body(), "other-key");
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(messageOf(twice), "A project was already started from this quotation.");
    // A quotation the client has not approved yet starts nothing.
    const QString sent = scalar("SELECT id FROM quotations WHERE title = 'Library furniture'");
    EXPECT_EQ(call("POST", "/quotations/" + sent + "/start-project/", body()).status, 409);
    // Four calls made one project: the repeat returned it, and the other two were refused.
    EXPECT_EQ(projectCount(), 7);
}

TEST_F(StartStandin, StandardStepsAddChangeAndRemove) {
    const QString base = "/orgs/" + org + "/step-template/";
    // No kind and no default_on are sent, so the answer shows what the server fills in. It also
    // trims the name.
    const auto added = call("POST", base, {{"name", " Snagging "}, {"track", "hardware"}});
    ASSERT_EQ(added.status, 201);
    EXPECT_EQ(added.json.value("name").toString(), "Snagging");
    EXPECT_EQ(added.json.value("kind").toString(), "work");
    EXPECT_TRUE(added.json.value("default_on").toBool()); // on unless switched off
    const QString id = added.json.value("id").toString();
    // Placed just before the close step, which stays last.
    EXPECT_EQ(scalar("SELECT kind FROM step_templates WHERE org_id = ? ORDER BY position DESC LIMIT 1", {org}),
              "close");
    // OFFSET 1 skips the close step and gives the one right before it.
    EXPECT_EQ(scalar("SELECT id FROM step_templates WHERE org_id = ? ORDER BY position DESC LIMIT 1 OFFSET 1", {org}),
              id);
    EXPECT_EQ(fieldsOf(call("POST", base, {{"name", "x"}, {"track", "garden"}})), QStringList{"track"});
    EXPECT_EQ(fieldsOf(call("POST", base, {{"track", "common"}})), QStringList{"name"});

    struct Change {
        QString kind;
        QJsonObject body;
        int status;
        QStringList fields;
    };
    // A close step takes a new name but neither switch. A client step refuses needs_check but can
    // be turned off by default. Refused fields are listed alphabetically.
    const QList<Change> changes{
        {"work", {{"name", "Snag list"}, {"needs_check", true}, {"default_on", false}}, 200, {}},
        {"close", {{"name", "Hand over"}}, 200, {}},
        {"close", {{"needs_check", true}, {"default_on", false}}, 400, {"default_on", "needs_check"}},
        {"client", {{"needs_check", true}}, 400, {"needs_check"}},
        {"client", {{"default_on", false}}, 200, {}},
    };
    for (const Change &c : changes) {
        // "work" means the step added above and not the first work step of the demo data.
        const QString target = c.kind == "work" ? id : templateOf(c.kind);
        const auto a = call("PATCH", base + target + "/", c.body);
        EXPECT_EQ(a.status, c.status) << c.kind.toStdString();
        EXPECT_EQ(fieldsOf(a), c.fields) << c.kind.toStdString();
    }
    // SQL joins the three columns into one text: the name, then 1 for needs_check, then 0 for
    // default_on.
    EXPECT_EQ(scalar("SELECT name || needs_check || default_on FROM step_templates WHERE id = ?", {id}), "Snag list10");

    EXPECT_EQ(call("DELETE", base + templateOf("close") + "/").status, 409);
    EXPECT_EQ(call("DELETE", base + templateOf("client") + "/").status, 409);
    // Tried before the owner's removal, while the step still exists, so the 403 is about who asks.
    // The 204 that follows shows that the refused call had left the step in place.
    EXPECT_EQ(call("DELETE", base + id + "/", {}, {}, server->signIn(asha).access).status, 403);
    EXPECT_EQ(call("DELETE", base + id + "/").status, 204);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM step_templates WHERE id = ?", {id}), "0");
    EXPECT_EQ(call("POST", base, {{"name", "Mine"}}, {}, server->signIn(asha).access).status, 403);
}
