#include "api_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <vector>

using testing_support::await;

namespace {

constexpr int kCalls = 10;

// Starts all the calls before any of them is waited for, so they are under way together when the
// first 401 arrives.
std::vector<std::unique_ptr<Call<QJsonValue>>> startMany(Api &api, const QString &path, int n) {
    std::vector<std::unique_ptr<Call<QJsonValue>>> calls;
    for (int i = 0; i < n; ++i) calls.push_back(std::make_unique<Call<QJsonValue>>(api.get(path)));
    return calls;
}

} // namespace

TEST_F(ApiFixture, ConcurrentUnauthorisedCallsShareOneRenewalAndRepeatOnce) {
    const auto pair = signIn();
    // The access token is worthless but the refresh token is real, so every call meets a 401 and
    // the renewal can still succeed.
    await(api->setTokens("stale-access", pair.refresh));
    QStringList announced;
    api->onTokens = [&](const QString &token) { announced << token; };

    auto calls = startMany(*api, "/me/", kCalls);
    // Waiting for the first call spins the loop for all of them, so later ones may have ended
    // already and finish() then returns at once.
    for (auto &c : calls) {
        const auto &r = c->finish();
        ASSERT_TRUE(r.done);
        ASSERT_TRUE(r.value.has_value()) << (r.error ? r.error->message.toStdString() : "other error");
        EXPECT_EQ(r.value->toObject().value("email").toString(), "ana@example.com");
    }
    EXPECT_EQ(count("POST", "/auth/refresh/"), 1);
    // Each of the 10 calls is sent once with the stale token and once after the shared renewal: 20
    // requests for one refresh.
    EXPECT_EQ(count("GET", "/me/"), 2 * kCalls);
    ASSERT_TRUE(api->access().has_value());
    EXPECT_NE(*api->access(), "stale-access");
    EXPECT_EQ(server->faults().last("GET", "/me/")->header("Authorization"), "Bearer " + api->access()->toUtf8());
    // The server rotates the refresh token; both new tokens are stored and announced once.
    EXPECT_EQ(store->access, api->access());
    EXPECT_EQ(store->refresh, api->refresh());
    // The old refresh token must not be kept after a renewal that brought a new one.
    EXPECT_NE(*api->refresh(), pair.refresh);
    EXPECT_EQ(announced, QStringList{*api->access()});
}

TEST_F(ApiFixture, RefusedRenewalClearsTokensAndSignsOutOnce) {
    // Neither token is known to the server, so the renewal itself is refused.
    await(api->setTokens("stale-access", "unknown-refresh"));
    int signedOut = 0;
    api->onSignedOut = [&] { ++signedOut; };

    auto calls = startMany(*api, "/me/", kCalls);
    for (auto &c : calls) {
        const auto &r = c->finish();
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->status, 401);
    }
    EXPECT_EQ(count("POST", "/auth/refresh/"), 1);
    // No call is repeated after a refused renewal: 10 requests, not 20, and each call ends with
    // its own 401.
    EXPECT_EQ(count("GET", "/me/"), kCalls);
    // The ten failed calls share one sign-out, so the handler must not run once per call.
    EXPECT_EQ(signedOut, 1);
    EXPECT_FALSE(api->access());
    EXPECT_FALSE(api->refresh());
    EXPECT_FALSE(store->access);
    EXPECT_FALSE(store->refresh);
}

// A 400 from the refresh route counts as a refusal just like a 401. The caller still sees the 401
// of its own call, not the status of the renewal.
TEST_F(ApiFixture, RenewalRefusedWith400AlsoSignsOut) {
    signIn();
    server->faults().failNext("GET", "/me/", 401);
    server->faults().failNext("POST", "/auth/refresh/", 400);
    int signedOut = 0;
    api->onSignedOut = [&] { ++signedOut; };
    const auto r = finish(api->get("/me/"));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->status, 401);
    EXPECT_EQ(signedOut, 1);
    EXPECT_FALSE(api->refresh());
}

