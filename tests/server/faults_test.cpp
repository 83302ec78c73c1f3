/*
 * Checks the server's fault rules, which make chosen requests fail, vanish, wait or stall, and its
 * log of requests received. A test sets a rule through server().faults(), sends requests that
 * match its method and path, and then sends one more to see that the rule is used up. Some tests
 * go around the fixture's helpers with a raw socket or their own network request, where they need
 * to see cut-off bytes, a time-out or an exact body. Upload limit and test control are set on the
 * fixture before startServer() is called again.
 */
#include "server_fixture.h"

#include "test_support.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QTcpSocket>

namespace {
const QString kPassword = "correct-horse-9";
}

class FaultsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        user = server().createUser("ana@a.test", kPassword, "Ana", "Lima");
        token = server().signIn(user).access;
    }
    QString user, token;
};

TEST_F(FaultsTest, NextRequestsAnswerAsTold) {
    // The last argument is how many requests the rule covers, here two. The body is left empty,
    // yet the answer still has to carry an error message.
    server().faults().failNext("GET", "/me/", 503, {}, 2);
    const Reply first = get("/me/", token);
    EXPECT_EQ(first.status, 503);
    EXPECT_FALSE(first.error().value("message").toString().isEmpty());
    EXPECT_EQ(get("/me/", token).status, 503);
    EXPECT_EQ(get("/me/", token).status, 200); // the rule is used up
    EXPECT_EQ(get("/orgs/", token).status, 200);

    // "*" stands for any method. A body given with the rule is sent in place of the default one.
    server().faults().failNext("*", "/orgs/", 418, R"({"error":{"message":"Teapot"}})");
    const Reply custom = get("/orgs/", token);
    EXPECT_EQ(custom.status, 418);
    EXPECT_EQ(custom.error().value("message").toString(), "Teapot");

    server().faults().dropNext("GET", "/me/");
    const Reply dropped = get("/me/", token);
    // Status 0 means the connection ended with no HTTP answer.
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(get("/me/", token).status, 200);

    server().faults().delayNext("GET", "/me/", 50);
    EXPECT_EQ(get("/me/", token).status, 200);

    // Faulted requests count too. For /me/ they are two 503s, a 200, the dropped one, a 200 and
    // the delayed 200: six. For /orgs/ they are the 200 and the 418.
    EXPECT_EQ(server().faults().count("GET", "/me/"), 6);
    EXPECT_EQ(server().faults().count("*", "/orgs/"), 2);
}

// A caller that does not repeat a request on its own when its connection closes
// (Qt's client does, before any answer) has its own retry heard at once.
TEST_F(FaultsTest, ALostAnswerIsCutShortAndTheCallersRetryIsHeard) {
    // Sends one request and returns the bytes that came back, complete or not. "Connection: close"
    // makes the server hang up after answering, so the disconnect marks the end. Each round reads
    // before it checks the state, so bytes that came with the disconnect are kept.
    const auto rawGet = [&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server().port());
        socket.write("GET /api/v1/me/ HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " +
                     token.toUtf8() + "\r\n\r\n");
        QByteArray got;
        testing_support::waitUntil(
            [&] {
                got += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            std::chrono::seconds(5));
        return got;
    };
    const auto bodyOf = [](const QByteArray &answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); };
    // Reads the length the server promised; 15 is the length of "content-length:". The search runs
    // on a lower-case copy, and its position is valid in the original because the length is the
    // same. "Content-Length: 42" gives 42. A missing header gives -1, which makes the "less than"
    // check below fail, as no body is shorter than that.
    const auto lengthOf = [](const QByteArray &answer) {
        const qsizetype at = answer.toLower().indexOf("content-length:");
        return at < 0 ? -1 : answer.mid(at + 15, answer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    };

    // The status line and headers still arrive here; it is the body that ends early.
    server().faults().dropAfterNext("GET", "/me/");
    const QByteArray lost = rawGet();
    ASSERT_TRUE(lost.startsWith("HTTP/1.1 200")) << lost.left(80).constData();
    EXPECT_LT(bodyOf(lost).size(), lengthOf(lost)) << "the answer never arrives whole";
    const QByteArray again = rawGet();
    ASSERT_TRUE(again.startsWith("HTTP/1.1 200")) << again.left(80).constData();
    EXPECT_EQ(bodyOf(again).size(), lengthOf(again));
    // The cut-off request was heard as well, so it and the retry make two.
    EXPECT_EQ(server().faults().count("GET", "/me/"), 2);
}

