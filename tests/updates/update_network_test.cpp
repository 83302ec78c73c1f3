/*
 * Runs the manifest fetch and the archive download against a local HTTP server. A test registers
 * answers by path, starts a request through a wire from the network module, and then compares the
 * result, the server's list of requests and the file on disk. Failed tasks are turned into their
 * message text, so a failure is checked by its presence or its wording.
 */
#include "core/network_module.h"
#include "core/updates.h"
#include <QCryptographicHash>
#include "local_http.h"
#include "await_failure.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;

namespace {

// A silent server is given up after 300 ms, which keeps the timeout test short, while connecting
// gets more room.
UpdateTimeouts quick() {
    UpdateTimeouts t;
    t.connect = std::chrono::milliseconds(2000);
    t.receive = std::chrono::milliseconds(300);
    return t;
}

TEST(UpdateNetwork, ManifestAddressCarriesTheTime) {
    // The slash that ends the base is not doubled, and looks made at different times ask for
    // different addresses.
    EXPECT_EQ(manifestUrl(QStringLiteral("https://u.example.test/desktop/"), 1700000000123).toString(),
              QStringLiteral("https://u.example.test/desktop/latest.json?t=1700000000123"));
}

TEST(UpdateNetwork, EveryStatusBelow500IsAnAnswerAndRedirectsAreNotFollowed) {
    LocalHttp http;
    const std::unique_ptr<UpdateWire> wire = networkModule().newUpdateWire();
    http.answer("/a/latest.json", {LocalHttp::response(200, "\xEF\xBB\xBF{\"version\":\"2\"}")});
    http.answer("/moved/latest.json", {LocalHttp::response(301, "", "Location: /a/latest.json\r\n")});
    http.answer("/busy/latest.json", {LocalHttp::response(503, "later")});

    const ManifestAnswer ok = await(wire->fetchManifest(QUrl(http.base() + "/a/latest.json?t=5"), quick()));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, QByteArray("\xEF\xBB\xBF{\"version\":\"2\"}")); // taken as it came
    // Answers are found by path alone, while the list of requests keeps the query as well.
    EXPECT_EQ(http.requests.last(), QByteArray("/a/latest.json?t=5"));

    const ManifestAnswer moved = await(wire->fetchManifest(QUrl(http.base() + "/moved/latest.json"), quick()));
    EXPECT_EQ(moved.status, 301);
    EXPECT_EQ(http.requests.size(), 2); // the Location was not asked for

    // No answer was registered for this path, and the server's 404 is handed on as a status.
    EXPECT_EQ(await(wire->fetchManifest(QUrl(http.base() + "/none/latest.json"), quick())).status, 404);
    // A 503 also comes back as a status here, not as a failed task.
    EXPECT_EQ(await(wire->fetchManifest(QUrl(http.base() + "/busy/latest.json"), quick())).status, 503);
}

TEST(UpdateNetwork, SilentServerTimesOut) {
    LocalHttp http;
    const std::unique_ptr<UpdateWire> wire = networkModule().newUpdateWire();
    http.answer("/latest.json", {{}, true});
    EXPECT_TRUE(failureOf(wire->fetchManifest(QUrl(http.base() + "/latest.json"), quick())).has_value());
}

TEST(UpdateNetwork, BaseWithoutHttpsIsNeverAsked) {
    LocalHttp http;
    // A newer version stands ready, so asking the plain HTTP base would produce an offer. The look
    // has to end without a release and without an error.
    http.answer("/latest.json", {LocalHttp::response(200, R"({"version":"9","file":"a.zip"})")});
    FakeUpdatePlatform platform;
    UpdateSettings settings;
    settings.baseUrl = http.base();
    settings.installedVersion = QStringLiteral("1.0");
    Updates updates(platform, nullptr, settings);
    EXPECT_FALSE(await(updates.checkForUpdate()).has_value());
    QTest::qWait(50); // a request would have come in by now
    EXPECT_TRUE(http.requests.isEmpty());
}

struct Download : ::testing::Test {
    LocalHttp http;
    const std::unique_ptr<UpdateWire> wire = networkModule().newUpdateWire();
    QTemporaryDir dir;
    // Collects over the downloads of one test; get() does not clear it between them.
    QList<double> progress;