// Another pair is put in place while a renewal is on its way (a password change
// answered meanwhile): whatever the renewal's answer, that pair stands, nobody is
// signed out, and the call repeats with it.
TEST_F(ApiFixture, APairThatCameDuringARenewalStandsWhateverItsAnswer) {
    struct Case {
        const char *name;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"refused", 401, R"({"error": {"code": "token_invalid", "message": "Sign in again."}})"},
        {"renewed", 200, R"({"access": "renewed-access", "refresh": "renewed-refresh"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn();
        // This signs in at the server only; the client goes on holding the pair from the line
        // above until setTokens() below.
        const ::TokenPair fresh = server->signIn(userId);
        int signedOut = 0;
        api->onSignedOut = [&] { ++signedOut; };
        // Without this the second row would still see the refresh request of the first, and the
        // wait below would end before the new renewal was sent.
        server->faults().clearLog();
        server->faults().failNext("GET", "/me/", 401);
        // The 300 ms delay is the gap in which the new pair is put in place.
        server->faults().answerLate("POST", "/auth/refresh/", 300, c.status, c.body);
        Call<QJsonValue> call(api->get("/me/"));
        // The pair may change only once the renewal has reached the server; set earlier, it would
        // not cross a renewal that is under way.
        ASSERT_TRUE(testing_support::waitUntil([&] { return count("POST", "/auth/refresh/") == 1; }));
        await(api->setTokens(fresh.access, fresh.refresh));
        const auto &r = call.finish();
        // The only queued 401 was used by the first request, so a value here means that the call
        // was repeated and accepted.
        EXPECT_TRUE(r.value.has_value());
        EXPECT_EQ(signedOut, 0);
        // This rules out both wrong ends: tokens cleared by the refusal, and "renewed-access"
        // written over the newer pair.
        EXPECT_EQ(api->access(), fresh.access);
        EXPECT_EQ(api->refresh(), fresh.refresh);
        EXPECT_EQ(store->refresh, fresh.refresh);
    }
}

TEST_F(ApiFixture, RenewalWithoutAnswerOrWithoutAccessKeepsTokens) {
    const auto pair = signIn();
    // Neither failure says that the refresh token is bad, so it is no reason to sign out. In the
    // second round the status is 200, but without an access token the renewal has failed and its
    // refresh value "x" is not taken over either.
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "no answer" : "answer without access");
        server->faults().failNext("GET", "/me/", 401);
        if (drop)
            server->faults().dropNext("POST", "/auth/refresh/");
        else
            server->faults().failNext("POST", "/auth/refresh/", 200, R"({"refresh": "x"})");
        int signedOut = 0;
        api->onSignedOut = [&] { ++signedOut; };
        const auto r = finish(api->get("/me/"));
        ASSERT_TRUE(r.error);
        // The caller gets the 401 that started the renewal, not status 0 from the dropped refresh
        // request.
        EXPECT_EQ(r.error->status, 401);
        EXPECT_EQ(signedOut, 0);
        EXPECT_EQ(api->access(), pair.access);
        EXPECT_EQ(api->refresh(), pair.refresh);
    }
    // The renewal that failed is forgotten: the next 401 renews for real.
    server->faults().failNext("GET", "/me/", 401);
    EXPECT_TRUE(finish(api->get("/me/")).value);
    // A changed access token shows that a real renewal took place, not just that the call passed.
    EXPECT_NE(api->access(), pair.access);
}

TEST_F(ApiFixture, RenewalAnswerWithoutRefreshKeepsTheOldOne) {
    const auto pair = signIn();
    // The faked refresh answer has to carry an access token the server accepts, because the
    // repeated call goes to the real route.
    const auto fresh = server->signIn(userId);
    server->faults().failNext("GET", "/me/", 401);
    server->faults().failNext("POST", "/auth/refresh/", 200,
                              QJsonDocument(QJsonObject{{"access", fresh.access}}).toJson());
    EXPECT_TRUE(finish(api->get("/me/")).value);
    EXPECT_EQ(api->access(), fresh.access);
    EXPECT_EQ(api->refresh(), pair.refresh);
    EXPECT_EQ(store->access, fresh.access);
    EXPECT_EQ(store->refresh, pair.refresh);
}

TEST_F(ApiFixture, NoRenewalUnderAuthWithoutRefreshOrTwice) {
    signIn();
    // A 401 under /auth/ is the answer itself.
    server->faults().failNext("POST", "/auth/login/", 401,
                              R"({"error": {"code": "bad", "message": "Wrong e-mail or password."}})");
    auto r = finish(api->post("/auth/login/", QJsonObject{{"email", "ana@example.com"}, {"password", "x"}}));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->status, 401);
    EXPECT_EQ(r.error->message, "Wrong e-mail or password.");
    EXPECT_EQ(count("POST", "/auth/refresh/"), 0);
    EXPECT_EQ(count("POST", "/auth/login/"), 1);

    // A repeat that meets 401 again raises it, without a second renewal.
    server->faults().failNext("GET", "/me/", 401, {}, 2);
    // The fault is queued for two requests, so both the call and its repeat meet a 401, while the
    // refresh between them is real and succeeds.
    r = finish(api->get("/me/"));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->status, 401);
    EXPECT_EQ(count("POST", "/auth/refresh/"), 1);
    EXPECT_EQ(count("GET", "/me/"), 2);

    // Without a refresh token nothing is renewed.
    await(api->setTokens("stale-access", ""));
    // An empty refresh token counts as having none. The counts run on through the test, so the
    // refresh count staying at 1 means that no renewal was added here.
    r = finish(api->get("/me/"));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->status, 401);
    EXPECT_EQ(count("POST", "/auth/refresh/"), 1);
}

