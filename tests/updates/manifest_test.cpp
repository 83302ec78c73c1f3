/*
 * Checks, mostly through tables, how the update client reads a release manifest, compares
 * versions, names the downloaded archive and decides whether updates are supported. The manifest
 * table separates three outcomes: a release to offer, nothing to offer, and an UpdateError. No
 * network is used, as status, body and base address are passed in directly.
 */
#include "core/updates.h"
#include <gtest/gtest.h>
#include <variant>

namespace {

const QString kBase = QStringLiteral("https://updates.example.test/desktop");

// Expected when readManifest returns an empty optional: there is nothing to install, but nothing
// failed either.
struct NoRelease {};
// Expected when readManifest throws; the message need only contain this text, so a row can name
// just the telling part.
struct Fails {
    QString contains;
};
using Outcome = std::variant<NoRelease, Release, Fails>;

struct ManifestCase {
    const char *name;
    int status;
    QByteArray body;
    Outcome expected;
    // Rows that leave this out use kBase. It is last so that only the rows about the base address
    // have to spell it out.
    QString base = kBase;
};

// The order differs from Release's own, where notes come second: the values that rows often omit
// are last here and have defaults.
Release release(QString version, QString fileName, QString url, qint64 size = 0, QString notes = {},
                QString sha256 = {}) {
    return Release{std::move(version), std::move(notes), std::move(fileName), std::move(url), size, std::move(sha256)};
}

TEST(Manifest, AnswersAreReadAsTheTableSays) {
    const QByteArray good =
        R"({"version":"1.2.0","file":"builds/app-2.1.zip","notes":"  - faster\n* safer  ","size":1234,"other":true})";
    // The relative file is joined to the base as one encoded segment, so its slash becomes %2F,
    // while the file name is only the part after the slash. Notes lose their outer spaces, and the
    // unknown key "other" is ignored.
    const Release goodRelease =
        release("1.2.0", "app-2.1.zip", kBase + "/builds%2Fapp-2.1.zip", 1234, "- faster\n* safer");
    // A missing or blank version, a missing file or an unsuitable address means no release, while
    // a bad digest or a size given as text fails. A full address must be HTTPS and on the base's
    // host, though its port may differ, as 8443 does. A byte order mark is skipped only at the
    // very start of the body. The version is compared before the size is read, so 0.9 with a bad
    // size still means no release.
    const std::vector<ManifestCase> cases = {
        {"200", 200, good, goodRelease},
        {"200 with BOM", 200, "\xEF\xBB\xBF" + good, goodRelease},
        {"a BOM after the start stays", 200, " \xEF\xBB\xBF" + good, Fails{"not a JSON object"}},
        {"a BOM inside a text stays", 200,
         "\xEF\xBB\xBF{\"version\":\"2\",\"file\":\"a.zip\",\"notes\":\"x\xEF\xBB\xBFy\"}",
         release("2", "a.zip", kBase + "/a.zip", 0, QString::fromUtf8("x\uFEFFy"))},
        {"base with a trailing slash", 200, good, goodRelease, kBase + "/"},
        {"404 is no release", 404, "missing", NoRelease{}},
        {"301 is not followed", 301, "", Fails{"The update address answered 301"}},
        {"other status", 204, "", Fails{"The update address answered 204"}},
        {"503 fails", 503, "busy", Fails{"503"}},
        {"200 without body", 200, "", Fails{"The update address answered 200"}},
        {"not JSON", 200, "<html>", Fails{"not a JSON object"}},
        {"not an object", 200, "[1,2]", Fails{"not a JSON object"}},
        {"https address used unchanged", 200,
         R"({"version":"2","file":"https://updates.example.test:8443/r/app%202.zip?sig=a/b#x"})",
         release("2", "app_2.zip", "https://updates.example.test:8443/r/app%202.zip?sig=a/b#x")},
        {"http address offers nothing", 200, R"({"version":"2","file":"http://updates.example.test/app.zip"})",
         NoRelease{}},
        {"address on another host offers nothing", 200, R"({"version":"2","file":"https://cdn.example.test/app.zip"})",
         NoRelease{}},
        {"address on a host that only begins alike", 200,
         R"({"version":"2","file":"https://updates.example.test.evil.example/app.zip"})", NoRelease{}},
        {"digest kept in lower case", 200,
         R"({"version":"2","file":"app.zip","sha256":"ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789"})",
         release("2", "app.zip", kBase + "/app.zip", 0, {},
                 "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789")},
        {"digest that is no digest fails", 200, R"({"version":"2","file":"app.zip","sha256":"abc"})", Fails{"sha256"}},
        {"digest as a number fails", 200, R"({"version":"2","file":"app.zip","sha256":12})", Fails{"sha256"}},
        {"missing version", 200, R"({"file":"app.zip"})", NoRelease{}},
        {"null version", 200, R"({"version":null,"file":"app.zip"})", NoRelease{}},
        {"blank version", 200, R"({"version":"  ","file":"app.zip"})", NoRelease{}},
        {"missing file", 200, R"({"version":"2.0"})", NoRelease{}},
        {"numeric version", 200, R"({"version":2.1,"file":"app.zip"})", release("2.1", "app.zip", kBase + "/app.zip")},
        {"leading v", 200, R"({"version":" v3.0 ","file":"app.zip"})", release("3.0", "app.zip", kBase + "/app.zip")},
        {"size is cut", 200, R"({"version":"2","file":"app.zip","size":12.9})",
         release("2", "app.zip", kBase + "/app.zip", 12)},
        {"size null", 200, R"({"version":"2","file":"app.zip","size":null})",
         release("2", "app.zip", kBase + "/app.zip")},
        {"size as a string fails", 200, R"({"version":"2","file":"app.zip","size":"12"})", Fails{"size"}},
        {"bad size on an older release is not read", 200, R"({"version":"0.9","file":"app.zip","size":"x"})",
         NoRelease{}},
        {"same version", 200, R"({"version":"1.0.0","file":"app.zip"})", NoRelease{}},
        {"base without HTTPS offers nothing", 200, good, NoRelease{}, "http://updates.example.test/desktop"},
    };
    for (const ManifestCase &c : cases) {
        // Names the row in any failure message, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        try {
            // 1.0.0 is the installed version for every row, so a manifest with 1.0.0 or 0.9 offers
            // nothing.
            const std::optional<Release> got = readManifest(c.status, c.body, c.base, QStringLiteral("1.0.0"));
            if (const auto *want = std::get_if<Release>(&c.expected)) {
                // Has to stop the test here, because the lines below dereference the optional.
                ASSERT_TRUE(got.has_value());
                EXPECT_EQ(got->version, want->version);
                EXPECT_EQ(got->notes, want->notes);
                EXPECT_EQ(got->fileName, want->fileName);
                EXPECT_EQ(got->url, want->url);
                EXPECT_EQ(got->size, want->size);
                EXPECT_EQ(got->sha256, want->sha256);
            } else {
                // A row that expects a failure also lands here when nothing was thrown, and this
                // check reports it.
                EXPECT_TRUE(std::holds_alternative<NoRelease>(c.expected)) << "expected a failure";
                EXPECT_FALSE(got.has_value());
            }
        } catch (const UpdateError &e) {
            // The pointer is null when the row expected a release or none, so an unexpected throw
            // is reported before want is used.
            const auto *want = std::get_if<Fails>(&c.expected);
            ASSERT_NE(want, nullptr) << "unexpected failure: " << e.message.toStdString();
            EXPECT_TRUE(e.message.contains(want->contains)) << e.message.toStdString();
        }
    }
}

TEST(Manifest, VersionComparison) {
    struct Case {
        const char *candidate;
        const char *installed;
        bool newer;
    };
    // Parts are compared as numbers, so 10 beats 9, and missing parts count 0, which makes 1.2
    // equal to 1.2.0. A part that is no number also counts 0: 1.2.0-beta is not newer than 1.2.0,
    // and 1.x.1 reads as 1.0.1. In 1.2.0+5 the extra 5 is a fourth part and makes it newer.
    const Case cases[] = {
        {"1.2.10", "1.2.9", true},
        {"v2.0", "1.9.9", true},
        {"1.2", "1.2.0", false},
        {"1.2.0-beta", "1.2.0", false},
        {"1.2.0+5", "1.2.0", true},
        {"1.2.0", "1.2.0", false},
        {"1.2.9", "1.2.10", false},
        {"V1.3", "v1.2", true},
        {" 2 . 0 ", "1.9", true},
        {"1.x.1", "1.0.0", true},
        {"99999999999999999999.0", "1.0", false}, // too large counts 0
        {"", "0", false},
        {"0.0.1", "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.installed)), c.newer)
            << c.candidate << " vs " << c.installed;
    // Dots, the hyphen and the plus all separate parts; "beta" becomes the second 0 and the
    // leading v is dropped.
    EXPECT_EQ(versionParts(QStringLiteral("v1.2.0-beta+7")), (QList<qint64>{1, 2, 0, 0, 7}));
}

TEST(Manifest, ArchiveNamesAreSafe) {
    // The query and fragment are cut off and percent codes decoded before the last part is taken,
    // so "..%2F..%2Fevil.zip" gives "evil.zip". Both kinds of slash separate. Characters outside
    // the accepted set become one underscore each, turning "a b$:*.zip" into "a_b___.zip". A name
    // that is empty, made of dots or without a .zip ending is replaced by the fixed one, and a
    // bare host is not taken as a name.
    const std::pair<const char *, const char *> cases[] = {
        {"builds/app-2.1.zip", "app-2.1.zip"},
        {"builds\\app.zip", "app.zip"},
        {"https://cdn.example.test/x/app.zip?x=1#frag", "app.zip"},
        {"https://cdn.example.test/x/..%2F..%2Fevil.zip", "evil.zip"},
        {"https://cdn.example.test/x/", "zandrel-update.zip"},
        {"https://cdn.example.test", "zandrel-update.zip"},
        {"a/..", "zandrel-update.zip"},
        {".", "zandrel-update.zip"},
        {"...", "zandrel-update.zip"},
        {"a b$:*.zip", "a_b___.zip"},
        {"Zandrel-Update.ps1", "zandrel-update.zip"},
        {"zandrel-update", "zandrel-update.zip"},
    };
    for (const auto &[file, name] : cases)
        EXPECT_EQ(archiveFileName(QString::fromUtf8(file)), QString::fromUtf8(name)) << file;
}

TEST(Manifest, SupportedOnlyOnWindowsOutsideTheTestRunner) {
    // The same object is changed step by step. The environment is cleared before windows is turned
    // off, so the last refusal can only come from the platform.
    FakeUpdatePlatform platform;
    EXPECT_TRUE(updatesSupported(platform));
    platform.env.insert(QString::fromLatin1(kTestRunnerMarker), QStringLiteral("1"));
    EXPECT_FALSE(updatesSupported(platform));
    platform.env.clear();
    platform.windows = false;
    EXPECT_FALSE(updatesSupported(platform));
#ifndef Q_OS_WIN
    // The real platform is checked only where the answer is fixed; on Windows it would depend on
    // the environment the test runs in.
    EXPECT_FALSE(updatesSupported(SystemUpdatePlatform()));
#endif
}

} // namespace
