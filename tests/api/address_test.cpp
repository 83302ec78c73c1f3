/*
 * Checks the way from a typed server address to the URL a request would use. ServerController
 * cleans the text and keeps it in the preferences, the container builds an Api on that address,
 * and urlFor() joins the address, the API root, a path and a query. The tests compare the
 * resulting strings, signals and objects and start no call such as get() or post(). Preferences
 * and token stores are in-memory ones, made anew by each test that needs them.
 */
#include "core/api.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/server_address.h"
#include "core/token_store.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

TEST(ServerAddress, Normalising) {
    const std::pair<const char *, const char *> cases[] = {
        {"  192.168.1.20:8000/// ", "http://192.168.1.20:8000"},
        {"https://work.example.com/", "https://work.example.com"},
        {"https://work.example.com/base//", "https://work.example.com/base"},
        {"http://h:1/a", "http://h:1/a"},
        {"/", ZANDREL_DEFAULT_SERVER},
        {"   ", ZANDREL_DEFAULT_SERVER},
        {"", ZANDREL_DEFAULT_SERVER},
        {"HTTPS://Work.Example.com", "https://Work.Example.com"},
        {"Http://host", "http://host"},
        {"ftp://host", "http://ftp://host"},
        {"httpsx://host", "http://httpsx://host"},
        {"\thost:9000\n", "http://host:9000"},
    };
    for (const auto &[typed, want] : cases) EXPECT_EQ(ServerController::normalise(typed), want) << typed;
}

// The inner scope ends the first controller before the preference is overwritten, so the second
// one must read the stored text itself.
TEST(ServerAddress, DefaultUntilSetAndStoredPreferenceUsedAsIs) {
    MemoryPrefs prefs;
    {
        ServerController server(prefs);
        EXPECT_EQ(server.address(), ZANDREL_DEFAULT_SERVER);
        // Reading the default must not write it: the preference stays absent until set() is
        // called.
        EXPECT_FALSE(prefs.get("server"));
        QSignalSpy changed(&server, &ServerController::changed);
        server.set(" work.example.com/ ");
        EXPECT_EQ(server.address(), "http://work.example.com");
        EXPECT_EQ(prefs.get("server"), "http://work.example.com");
        // This is already the normalised form of the text set above, so there is no change and the
        // signal count stays at 1.
        server.set("http://work.example.com");
        EXPECT_EQ(changed.count(), 1);
    }
    prefs.set("server", "http://stored.example/ ");
    // The trailing slash and blank survive: cleaning happens in set(), not when a stored value is
    // read.
    EXPECT_EQ(ServerController(prefs).address(), "http://stored.example/ ");
}

TEST(ApiPaths, SegmentsAreEncoded) {
    // Letters, digits and "-", "_", ".", "~" pass unchanged, except that a segment of nothing but
    // one or two dots has them encoded. Other characters are encoded byte by byte in UTF-8, so "é"
    // becomes the two bytes %C3%A9.
    const std::pair<const char *, const char *> cases[] = {
        {"3f2a-9_b.c~", "3f2a-9_b.c~"}, {"a/b", "a%2Fb"}, {"x?y=1#z", "x%3Fy%3D1%23z"}, {"..", "%2E%2E"}, {".", "%2E"},
        {"with space", "with%20space"}, {"é", "%C3%A9"},  {"100%", "100%25"},
    };
    for (const auto &[raw, want] : cases) EXPECT_EQ(pathSegment(raw), want) << raw;

    Api api("http://host:8000", std::make_shared<MemoryTokenStore>());
    // The encoding survives into the URL that is sent.
    EXPECT_EQ(api.urlFor("/tasks/" + pathSegment("../a/b?c") + "/").toEncoded(),
              "http://host:8000/api/v1/tasks/..%2Fa%2Fb%3Fc/");
    // A path that already starts with /api/v1/ does not get that root a second time.
    EXPECT_EQ(api.urlFor("/api/v1/files/3/download/").toString(), "http://host:8000/api/v1/files/3/download/");
    // An id stays one segment of the path and one value of the query, whatever it
    // holds (".." as a segment is refused below).
    for (const QString &id : {QStringLiteral("a/b"), QStringLiteral("7?x=1"), QStringLiteral("x#top"),
                              QStringLiteral("two words"), QStringLiteral("a&b=c+d")}) {
        const QUrl url =
            api.urlFor("/projects/" + pathSegment(id) + "/tasks/?step=" + pathSegment(id) + "&page_size=100");
        const QStringList segments = url.path(QUrl::FullyEncoded).split('/');
        // "/api/v1/projects/<id>/tasks/" splits into "", api, v1, projects, the id, tasks and "",
        // which is 7 parts with the id at index 4. A bare slash in "a/b" would make 8.
        ASSERT_EQ(segments.size(), 7) << url.toEncoded().toStdString();
        EXPECT_EQ(QUrl::fromPercentEncoding(segments[4].toUtf8()), id);
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("step", QUrl::FullyDecoded), id) << url.toEncoded().toStdString();
        // Two items, step and page_size: a bare "&" in the id would have added a third.
        EXPECT_EQ(query.queryItems().size(), 2) << url.toEncoded().toStdString();
    }
    // Dots cannot climb out of the API, encoded or not.
    for (const QString &bad : QStringList{"//other.example/x", "http://other.example/x", "x/", "",
                                          "/tasks/../../admin/", "/tasks/" + pathSegment("..") + "/", "/a/./b/"})
        EXPECT_THROW(api.urlFor(bad), ApiError) << bad.toStdString();
}