TEST_F(ApiFixture, RequestShape) {
    // No token: no Authorization header at all.
    EXPECT_TRUE(finish(api->post("/auth/login/", QJsonObject{{"email", "x@example.com"}, {"password", "y"}})).error);
    // The login fails, but only the request matters here; a size of 0 means that the header was
    // missing or empty.
    EXPECT_FALSE(server->faults().last("POST", "/auth/login/")->header("Authorization").size());

    const auto pair = signIn();
    // A call's own headers go along, also when the call is repeated after a
    // renewal; the client's own stay its own.
    await(api->setTokens("stale-access", pair.refresh));
    EXPECT_FALSE(finish(api->post("/orgs/", QJsonObject{{"name", "Headers"}},
                                  {{"Idempotency-Key", "k-1"}, {"Authorization", "Bearer forged"}}))
                     .error);
    // The stale token makes the first POST fail, so the last one in the log is the repeat, and the
    // checks below show what a repeat carries. The Authorization value passed by the caller loses
    // to the client's own.
    EXPECT_EQ(count("POST", "/orgs/"), 2);
    auto sent = server->faults().last("POST", "/orgs/");
    EXPECT_EQ(sent->header("Idempotency-Key"), "k-1");
    EXPECT_EQ(sent->header("Authorization"), "Bearer " + api->access()->toUtf8());
    EXPECT_NE(*api->access(), "stale-access");

    finish(api->post("/auth/logout/"));
    auto logged = server->faults().last("POST", "/auth/logout/");
    // A post without a body sends an empty JSON object rather than nothing.
    EXPECT_EQ(logged->body, "{}");
    EXPECT_EQ(logged->header("Authorization"), "Bearer " + api->access()->toUtf8());
    EXPECT_TRUE(logged->header("Content-Type").startsWith("application/json"));

    // The null status is left out. "+", "&" and "=" inside a value have to be encoded, or a server
    // could read them as a blank or as the borders of another item.
    finish(api->get("/orgs/", {{"page_size", 100}, {"status", QVariant()}, {"q", "a+b&c=d é"}}));
    logged = server->faults().last("GET", "/orgs/");
    EXPECT_EQ(logged->path, "/api/v1/orgs/");
    EXPECT_EQ(logged->query, "page_size=100&q=a%2Bb%26c%3Dd%20%C3%A9");

    // A download address is already rooted at /api/.
    finish(api->get("/api/v1/me/"));
    EXPECT_EQ(server->faults().last("GET", "/me/")->path, "/api/v1/me/");
}

TEST_F(ApiFixture, RefusedPathSendsNothing) {
    signIn();
    // The first two name a host of their own, to which the access token would otherwise travel;
    // the others do not start with a slash. All four end as an ApiError with status 0, the same as
    // when no answer came.
    for (const QString path : {"//evil.example/x", "http://evil.example/api/v1/me/", "me/", ""}) {
        SCOPED_TRACE(path.toStdString());
        const auto r = finish(api->get(path));
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->status, 0);
    }
    // The whole log must be empty, which also relies on signIn() leaving no entry in it.
    EXPECT_EQ(server->faults().log().size(), 0);
}

