#include "server_fixture.h"

#include "test_support.h"

#include <QHttpMultiPart>
#include <QNetworkReply>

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
    server().faults().failNext("GET", "/me/", 503, {}, 2);
    const Reply first = get("/me/", token);
    EXPECT_EQ(first.status, 503);
    EXPECT_FALSE(first.error().value("message").toString().isEmpty());
    EXPECT_EQ(get("/me/", token).status, 503);
    EXPECT_EQ(get("/me/", token).status, 200); // the rule is used up
    EXPECT_EQ(get("/orgs/", token).status, 200);

    server().faults().failNext("*", "/orgs/", 418, R"({"error":{"message":"Teapot"}})");
    const Reply custom = get("/orgs/", token);
    EXPECT_EQ(custom.status, 418);
    EXPECT_EQ(custom.error().value("message").toString(), "Teapot");

    server().faults().dropNext("GET", "/me/");
    const Reply dropped = get("/me/", token);
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(get("/me/", token).status, 200);

    server().faults().delayNext("GET", "/me/", 50);
    EXPECT_EQ(get("/me/", token).status, 200);

    EXPECT_EQ(server().faults().count("GET", "/me/"), 6);
    EXPECT_EQ(server().faults().count("*", "/orgs/"), 2);
}

TEST_F(FaultsTest, StalledRequestGetsNoAnswer) {
    server().faults().stallNext("GET", "/me/");
    QUrl url = server().baseUrl();
    url.setPath("/api/v1/me/");
    QNetworkRequest request(url);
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
    file.setBody(QByteArray("\r\n--not-a-boundary\r\n\0bytes", 26));
    multi->append(field);
    multi->append(file);
    QUrl url = server().baseUrl();
    url.setPath("/api/v1/me/");
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *reply = m_nam->post(request, multi);
    multi->setParent(reply);
    ASSERT_TRUE(testing_support::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 405);
    reply->deleteLater();

    const auto logged = server().faults().last("POST", "/me/");
    ASSERT_TRUE(logged);
    EXPECT_TRUE(logged->raw.contains("Authorization: Bearer"));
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
    m_uploadLimit = 1024;
    startServer();
    const Reply r = send("POST", "/auth/login/", QByteArray(2048, 'x'), "application/octet-stream");
    EXPECT_EQ(r.status, 413);
    EXPECT_FALSE(r.error().value("message").toString().isEmpty());
}

TEST_F(FaultsTest, HttpControlOnlyWhenEnabled) {
    EXPECT_EQ(post("/__test__/faults/", {{"method", "GET"}, {"path", "/me/"}, {"status", 500}}).status, 404);
    m_testControl = true;
    startServer();
    ASSERT_EQ(post("/__test__/faults/", {{"method", "GET"}, {"path", "/me/"}, {"status", 502}}).status, 200);
    EXPECT_EQ(get("/me/", token).status, 502);
    const Reply log = get("/__test__/requests/?method=GET&path=/me/");
    EXPECT_EQ(log.obj().value("count").toInt(), 1);
}
