/*
 * Starts the server executable as a separate process and speaks to it over HTTP, so its options,
 * its printed address and its demo data are tested from outside. RunningServer launches the
 * process and takes the base address from its first output line; at() puts a path on that address
 * and Http sends the JSON request. One test runs the demo twice on the same data folder, the other
 * checks that a bad option ends the process before it prints anything.
 */
#include "server_fixture.h"

#include "test_support.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>

using testing_support::waitUntil;

namespace {

// zandrel-server run as a person runs it; stopped when the test ends.
struct RunningServer {
    QProcess process;
    QUrl url;
    // Kept when start() fails too, so the assertion can show what was printed instead of the
    // address.
    QByteArray firstLine;

    // Returns true only once the address line has been read and parsed; until then url is empty
    // and must not be used.
    bool start(const QStringList &args) {
        process.setProgram(QString::fromUtf8(ZANDREL_SERVER_EXE));
        process.setArguments(args);
        process.start();
        if (!process.waitForStarted(10000)) return false;
        // The wait also ends when the process exits, so a server that quits at once fails here
        // without using up the thirty seconds.
        waitUntil([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; },
                  std::chrono::seconds(30));
        firstLine = process.readLine();
        const auto m =
            QRegularExpression("^listening on (http://127\\.0\\.0\\.1:\\d+)\\n$").match(QString::fromUtf8(firstLine));
        if (!m.hasMatch()) return false;
        url = QUrl(m.captured(1));
        return true;
    }
    // Waiting after the kill matters when another server is started on the same folder: the old
    // process should be gone before the new one opens the data.
    ~RunningServer() {
        process.kill();
        process.waitForFinished(5000);
    }
};

struct Http {
    QNetworkAccessManager nam;
    // Gives the HTTP status and the parsed answer. The status is 0 when no HTTP answer came, and
    // the document is null when the answer isn't JSON. A body is sent with GET as well, an empty
    // object by default.
    std::pair<int, QJsonDocument> call(const QByteArray &method, const QUrl &url, const QJsonObject &body = {},
                                       const QString &token = {}) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = nam.sendCustomRequest(request, method, QJsonDocument(body).toJson());
        waitUntil([&] { return reply->isFinished(); });
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        reply->deleteLater();
        return {status, doc};
    }
};

// The base is taken by value, so setting the path leaves the server's own url as it was.
QUrl at(QUrl base, const QString &path) {
    base.setPath(path);
    return base;
}

} // namespace

TEST(ServerExecutable, DemoCompanyAndTestControl) {
    QTemporaryDir dir;
    // Port 0 lets the system pick a free port, so parallel runs don't collide. Both starts below
    // use this same list.
    const QStringList args = {"--port",        "0", "--data", dir.path(), "--demo", "--demo-password", "trial-pass-31",
                              "--test-control"};
    Http http;
    QString orgId;
    {
        // This block's end stops the first server; the second start depends on that.
        RunningServer server;
        ASSERT_TRUE(server.start(args)) << server.firstLine.toStdString();

        const auto [status, login] = http.call("POST", at(server.url, "/api/v1/auth/login/"),
                                               {{"email", "asha@demo.zandrel.test"}, {"password", "trial-pass-31"}});
        ASSERT_EQ(status, 200);
        const QString token = login["tokens"]["access"].toString();
        EXPECT_FALSE(login["user"]["job_title"].toString().isEmpty());
        const auto orgs = http.call("GET", at(server.url, "/api/v1/orgs/"), {}, token).second.array();
        // The demo company, then the second one Asha helps out in.
        ASSERT_EQ(orgs.size(), 2);
        EXPECT_EQ(orgs.at(0)["name"].toString(), "Demo Interiors");
        EXPECT_EQ(orgs.at(0)["my_role"].toString(), "member");
        // Declared outside the block because the second run asks for the same company by this id.
        orgId = orgs.at(0)["id"].toString();
        const auto members =
            http.call("GET", at(server.url, "/api/v1/orgs/" + orgId + "/members/"), {}, token).second.array();
        ASSERT_EQ(members.size(), 6);
        EXPECT_EQ(members.at(0)["user"]["email"].toString(), "owner@demo.zandrel.test");

        // The fault names its path without the /api/v1 prefix. It covers one request: the next GET
        // of /me/ gets the 503 and the one after it gets 200.
        EXPECT_EQ(http.call("POST", at(server.url, "/__test__/faults/"),
                            {{"method", "GET"}, {"path", "/me/"}, {"status", 503}})
                      .first,
                  200);
        EXPECT_EQ(http.call("GET", at(server.url, "/api/v1/me/"), {}, token).first, 503);
        EXPECT_EQ(http.call("GET", at(server.url, "/api/v1/me/"), {}, token).first, 200);
    }
    // Started again on the same folder with --demo: nothing is seeded twice.
    RunningServer again;
    ASSERT_TRUE(again.start(args));
    const auto [status, login] = http.call("POST", at(again.url, "/api/v1/auth/login/"),
                                           {{"email", "owner@demo.zandrel.test"}, {"password", "trial-pass-31"}});
    ASSERT_EQ(status, 200);
    const auto members =
        http.call("GET", at(again.url, "/api/v1/orgs/" + orgId + "/members/"), {}, login["tokens"]["access"].toString())
            .second.array();
    // The id from the first run still finds the company, and its member list hasn't grown.
    EXPECT_EQ(members.size(), 6);
}

TEST(ServerExecutable, RefusesBadOptions) {
    QTemporaryDir dir;
    // Each list has one bad value among good ones: a port above 65535, a word for a number of
    // seconds or a cost, a host that is no address. The refusal can then be traced to that value.
    for (const QStringList &args : {QStringList{"--port", "70000", "--data", dir.path()},
                                    QStringList{"--port", "0", "--data", dir.path(), "--access-ttl", "soon"},
                                    QStringList{"--port", "0", "--host", "not-an-address", "--data", dir.path()},
                                    QStringList{"--port", "0", "--data", dir.path(), "--password-cost", "cheap"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.start(QString::fromUtf8(ZANDREL_SERVER_EXE), args);
        // A server that accepted the option would go on listening, so running into this limit is
        // itself the failure.
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_NE(p.exitCode(), 0);
        // Standard output is where a caller looks for the address line, so a refused start must
        // leave it empty.
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}