namespace {

// A stand-in route that reports the multipart parts it got.
void addEchoRoutes(StandinServer &server, const QByteArray &blob) {
    // Files are reported by their hash, so that a test can compare a large upload through a short
    // string; only plain form values come back as text.
    server.router().add("POST", "/test-upload/", [](RequestContext &ctx) {
        QJsonArray parts;
        for (const auto &p : ctx.parts())
            parts.append(QJsonObject{{"name", p.name},
                                     {"file_name", p.fileName},
                                     {"type", QString::fromLatin1(p.contentType)},
                                     {"sha", QString::fromLatin1(sha256Hex(p.data))},
                                     {"text", p.isFile() ? QString() : QString::fromUtf8(p.data)}});
        return jsonReply(parts);
    });
    // The blob is captured by copy, so the route does not depend on how long the caller's array
    // lives.
    server.router().add("GET", "/test-blob/", [blob](RequestContext &) {
        HttpReply r;
        r.body = blob;
        r.contentType = "application/octet-stream";
        return r;
    });
}

QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    // Values run from 0 to 255, so the data holds zero bytes and others that are not valid text;
    // handling it as text on the way would damage it.
    for (auto &c : b) c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

} // namespace

TEST_F(ApiFixture, UploadSendsTypeAndNameAndTheWholeFileAgainAfter401) {
    const QByteArray content = randomBytes(300 * 1024);
    addEchoRoutes(*server, {});
    const QString path = dir.filePath("plan-on-disk.bin");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing writes out what is still buffered, so the upload reads the complete file.
    f.close();

    signIn();
    server->faults().failNext("POST", "/test-upload/", 401);
    // The name to send and the path on disk differ on purpose: the name and type checked below
    // must come from the first, not from "plan-on-disk.bin".
    const auto r =
        finish(api->upload("/test-upload/", UploadFile{"Site \"A\" Plan.DWG", path}, "file", {{"is_bill", "true"}}));
    ASSERT_TRUE(r.value) << (r.error ? r.error->message.toStdString() : "other error");
    // The 401 comes before the route runs, so the parts checked below are those of the second
    // request. Its hash matches only if the file was read again from the start.
    EXPECT_EQ(count("POST", "/test-upload/"), 2);
    EXPECT_EQ(count("POST", "/auth/refresh/"), 1);

    const QJsonArray parts = r.value->toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]["name"].toString(), "is_bill");
    EXPECT_EQ(parts[0]["text"].toString(), "true");
    EXPECT_EQ(parts[1]["name"].toString(), "file");
    // A quotation mark would end the quoted file name in the part's header, so it is sent as %22.
    EXPECT_EQ(parts[1]["file_name"].toString(), "Site %22A%22 Plan.DWG");
    EXPECT_EQ(parts[1]["type"].toString(), "application/acad");
    EXPECT_EQ(parts[1]["sha"].toString(), QString::fromLatin1(sha256Hex(content)));
    EXPECT_TRUE(
        server->faults().last("POST", "/test-upload/")->header("Content-Type").startsWith("multipart/form-data"));
}

TEST_F(ApiFixture, UnreadableUploadIsNotAnApiErrorAndSendsNothing) {
    signIn();
    const auto r = finish(api->upload("/test-upload/", UploadFile{"gone.pdf", dir.filePath("missing.pdf")}));
    // A file that cannot be read is a local problem: the exception is not an ApiError, so the call
    // helper files it under `other`.
    EXPECT_FALSE(r.error);
    ASSERT_TRUE(r.other);
    EXPECT_THROW(std::rethrow_exception(r.other), UploadReadError);
    EXPECT_EQ(count("POST", "/test-upload/"), 0);
}

// The type follows the last extension, whatever its letter case: "a.b.xlsx" goes by xlsx. A
// missing, empty or unknown extension falls back to application/octet-stream.
TEST(ApiContentType, FromTheTableThenTheCommonTypeThenOctetStream) {
    const std::pair<const char *, const char *> cases[] = {
        {"Plan.DWG", "application/acad"},
        {"photo.JPG", "image/jpeg"},
        {"a.b.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"drawing.dxf", "application/dxf"},
        {"notes", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
        {"data.json", "application/json"},
        {"thing.nosuchextension", "application/octet-stream"},
    };
    for (const auto &[name, type] : cases) EXPECT_EQ(Api::contentTypeFor(name), QByteArray(type)) << name;
}

TEST_F(ApiFixture, BytesGivesTheRawAnswer) {
    const QByteArray blob = randomBytes(64 * 1024);
    addEchoRoutes(*server, blob);
    signIn();
    // Random bytes are not JSON, so this passes only if bytes() returns the body without parsing
    // it.
    const auto r = finish(api->bytes("/api/v1/test-blob/"));
    ASSERT_TRUE(r.value);
    EXPECT_EQ(*r.value, blob);
}

TEST_F(ApiFixture, SilentServerGivesNoAnswerAfterTheReceiveLimit) {
    signIn();
    // Only the receive limit is short, so it is the one that ends the stalled call; the other two
    // are far from running out.
    api->setTimeouts({.connect = std::chrono::seconds(5),
                      .receive = std::chrono::milliseconds(300),
                      .send = std::chrono::seconds(5)});
    server->faults().stallNext("GET", "/me/");
    const auto r = finish(api->get("/me/"));
    ASSERT_TRUE(r.done);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->status, 0);
    EXPECT_EQ(r.error->message, ApiError::noAnswerMessage());
    // The client goes on working after a time-out.
    EXPECT_TRUE(finish(api->get("/me/")).value);
}

TEST_F(ApiFixture, DroppingTheClientMidCallEndsTheCall) {
    signIn();
    server->faults().stallNext("GET", "/me/");
    Call<QJsonValue> call(api->get("/me/"));
    // Waiting for the request to reach the server makes sure that the call is really in flight
    // when its client is destroyed.
    ASSERT_TRUE(testing_support::waitUntil([&] { return count("GET", "/me/") == 1; }));
    // The call must end by itself with an error here. Otherwise its coroutine would stay suspended
    // and finish() would only run into its own time limit.
    api.reset();
    const auto &r = call.finish();
    ASSERT_TRUE(r.done);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->status, 0);
}

