#include "api_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

struct ErrorCase {
    const char *name;
    int status; // injected status; 0: the connection is dropped
    QByteArray body;
    int wantStatus;
    QString wantMessage;
    // Rows that leave this out expect an empty map, so they also check that no fields are made up.
    QVariantMap wantFields = {};
};

} // namespace

// When the body holds an "error" map, its message is used, or the something-wrong text if the
// message is missing or null. Without such a map the status decides: 413 gives the too-big text
// and the other statuses here the server-problem text, even a 400 whose "error" is plain text.
// Fields that are not a map are dropped.
TEST_F(ApiFixture, FailuresBecomeOneApiError) {
    const ErrorCase cases[] = {
        {"dropped", 0, {}, 0, ApiError::noAnswerMessage()},
        {"413 without error body", 413, "<html>Request Entity Too Large</html>", 413, ApiError::tooBigMessage()},
        {"413 with error body", 413, R"({"error": {"code": "big", "message": "Files up to 10 MB."}})", 413,
         "Files up to 10 MB."},
        {"500 without error body", 500, " ", 500, ApiError::serverProblemMessage()},
        {"502 with a proxy page", 502, "<html>Bad Gateway</html>", 502, ApiError::serverProblemMessage()},
        {"error without message",
         409,
         R"({"error": {"code": "conflict", "fields": {"title": ["Taken."]}}})",
         409,
         ApiError::somethingWrongMessage(),
         {{"title", QVariantList{"Taken."}}}},
        {"error with null message and non-map fields", 400, R"({"error": {"message": null, "fields": ["x"]}})", 400,
         ApiError::somethingWrongMessage()},
        {"error that is not a map", 400, R"({"error": "bad"})", 400, ApiError::serverProblemMessage()},
        {"fields as text and list",
         400,
         R"({"error": {"code": "invalid", "message": "Please check the form.",
                       "fields": {"name": "Too long.", "email": ["Enter a valid email address.", "Second."], "n": []}}})",
         400,
         "Please check the form.",
         {{"name", "Too long."},
          {"email", QVariantList{"Enter a valid email address.", "Second."}},
          {"n", QVariantList{}}}},
    };
    // One sign-in serves all rows, because none of them answers 401 and so none starts a token
    // renewal.
    signIn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status == 0)
            server->faults().dropNext("GET", "/me/");
        else
            server->faults().failNext("GET", "/me/", c.status, c.body);
        const auto r = finish(api->get("/me/"));
        // An ASSERT, since the lines below read through the optional, which must not be empty
        // there.
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->status, c.wantStatus);
        EXPECT_EQ(r.error->message, c.wantMessage);
        EXPECT_EQ(r.error->fields, c.wantFields);
    }
}

// field() gives a text as it is and a list's first entry. An empty list, a value of another kind
// such as the number 3, and an absent name all give no value.
TEST_F(ApiFixture, FieldGivesTheFirstMessage) {
    signIn();
    server->faults().failNext("POST", "/orgs/", 400,
                              R"({"error": {"message": "Please check the form.",
                                  "fields": {"name": "Too long.", "email": ["First.", "Second."], "n": [], "k": 3}}})");
    const auto r = finish(api->post("/orgs/", QJsonObject{{"name", "x"}}));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->field("name"), "Too long.");
    EXPECT_EQ(r.error->field("email"), "First.");
    EXPECT_EQ(r.error->field("n"), std::nullopt);
    EXPECT_EQ(r.error->field("k"), std::nullopt);
    EXPECT_EQ(r.error->field("absent"), std::nullopt);
}

TEST(ApiNoServer, RefusedConnectionIsNoAnswer) {
    QTcpServer probe;
    // With no port named, the system picks a free one. Closing the server again leaves a port on
    // which nobody listens, so the connection is refused at once.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    Api api(QStringLiteral("http://127.0.0.1:%1").arg(port), std::make_shared<MemoryTokenStore>());
    const auto r = finish(api.get("/me/"));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->status, 0);
    EXPECT_EQ(r.error->message, ApiError::noAnswerMessage());
}