TEST(ApiPaths, UrlsOfPathsAndQueries) {
    // Encoding already in a path is tidied, not doubled: %41 becomes the plain letter A, while %2f
    // stays encoded and only gains upper-case digits. An empty query keeps its "?".
    const std::pair<QString, const char *> cases[] = {
        {"/tasks/", "/api/v1/tasks/"},
        {"/orgs/o-1/purchases/?&page_size=100", "/api/v1/orgs/o-1/purchases/?&page_size=100"},
        {"/projects/p/tasks/?state=open&page_size=100", "/api/v1/projects/p/tasks/?state=open&page_size=100"},
        {"/x/?", "/api/v1/x/?"},
        {"/tasks/%41%2f/?q=%2B+", "/api/v1/tasks/A%2F/?q=%2B+"},
        {"/tasks/a b/?q=a b", "/api/v1/tasks/a%20b/?q=a%20b"},
        {"/tasks/é/?q=ü", "/api/v1/tasks/%C3%A9/?q=%C3%BC"},
        {"/tasks/x;y@z/", "/api/v1/tasks/x;y@z/"},
        {"/x/?a=1?b", "/api/v1/x/?a=1?b"},
        {"/api/v1/files/3/download/?sig=a%2Fb", "/api/v1/files/3/download/?sig=a%2Fb"},
    };
    // The null entry is left out of the URL, and a QVariantMap runs in key order, so page_size
    // comes before q.
    const QVariantMap query{{"page_size", 100}, {"none", QVariant()}, {"q", "a&b é"}};
    // The second address reads back otherwise (QUrl lowers the host), so its
    // URLs are made by parsing whole: both ways give the same URL.
    Api api("http://host:8000", std::make_shared<MemoryTokenStore>());
    Api parsed("http://HOST:8000", std::make_shared<MemoryTokenStore>());
    for (const auto &[path, want] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(api.urlFor(path).toEncoded().toStdString(), std::string("http://host:8000") + want);
        EXPECT_EQ(parsed.urlFor(path).toEncoded(), api.urlFor(path).toEncoded());
        EXPECT_EQ(parsed.urlFor(path, query).toEncoded(), api.urlFor(path, query).toEncoded());
    }
    // The path has a query already, so the map's items are added behind it with "&" instead of a
    // second "?".
    EXPECT_EQ(api.urlFor("/x/?state=open", query).toEncoded(),
              "http://host:8000/api/v1/x/?state=open&page_size=100&q=a%26b%20%C3%A9");
    // An address with a path of its own keeps it in front.
    Api based("http://host:8000/base", std::make_shared<MemoryTokenStore>());
    EXPECT_EQ(based.urlFor("/tasks/").toEncoded(), "http://host:8000/base/api/v1/tasks/");
    // The rooted form skips only the added /api/v1; the address's own /base still goes in front.
    EXPECT_EQ(based.urlFor("/api/v1/files/3/").toEncoded(), "http://host:8000/base/api/v1/files/3/");
    // Encoded dots are refused in either letter case, and so is a dot segment that ends at the "?"
    // with no slash after it.
    for (const QString &bad : QStringList{"/a/%2e%2E/b/", "/a/../b/?q=1", "/a/.?q=1"}) {
        EXPECT_THROW(api.urlFor(bad), ApiError) << bad.toStdString();
        EXPECT_THROW(parsed.urlFor(bad), ApiError) << bad.toStdString();
    }
}

TEST(ContainerChain, PrefsMustBeGiven) {
    // Building a container without preferences succeeds; the error comes at the first use of the
    // provider. It is caught by hand so that its text can be compared too.
    Container container(ContainerDeps{});
    try {
        container.prefsProvider();
        FAIL() << "no error";
    } catch (const NotProvidedError &e) {
        EXPECT_STREQ(e.what(), "prefsProvider is set in main()");
    }
}

TEST(ContainerChain, NewAddressRebuildsTheChain) {
    auto prefs = std::make_shared<MemoryPrefs>();
    auto store = std::make_shared<MemoryTokenStore>();
    Container container(ContainerDeps{.prefs = prefs, .tokenStore = store});
    QSignalSpy rebuilt(&container, &Container::chainChanged);
    // A QPointer turns null when its object is destroyed, which is how the end of the old client
    // is seen below.
    QPointer<Api> first = &container.apiProvider();
    EXPECT_EQ(first->server(), ZANDREL_DEFAULT_SERVER);
    EXPECT_EQ(&container.apiProvider(), first.data());
    EXPECT_EQ(&container.tokenStoreProvider(), store.get());

    // Setting the address already in use must leave the chain alone, so the same client object
    // stays.
    container.serverProvider().set(ZANDREL_DEFAULT_SERVER);
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(&container.apiProvider(), first.data());

    container.serverProvider().set("other.example:8000");
    EXPECT_EQ(rebuilt.count(), 1);
    // The old client is already gone when set() returns, so a reference taken from apiProvider()
    // before an address change must not be used after it.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(container.apiProvider().server(), "http://other.example:8000");
    EXPECT_EQ(prefs->get("server"), "http://other.example:8000");
}