TEST_F(ApiFixture, StoreFailureKeepsTokensAndWarnsWithoutSecrets) {
    // A message handler is a plain function pointer, so its lambda can capture nothing and needs a
    // static list. The list outlives the test, hence the clear().
    static QStringList warnings;
    warnings.clear();
    const auto previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { warnings << m; });
    store->failWrites = true;
    QStringList announced;
    api->onTokens = [&](const QString &t) { announced << t; };
    await(api->setTokens("access-secret-1", "refresh-secret-1"));
    // The earlier handler goes back before the first check, so that messages after this point are
    // no longer collected.
    qInstallMessageHandler(previous);

    EXPECT_EQ(api->access(), "access-secret-1");
    EXPECT_EQ(api->refresh(), "refresh-secret-1");
    EXPECT_EQ(announced, QStringList{"access-secret-1"});
    // One warning covers the failed write of the pair, not one for each token.
    ASSERT_EQ(warnings.size(), 1);
    // Both test tokens end in "secret-1", so this one search covers them both.
    EXPECT_FALSE(warnings[0].contains("secret-1"));
}

TEST_F(ApiFixture, LoadTakesBothTokensOrNone) {
    // Half a pair is no use: with only an access token in the store, load() leaves the client
    // without tokens.
    store->access = "a";
    await(api->load());
    EXPECT_FALSE(api->access());
    store->refresh = "r";
    await(api->load());
    EXPECT_EQ(api->access(), "a");
    EXPECT_EQ(api->refresh(), "r");
    await(api->clearTokens());
    EXPECT_FALSE(api->access());
    EXPECT_FALSE(store->refresh);
}

TEST_F(ApiFixture, ATrickledAnswerEndsAtTheReceiveLimitExceptForFiles) {
    signIn();
    api->setTimeouts({.connect = std::chrono::seconds(10),
                      .receive = std::chrono::milliseconds(400),
                      .send = std::chrono::seconds(60)});
    // One byte every 20 ms keeps restarting a per-chunk limit; a JSON call's whole answer has 400 ms.
    server->faults().trickleNext("GET", "/me/", 20);
    QElapsedTimer clock;
    clock.start();
    // The gaps of 20 ms never reach 400 ms, so only a limit on the answer as a whole can end this
    // call.
    const auto json = finish(api->get("/me/"));
    ASSERT_TRUE(json.error);
    EXPECT_EQ(json.error->status, 0);
    // Far above the 400 ms limit, to leave room for a slow machine.
    EXPECT_LT(clock.elapsed(), 3000);

    // A file keeps the per-chunk rule: slow but steady bytes arrive whole.
    server->faults().trickleNext("GET", "/me/", 3);
    // The same route and limits as above, but through bytes(): only a pause between pieces counts,
    // and 3 ms is well below 400.
    const auto file = finish(api->bytes("/me/"));
    ASSERT_TRUE(file.value) << (file.error ? file.error->message.toStdString() : "other error");
    EXPECT_TRUE(file.value->contains("ana@example.com"));
}