    QString path() const { return dir.filePath(QStringLiteral("app.zip")); }
    QUrl url(const char *p) const { return QUrl(http.base() + QString::fromLatin1(p)); }
    // A size of 0 means that the caller does not know it. The inactivity limit is long by default,
    // so that it stays out of the way of tests about other failures.
    QCoro::Task<qint64> get(const char *p, qint64 size,
                            std::chrono::milliseconds inactivity = std::chrono::seconds(10)) {
        return wire->downloadArchive(url(p), path(), size, [this](double f) { progress.append(f); }, inactivity, {});
    }
    QByteArray saved() const {
        QFile f(path());
        // The marker tells a file that is not there from one that is there but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // An empty string means that the task succeeded, so tests for a failure look for text.
    QString failure(QCoro::Task<qint64> task) { return failureOf(std::move(task)).value_or(QString()); }
};

TEST_F(Download, CompleteArchiveIsSavedWithProgress) {
    const QByteArray body(200000, 'z');
    http.answer("/app.zip", {LocalHttp::response(200, body)});
    EXPECT_EQ(await(get("/app.zip", body.size())), body.size());
    EXPECT_EQ(saved(), body);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // Progress must not step back on its way to 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(Download, WithoutSizeOrLengthThereIsNoProgress) {
    http.answer("/app.zip", {LocalHttp::response(200, "PK-archive", {}, false)});
    // With neither a size from the caller nor a length from the server there is no whole to
    // measure the 10 bytes against.
    EXPECT_EQ(await(get("/app.zip", 0)), 10);
    EXPECT_EQ(saved(), QByteArray("PK-archive"));
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(Download, WrongByteCountsFailAndLeaveNothing) {
    {
        // A file from before stands at the target path, to show what failed downloads do to it.
        QFile earlier(path());
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // Sent without a length, so the excess of 5000 bytes over 100 can only be noticed as they
    // arrive.
    http.answer("/long.zip", {LocalHttp::response(200, QByteArray(5000, 'x'), {}, false)});
    http.answer("/short.zip", {LocalHttp::response(200, QByteArray(10, 'x'))});
    http.answer("/announced.zip", {LocalHttp::response(200, QByteArray(30, 'x'))});
    http.answer("/empty.zip", {LocalHttp::response(200, {})});
    http.answer("/missing.zip", {LocalHttp::response(404, "gone")});

    EXPECT_TRUE(failure(get("/long.zip", 100)).contains("larger"));
    for (double f : progress) EXPECT_LE(f, 1.0);
    EXPECT_TRUE(failure(get("/short.zip", 100)).contains("10 bytes"));
    EXPECT_TRUE(failure(get("/announced.zip", 100)).contains("30 bytes announced"));
    // An empty body fails even with no size to compare it with.
    EXPECT_FALSE(failure(get("/empty.zip", 0)).isEmpty());
    EXPECT_FALSE(failure(get("/missing.zip", 0)).isEmpty());
    // Still whole after five failures: a download must not touch the final path before it has
    // passed its checks.
    EXPECT_EQ(saved(), QByteArray("earlier"));
}

TEST_F(Download, AWrongDigestLeavesNothingAndTheRightOneSaves) {
    const QByteArray body("PK-the-real-archive");
    const QString right = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    // A well-formed digest of other content, so it is the comparison that fails and not the
    // format.
    const QString wrong = QString::fromLatin1(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex());
    http.answer("/app.zip", {LocalHttp::response(200, body)});
    const auto fetch = [&](const QString &digest) {
        return wire->downloadArchive(url("/app.zip"), path(), body.size(), {}, std::chrono::seconds(10), digest);
    };
    EXPECT_TRUE(failureOf(fetch(wrong)).value_or(QString()).contains("SHA-256"));
    EXPECT_EQ(saved(), QByteArray("<none>"));
    // toHex() gives lower case, so this also shows that the case of the digest does not matter.
    EXPECT_EQ(await(fetch(right.toUpper())), body.size());
    EXPECT_EQ(saved(), body);
}

// The archive comes from the host it was offered on: a redirect there is
// followed, one to any other host ends the download before it is asked.
TEST_F(Download, ARedirectOffTheUpdateHostEndsTheDownload) {
    const QByteArray body("PK-archive");
    const QByteArray port = QByteArray::number(QUrl(http.base()).port());
    http.answer("/app.zip", {LocalHttp::response(200, body)});
    http.answer("/moved.zip", {LocalHttp::response(302, "", "Location: /app.zip\r\n")});
    // Another host name but the same port, so a redirect that was followed would reach this server
    // and show up in its requests.
    http.answer("/away.zip", {LocalHttp::response(302, "", "Location: http://localhost:" + port + "/app.zip\r\n")});
    // The first hop stays on the host and the second leaves it, so checking only the first
    // redirect would not be enough.
    http.answer("/hop.zip", {LocalHttp::response(301, "", "Location: /away.zip\r\n")});

    EXPECT_EQ(await(get("/moved.zip", body.size())), body.size());
    EXPECT_EQ(saved(), body);
    // Removed so that the checks below can tell whether a refused download saved something.
    ASSERT_TRUE(QFile::remove(path()));

    for (const char *start : {"/away.zip", "/hop.zip"}) {
        http.requests.clear();
        EXPECT_EQ(failure(get(start, body.size())),
                  QStringLiteral("The download was sent away from the update server."))
            << start;
        EXPECT_FALSE(http.requests.contains("/app.zip")) << start;
        EXPECT_EQ(saved(), QByteArray("<none>"));
    }
}

TEST_F(Download, StalledTransferEnds) {
    LocalHttp::Answer stalled{LocalHttp::response(200, QByteArray(100, 'x')), false, 60};
    http.answer("/app.zip", stalled);
    // The expected size equals the 100 byte body, so no count is wrong and the 300 ms inactivity
    // limit has to end the transfer.
    EXPECT_FALSE(failure(get("/app.zip", 100, std::chrono::milliseconds(300))).isEmpty());
    EXPECT_EQ(saved(), QByteArray("<none>"));
}

} // namespace