TEST_F(FaultsTest, StalledRequestGetsNoAnswer) {
    server().faults().stallNext("GET", "/me/");
    QUrl url = server().baseUrl();
    url.setPath("/api/v1/me/");
    QNetworkRequest request(url);
    // Without this limit of 300 ms the stalled request would have nothing to end it, and the wait
    // below would give up instead.
    request.setTransferTimeout(300);
    QNetworkReply *reply = m_nam->get(request);
    ASSERT_TRUE(testing_support::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError); // our time-out, not an answer
    reply->deleteLater();
    EXPECT_EQ(get("/me/", token).status, 200);
}

TEST_F(FaultsTest, LogKeepsTheMultipartAsSent) {
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="is_bill")");
    field.setBody("true");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="receipt"; filename="Plan.DWG")");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/acad");
    // The length is passed because the data holds a zero byte, where a plain C string would end: 2
    // + 16 + 2 + 1 + 5 = 26. The dashes after a line break look like a boundary, so a parser that
    // splits on dashes alone would cut the file in two.
    file.setBody(QByteArray("\r\n--not-a-boundary\r\n\0bytes", 26));
    multi->append(field);
    multi->append(file);
    QUrl url = server().baseUrl();
    url.setPath("/api/v1/me/");
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = m_nam->post(request, multi);
    // The reply now owns the form, which has to live until the upload is done; deleting the reply
    // deletes both.
    multi->setParent(reply);
    ASSERT_TRUE(testing_support::waitUntil([&] { return reply->isFinished(); }));
    // /me/ takes no POST, and the refused request must be in the log all the same.
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 405);
    reply->deleteLater();

    const auto logged = server().faults().last("POST", "/me/");
    ASSERT_TRUE(logged);
    EXPECT_TRUE(logged->raw.contains("Authorization: Bearer"));
    // The boundary was chosen by Qt, so it is taken from the logged Content-Type header.
    const auto parts = parseMultipart(logged->header("Content-Type"), logged->body);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2);
    EXPECT_EQ(parts->at(0).name, "is_bill");
    EXPECT_FALSE(parts->at(0).isFile());
    EXPECT_EQ(parts->at(0).data, "true");
    EXPECT_EQ(parts->at(1).name, "receipt");
    EXPECT_EQ(parts->at(1).fileName, "Plan.DWG");
    EXPECT_EQ(parts->at(1).contentType, "application/acad");
    EXPECT_EQ(parts->at(1).data, QByteArray("\r\n--not-a-boundary\r\n\0bytes", 26));
}

TEST_F(FaultsTest, OversizedBodyIs413) {
    // Set before startServer(), so the new server starts with the limit. The body is twice as
    // large.
    m_uploadLimit = 1024;
    startServer();
    const Reply r = send("POST", "/auth/login/", QByteArray(2048, 'x'), "application/octet-stream");
    EXPECT_EQ(r.status, 413);
    EXPECT_FALSE(r.error().value("message").toString().isEmpty());
}

TEST_F(FaultsTest, HttpControlOnlyWhenEnabled) {
    // With test control off the path answers like one that doesn't exist.
    EXPECT_EQ(post("/__test__/faults/", {{"method", "GET"}, {"path", "/me/"}, {"status", 500}}).status, 404);
    m_testControl = true;
    startServer();
    ASSERT_EQ(post("/__test__/faults/", {{"method", "GET"}, {"path", "/me/"}, {"status", 502}}).status, 200);
    EXPECT_EQ(get("/me/", token).status, 502);
    const Reply log = get("/__test__/requests/?method=GET&path=/me/");
    // The request that was answered with 502 is the one counted.
    EXPECT_EQ(log.obj().value("count").toInt(), 1);
}