namespace {
// One answer of `body`, written by a server on a thread of its own as fast as the
// client's network thread reads it.
class FastServer : public QThread {
public:
    // Waits until run() has started listening and stored the port, so port() is valid as soon as
    // the object exists.
    explicit FastServer(QByteArray body) : body_(std::move(body)) {
        start();
        listening_.acquire();
    }
    // The thread uses the members below, so it has to end before they go. The blocking waits in
    // run() give up after 10 seconds each, so it cannot hang on a silent client.
    ~FastServer() override { wait(); }
    quint16 port() const { return port_; }
    // Set by the server thread once the request head has been read or waiting for it has failed;
    // polled from the main thread, hence atomic.
    std::atomic<bool> asked{false};
    // Released once the answer has left the socket's own buffer, which lets the main thread block
    // on it without spinning its event loop.
    QSemaphore written;

protected:
    void run() override {
        // Created inside run() so that it belongs to this thread. No event loop runs here, which
        // is why the blocking waitFor calls are used throughout.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port_ = server.serverPort();
        listening_.release();
        if (!server.waitForNewConnection(10000)) return;
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        QByteArray head;
        while (!head.contains("\r\n\r\n") && s->waitForReadyRead(10000)) head += s->readAll();
        asked = true;
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n");
        s->write(body_);
        // write() only queues the bytes; this loop pushes them out, as fast as the other side
        // takes them. A failed wait ends it too.
        while (s->bytesToWrite() > 0 && s->waitForBytesWritten(10000)) {}
        written.release();
        s->disconnectFromHost();
        // The disconnect may already be complete, and then there is nothing left to wait for.
        if (s->state() != QAbstractSocket::UnconnectedState) s->waitForDisconnected(10000);
    }

private:
    QByteArray body_;
    QSemaphore listening_;
    std::atomic<quint16> port_{0};
};
} // namespace

// A long answer that came while the main thread was busy is taken a few megabytes
// a turn, and comes out whole.
TEST(ApiLongAnswer, IsTakenOverManyTurns) {
    // 40 << 20 is 41,943,040 letters, which with the four characters around them makes 41,943,044
    // bytes.
    QByteArray body = "[\"" + QByteArray(40 << 20, 'x') + "\"]";
    // Puts a changing letter at every 4093rd byte, so that swapped blocks would show. The step is
    // odd, so the marks fall at different offsets in blocks of a power-of-two size, and the bounds
    // leave the JSON characters at both ends alone.
    for (qsizetype i = 7; i + 2 < body.size(); i += 4093) body[i] = char('a' + i % 26);
    FastServer server(body);
    Api api(QStringLiteral("http://127.0.0.1:%1").arg(server.port()), std::make_shared<MemoryTokenStore>());
    Call<QByteArray> call(api.getRaw(QStringLiteral("/long/")));
    // This wait still spins the event loop, which the request needs to get out; the semaphore wait
    // below does not.
    ASSERT_TRUE(testing_support::waitUntil([&] { return server.asked.load(); }));
    // The main thread busy while the answer arrives (the network thread takes it).
    ASSERT_TRUE(server.written.tryAcquire(1, 20000));

    // How much the client took from the reply in one turn, at least: what it
    // holds fell by that much.
    QPointer<QNetworkReply> reply;
    // -1 means that there is no earlier reading yet, so the first one is only recorded.
    qint64 heldAtLastTurn = -1, mostInATurn = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        // The reply is a child of the client. It is looked up at the first tick that finds one,
        // and the QPointer turns null when the reply is deleted, so a dead one is never read.
        if (!reply) {
            const auto replies = api.findChildren<QNetworkReply *>();
            if (replies.isEmpty()) return;
            reply = replies.first();
        }
        const qint64 held = reply->bytesAvailable();
        // If 40 MB were held and 37 MB are left, at least 3 MB were taken. Bytes that arrived in
        // between hide part of the amount, so this is a lower bound.
        if (heldAtLastTurn >= 0) mostInATurn = std::max(mostInATurn, heldAtLastTurn - held);
        heldAtLastTurn = held;
    });
    // An interval of 0 fires on each pass of the event loop, so the readings fall between the
    // client's turns.
    turns.start(0);
    const auto &r = call.finish();
    turns.stop();
    ASSERT_TRUE(r.value) << (r.error ? r.error->message.toStdString() : "other error");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 40 MB.
    EXPECT_TRUE(*r.value == body);
    // Without a drop having been seen, the upper limit below would hold for no reason.
    EXPECT_GT(mostInATurn, 0);
    // 4 << 20 is 4,194,304 bytes; at no more than that a turn, the body takes at least eleven
    // turns.
    EXPECT_LE(mostInATurn, qint64(4) << 20);
}