// A server of two answers, by hand: a redirect with a body of its own, then
// the answer itself in two parts a moment apart.
TEST(ApiByHand, TheAnswerComesWholeAcrossChunksAndNoRedirectBodyStaysInIt) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // 200,004 bytes in all, far more than the 1000 sent first, so the body cannot reach the client
    // in one piece.
    const QByteArray answer = "[\"" + QByteArray(200000, 'x') + "\"]";
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        // One newConnection signal may stand for several waiting connections, so all of them are
        // taken. The redirected request may come on the same socket or a new one; the handler goes
        // by the request line, so both work.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &answer] {
                const QByteArray request = socket->readAll();
                if (request.startsWith("GET /api/v1/old/")) {
                    // The length matches the 14 bytes of "not the answer", so the redirect is a
                    // complete answer and the connection stays usable for the next request.
                    socket->write(
                        "HTTP/1.1 301 Moved Permanently\r\nLocation: /api/v1/new/\r\nContent-Length: 14\r\n\r\n"
                        "not the answer");
                    return;
                }
                // The header promises the whole length although only 1000 bytes follow now; the
                // client has to wait for the rest.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(answer.size()) + "\r\n\r\n" + answer.left(1000));
                socket->flush();
                // The socket is the timer's context object, so the late write is dropped if the
                // socket is destroyed first.
                QTimer::singleShot(50, socket, [socket, &answer] { socket->write(answer.mid(1000)); });
            });
        }
    });
    Api api(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), std::make_shared<MemoryTokenStore>());
    const auto r = finish(api.getRaw("/old/"));
    ASSERT_TRUE(r.value) << (r.error ? r.error->message.toStdString() : "");
    // Compared first because it tells the failures apart: a redirect body left in would give
    // 200,018 bytes instead of 200,004.
    EXPECT_EQ(r.value->size(), answer.size());
    EXPECT_EQ(*r.value, answer);
}

// However an answer is framed, short or long, it comes whole: a short one is
// taken at its end, a long one or one of no given length as its parts arrive.
TEST(ApiByHand, EveryFramingOfAnAnswerComesWhole) {
    struct Case {
        const char *name;
        // Size of the whole body, the four characters of JSON around the letters included.
        int length;
        enum Framing { Sized, Chunked, UntilClose } framing;
    };
    const Case cases[] = {
        {"short, sized", 40, Case::Sized},
        {"long, sized", 300000, Case::Sized},
        {"short, chunked", 40, Case::Chunked},
        {"long, chunked", 300000, Case::Chunked},
        {"long, until the connection closes", 300000, Case::UntilClose},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QByteArray answer = "[\"";
        // Stops two short of the length to leave room for the closing characters: for 40 that is 2
        // + 36 letters + 2. The letters change so that swapped pieces show, which a run of one
        // letter would hide.
        for (int i = 0; answer.size() < c.length - 2; ++i) answer += char('a' + i % 26);
        answer += "\"]";
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // The case is captured by copy, as is the list of parts in the timer below, since
                // that timer runs after this handler has returned.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &answer, c] {
                    socket->readAll();
                    const qsizetype half = answer.size() / 2;
                    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
                    QList<QByteArray> parts{answer.left(half), answer.mid(half)};
                    if (c.framing == Case::Sized)
                        head += "Content-Length: " + QByteArray::number(answer.size()) + "\r\n";
                    if (c.framing == Case::Chunked) {
                        head += "Transfer-Encoding: chunked\r\n";
                        // A chunk is its size in hexadecimal, a line break, the data and another
                        // line break. For the 40-byte answer each half is 20 bytes, written as 14.
                        for (QByteArray &p : parts) p = QByteArray::number(p.size(), 16) + "\r\n" + p + "\r\n";
                        // The chunk of size zero ends the body. It travels with the second part,
                        // so the client cannot see the end before the pause is over.
                        parts.last() += "0\r\n\r\n";
                    }
                    if (c.framing == Case::UntilClose) head += "Connection: close\r\n";
                    socket->write(head + "\r\n" + parts.first());
                    socket->flush();
                    QTimer::singleShot(50, socket, [socket, parts, c] {
                        socket->write(parts.last());
                        // With neither a length nor chunks, closing the connection is the only
                        // mark of the end. disconnectFromHost() still sends what is waiting before
                        // it closes.
                        if (c.framing == Case::UntilClose) socket->disconnectFromHost();
                    });
                });
            }
        });
        Api api(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), std::make_shared<MemoryTokenStore>());
        const auto r = finish(api.getRaw("/answer/"));
        ASSERT_TRUE(r.value) << (r.error ? r.error->message.toStdString() : "");
        EXPECT_EQ(*r.value, answer);
    }
}
