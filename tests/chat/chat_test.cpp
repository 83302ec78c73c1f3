#include "core/api.h"
#include "core/container.h"
#include "core/live_event.h"
#include "core/live_topics.h"
#include "core/prefs.h"
#include "core/realtime.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "core/token_store.h"
#include "data/chat_controller.h"
#include "data/reader.h"
#include "signed_in_test.h"
#include "standin.h"
#include "test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

QStringList bodies(const ChatState &state) {
    QStringList out;
    for (const ChatMessage &m : state.messages) out << m.body;
    return out;
}

QStringList numbered(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << "m" + QString::number(i);
    return out;
}

// A message in the form the server sends it, under any id and text.
QJsonObject messageJson(const QString &id, const QString &body) {
    const auto doc = QJsonDocument::fromJson(testing_support::readFixture("records/chat.json"));
    QJsonObject m = doc.object().value("chat_message").toObject();
    m["id"] = id;
    m["body"] = body;
    return m;
}

// Ana owns Acme Works, where Ravi works; Acme has two projects. Ana also owns
// a second company. The client is signed in as Ana with Acme chosen, and its
// live connection is up with the company's topic (as the session keeps it).
class ChatTest : public testing_support::SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        if (HasFatalFailure()) return;
        ana = userId;
        acme = orgId;
        ravi = server->createUser("ravi@example.com", "a-long-password", "Ravi", "Kumar");
        server->addMember(acme, ravi);
        otherCo = server->createOrg("Second Co", ana);
        p1 = addProject("Lotus cafe");
        p2 = addProject("Sharma residence");

        org.set(acme);
        ReaderRegistry::of(*c).setOrgId(&org);
        orgTopic = c->liveTopicProvider("org:" + acme);
        c->realtimeProvider().start();
        ASSERT_TRUE(waitUntil([&] { return server->live().isSubscribed(ana, "org:" + acme); }));

        raviApi = std::make_unique<Api>(server->baseUrl().toString(), std::make_shared<MemoryTokenStore>());
        signIn(*raviApi, ravi);
    }
    void TearDown() override {
        raviApi.reset();
        orgTopic.reset();
        SignedInTest::TearDown();
    }

    QString addProject(const QString &name) {
        const QString id = newId(), now = isoTime(server->now());
        server->db().run("INSERT INTO projects (id, org_id, name, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                         {id, acme, name, now, now});
        return id;
    }
    // Messages m<from>..m<to> by Ravi, straight into the store (no live event), oldest first.
    void seed(const QString &project, int from, int to) {
        for (int i = from; i <= to; ++i)
            server->db().run("INSERT INTO chat_messages (id, org_id, project_id, author_id, body, created_at)"
                             " VALUES (?, ?, ?, ?, ?, ?)",
                             {newId(), acme, project.isEmpty() ? QVariant() : QVariant(project), ravi,
                              "m" + QString::number(i), isoTime(server->now().addSecs(-10000 + i))});
    }
    static QString roomPath(const QString &orgId, const QString &scope) {
        return scope == "org" ? "/orgs/" + orgId + "/chat" : "/projects/" + scope + "/chat";
    }
    QString room(const QString &scope) const { return roomPath(acme, scope); }
    int requests(const QByteArray &method, const QString &path) const { return server->faults().count(method, path); }

    QJsonObject post(Api &api, const QString &path, const QString &body) {
        return await(api.post(path, QJsonObject{{"body", body}})).toObject();
    }
    void live(const QString &type, const QVariantMap &data) {
        emit c->liveEventsProvider().event(LiveEvent{type, QJsonObject::fromVariantMap(data)});
    }
    static bool settled(const std::shared_ptr<ChatController> &chat) {
        return waitUntil([&] { return !chat->state().loading; });
    }
    std::function<int()> arrivals(const QString &path) {
        return testing_support::answersArriving(&c->apiProvider(), path);
    }

    std::unique_ptr<Api> raviApi;
    std::shared_ptr<LiveTopicLease> orgTopic;
    Observable<QString> org;
    QString ana, ravi, acme, otherCo, p1, p2;
};

} // namespace

TEST_F(ChatTest, LoadsTheNewestPageAndPagesBack) {
    seed({}, 0, 64);
    auto chat = chatProvider(*c, "org");
    const auto shown = chat->onScreen(); // a pane shows the room: it is read
    ASSERT_TRUE(settled(chat));
    EXPECT_EQ(bodies(chat->state()), numbered(35, 64)); // oldest first
    EXPECT_TRUE(chat->state().hasMore);
    EXPECT_FALSE(chat->state().error);
    ASSERT_TRUE(waitUntil([&] { return requests("POST", room("org") + "/read/") == 1; }));

    const QString oldest = chat->state().messages.first().id;
    await(chat->older());
    EXPECT_EQ(server->faults().last("GET", room("org") + "/messages/")->query, "before=" + oldest);
    EXPECT_EQ(bodies(chat->state()), numbered(5, 64));
    EXPECT_TRUE(chat->state().hasMore);
    await(chat->older());
    EXPECT_EQ(bodies(chat->state()), numbered(0, 64));
    EXPECT_FALSE(chat->state().hasMore);

    // Nothing older: no request.
    const int gets = requests("GET", room("org") + "/messages/");
    await(chat->older());
    EXPECT_EQ(requests("GET", room("org") + "/messages/"), gets);

    // A reconnection loads the newest page only.
    live("resync", {});
    ASSERT_TRUE(waitUntil([&] { return chat->state().messages.size() == 30; }));
    EXPECT_EQ(bodies(chat->state()), numbered(35, 64));
    EXPECT_TRUE(chat->state().hasMore);
}

TEST_F(ChatTest, SendsTextAndFiles) {
    auto chat = chatProvider(*c, p1);
    const auto shown = chat->onScreen();
    ASSERT_TRUE(settled(chat));
    EXPECT_TRUE(chat->state().messages.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return requests("POST", room(p1) + "/read/") == 1; }));
    const quint64 ticks = c->changeTicks().value("chat");

    await(chat->send("Hello there"));
    EXPECT_EQ(QJsonDocument::fromJson(server->faults().last("POST", room(p1) + "/messages/")->body).object(),
              QJsonObject({{"body", "Hello there"}}));
    ASSERT_EQ(chat->state().messages.size(), 1);
    EXPECT_EQ(chat->state().messages.last().author.id, ana);
    EXPECT_TRUE(waitUntil([&] { return c->changeTicks().value("chat") > ticks; }));

    QTemporaryDir files;
    const QString path = files.filePath("plan.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("floor plan, rev 2\n");
    }
    struct Case {
        QString text;
        bool bodyPart;
    };
    for (const Case &k : {Case{"", false}, Case{"See the plan", true}}) {
        await(chat->send(k.text, UploadFile{"plan.txt", path}));
        const QByteArray raw = server->faults().last("POST", room(p1) + "/messages/")->body;
        EXPECT_EQ(raw.contains("name=\"body\""), k.bodyPart) << k.text.toStdString();
        EXPECT_TRUE(raw.contains("floor plan, rev 2"));
        const ChatMessage &sent = chat->state().messages.last();
        ASSERT_TRUE(sent.file);
        EXPECT_EQ(sent.file->name, "plan.txt");
        EXPECT_EQ(sent.body, k.text);
    }
    EXPECT_EQ(bodies(chat->state()), QStringList({"Hello there", "", "See the plan"}));

    // The live echoes of our own messages add nothing but still mark the room read.
    ASSERT_TRUE(waitUntil([&] { return requests("POST", room(p1) + "/read/") == 4; }));
    EXPECT_EQ(chat->state().messages.size(), 3);

    // Refused: nothing is added, the caller hears of it.
    EXPECT_THROW(await(chat->send("  ")), ApiError); // the server wants some text
    server->faults().failNext("POST", room(p1) + "/messages/", 503);
    EXPECT_THROW(await(chat->send("Lost")), ApiError);
    EXPECT_EQ(chat->state().messages.size(), 3);
}

TEST_F(ChatTest, OpeningARoomMarksItRead) {
    // Both messages have reached the client before the room opens: heard
    // later, each would be one more read mark.
    int heard = 0, readHeard = 0;
    QObject watching;
    QObject::connect(&c->liveEventsProvider(), &LiveEvents::event, &watching, [&](const LiveEvent &e) {
        heard += e.type == "chat.message" ? 1 : 0;
        readHeard += e.type == "chat.read" ? 1 : 0;
    });
    // The read mark announces itself twice: its own change once the server
    // answers, and the server's live "chat.read".
    bool ownMarkCounted = false;
    QObject::connect(&c->changeTicks(), &ChangeTicks::flushed, &watching, [&](const QStringList &keys) {
        ownMarkCounted = ownMarkCounted || (keys.contains("chat") && c->changeTicks().batchIsLocal());
    });
    post(*raviApi, room("org") + "/messages/", "Site visits at 11");
    post(*raviApi, room("org") + "/messages/", "Bring the samples");
    ASSERT_TRUE(waitUntil([&] { return heard == 2; }));
    auto unread = [&] {
        const QJsonArray rooms = await(c->apiProvider().get("/me/chat/rooms/", {{"org", acme}})).toArray();
        return rooms.at(0).toObject().value("unread").toInt(); // the company room comes first
    };
    EXPECT_EQ(unread(), 2);

    auto chat = chatProvider(*c, "org");
    const auto shown = chat->onScreen();
    ASSERT_TRUE(settled(chat));
    ASSERT_TRUE(waitUntil([&] { return requests("POST", room("org") + "/read/") == 1; }));
    EXPECT_EQ(unread(), 0);

    // A refused read mark is swallowed and announces nothing.
    ASSERT_TRUE(
        waitUntil([&] { return ownMarkCounted && readHeard == 1 && c->syncHubProvider().pendingKeys().isEmpty(); }));
    const quint64 ticks = c->changeTicks().value("chat");
    server->faults().failNext("POST", room("org") + "/read/", 503);
    await(chat->markRead());
    QTest::qWait(300); // past the gathering window: nothing is counted
    EXPECT_EQ(c->changeTicks().value("chat"), ticks);

    // A message that comes while a room's first page is on its way waits for
    // the page: the room still loads, then shows both, marked read once.
    server->faults().delayNext("GET", room(p1) + "/messages/", 300);
    auto lotus = chatProvider(*c, p1);
    const auto lotusShown = lotus->onScreen();
    live("chat.message", {{"org_id", acme}, {"project_id", p1}, {"message", messageJson("live-1", "live")}});
    EXPECT_TRUE(lotus->state().loading);
    EXPECT_TRUE(lotus->state().messages.isEmpty());
    ASSERT_TRUE(settled(lotus));
    EXPECT_EQ(bodies(lotus->state()), QStringList({"live"}));
    QTest::qWait(300); // a second read mark would be on its way by now
    EXPECT_EQ(requests("POST", room(p1) + "/read/"), 1);
}

// Off screen nothing is marked read; what came meanwhile is, once it shows again.
TEST_F(ChatTest, ARoomIsMarkedReadOnlyWhileItIsOnScreen) {
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    post(*raviApi, room("org") + "/messages/", "Nobody looks");
    ASSERT_TRUE(waitUntil([&] { return chat->state().messages.size() == 1; }));
    QTest::qWait(300); // a read mark would be on its way by now
    EXPECT_EQ(requests("POST", room("org") + "/read/"), 0);

    auto shown = chat->onScreen();
    ASSERT_TRUE(waitUntil([&] { return requests("POST", room("org") + "/read/") == 1; }));
    post(*raviApi, room("org") + "/messages/", "Seen at once");
    ASSERT_TRUE(waitUntil([&] { return requests("POST", room("org") + "/read/") == 2; }));

    shown.reset();
    post(*raviApi, room("org") + "/messages/", "Hidden again");
    ASSERT_TRUE(waitUntil([&] { return chat->state().messages.size() == 3; }));
    QTest::qWait(300); // a read mark would be on its way by now
    EXPECT_EQ(requests("POST", room("org") + "/read/"), 2);
}

TEST_F(ChatTest, LiveMessagesReachOnlyTheirRoom) {
    auto company = chatProvider(*c, "org");
    auto lotus = chatProvider(*c, p1);
    const auto lotusShown = lotus->onScreen();
    ASSERT_TRUE(settled(company));
    ASSERT_TRUE(settled(lotus));
    ASSERT_TRUE(waitUntil([&] { return server->live().isSubscribed(ana, "project:" + p1); }));

    const QString inOther = post(*raviApi, room(p2) + "/messages/", "Other project").value("id").toString();
    post(c->apiProvider(), roomPath(otherCo, "org") + "/messages/", "Other company");
    const QString inLotus = post(*raviApi, room(p1) + "/messages/", "Lotus").value("id").toString();
    const QString inCompany = post(*raviApi, room("org") + "/messages/", "Company").value("id").toString();
    // Live news comes in order on one socket: whatever the two posts before
    // sent has come by the time the last two are in.
    ASSERT_TRUE(
        waitUntil([&] { return company->state().messages.size() == 1 && lotus->state().messages.size() == 1; }));
    EXPECT_EQ(bodies(company->state()), QStringList({"Company"}));
    EXPECT_EQ(bodies(lotus->state()), QStringList({"Lotus"}));
    EXPECT_TRUE(waitUntil([&] { return requests("POST", room(p1) + "/read/") == 2; })); // the load, the message

    // Edits and removals replace the message in place.
    await(raviApi->patch(room(p2) + "/messages/" + inOther + "/", QJsonObject{{"body", "Other, edited"}}));
    await(raviApi->patch(room(p1) + "/messages/" + inLotus + "/", QJsonObject{{"body", "Lotus, edited"}}));
    await(c->apiProvider().del(room("org") + "/messages/" + inCompany + "/")); // the owner removes it
    ASSERT_TRUE(waitUntil([&] {
        return company->state().messages.at(0).isDeleted && lotus->state().messages.at(0).editedAt.has_value();
    }));
    EXPECT_EQ(bodies(lotus->state()), QStringList({"Lotus, edited"}));
    EXPECT_EQ(company->state().messages.size(), 1);
    // Ravi may not edit what he did not write, nor remove it.
    const QString anas = post(c->apiProvider(), room(p1) + "/messages/", "Mine").value("id").toString();
    EXPECT_THROW(await(raviApi->patch(room(p1) + "/messages/" + anas + "/", QJsonObject{{"body", "x"}})), ApiError);
    EXPECT_THROW(await(raviApi->del(room(p1) + "/messages/" + anas + "/")), ApiError);
}

// Which live events a room takes: its own new and changed messages that can be read.
TEST_F(ChatTest, LiveEventsOutsideTheRoomChangeNothing) {
    auto company = chatProvider(*c, "org");
    auto lotus = chatProvider(*c, p1);
    ASSERT_TRUE(settled(company));
    ASSERT_TRUE(settled(lotus));
    const QJsonObject message = messageJson("x1", "hi");
    QJsonObject noAuthor = message;
    noAuthor.remove("author");
    struct Row {
        const char *name;
        QString type;
        QVariantMap data;
        bool company, lotus; // taken by that room
    };
    const Row rows[] = {
        {"company room", "chat.message", {{"org_id", acme}, {"message", message}}, true, false},
        {"project room", "chat.message", {{"org_id", acme}, {"project_id", p1}, {"message", message}}, false, true},
        {"another project", "chat.message", {{"org_id", acme}, {"project_id", p2}, {"message", message}}, false, false},
        {"another company", "chat.message", {{"org_id", otherCo}, {"message", message}}, false, false},
        {"no company", "chat.message", {{"message", message}}, false, false},
        {"company as a number", "chat.message", {{"org_id", 7}, {"message", message}}, false, false},
        {"empty project", "chat.message", {{"org_id", acme}, {"project_id", ""}, {"message", message}}, true, false},
        {"message not an object",
         "chat.message",
         {{"org_id", acme}, {"project_id", p1}, {"message", "hi"}},
         false,
         false},
        {"message without author",
         "chat.message",
         {{"org_id", acme}, {"project_id", p1}, {"message", noAuthor}},
         false,
         false},
        {"read mark", "chat.read", {{"org_id", acme}, {"project_id", p1}, {"message", message}}, false, false},
        {"other kind", "task.changed", {{"org_id", acme}, {"message", message}}, false, false},
    };
    QSignalSpy companyStates(company.get(), &ChatController::changed),
        lotusStates(lotus.get(), &ChatController::changed);
    for (const Row &row : rows) {
        live(row.type, row.data);
        EXPECT_EQ(company->state().messages.size(), row.company ? 1 : 0) << row.name;
        EXPECT_EQ(lotus->state().messages.size(), row.lotus ? 1 : 0) << row.name;
        // Back to empty rooms, both loads done, for the next row.
        const qsizetype a = companyStates.count(), b = lotusStates.count();
        live("resync", {});
        ASSERT_TRUE(waitUntil([&] { return companyStates.count() > a && lotusStates.count() > b; }));
        ASSERT_TRUE(company->state().messages.isEmpty() && lotus->state().messages.isEmpty()) << row.name;
    }

    // A changed message replaces the held one in place; one not held changes nothing.
    seed(p1, 0, 2);
    live("resync", {});
    ASSERT_TRUE(waitUntil([&] { return lotus->state().messages.size() == 3; }));
    const QString middle = lotus->state().messages.at(1).id;
    live("chat.changed", {{"project_id", p1}, {"message", messageJson(middle, "m1, edited")}});
    live("chat.changed", {{"project_id", p1}, {"message", messageJson("unknown", "never held")}});
    EXPECT_EQ(bodies(lotus->state()), QStringList({"m0", "m1, edited", "m2"}));
    EXPECT_EQ(lotus->state().messages.at(1).id, middle);
}

TEST_F(ChatTest, FailedLoads) {
    // A failed first load shows the error; a good one clears it.
    server->faults().failNext("GET", room("org") + "/messages/", 503);
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    ASSERT_TRUE(chat->state().error);
    EXPECT_FALSE(chat->state().error->isEmpty());
    EXPECT_TRUE(chat->state().messages.isEmpty());
    EXPECT_FALSE(chat->state().hasMore);
    EXPECT_EQ(requests("POST", room("org") + "/read/"), 0);

    seed({}, 0, 2);
    live("resync", {});
    ASSERT_TRUE(waitUntil([&] { return chat->state().messages.size() == 3; }));
    EXPECT_FALSE(chat->state().error);

    // A failed or unreadable reload keeps the messages shown.
    for (const QByteArray &answer : {QByteArray(), QByteArray("[]")}) {
        const int gets = requests("GET", room("org") + "/messages/");
        server->faults().failNext("GET", room("org") + "/messages/", answer.isEmpty() ? 503 : 200, answer);
        const auto answered = arrivals(room("org") + "/messages/");
        live("resync", {});
        ASSERT_TRUE(waitUntil([&] { return answered() == 1; }));
        EXPECT_EQ(requests("GET", room("org") + "/messages/"), gets + 1);
        EXPECT_EQ(bodies(chat->state()), numbered(0, 2)) << answer.toStdString();
        EXPECT_FALSE(chat->state().error);
    }

    // A room event clears a first load's error.
    server->faults().failNext("GET", room(p1) + "/messages/", 503);
    auto lotus = chatProvider(*c, p1);
    ASSERT_TRUE(settled(lotus));
    ASSERT_TRUE(lotus->state().error);
    live("chat.changed", {{"project_id", p1}, {"message", messageJson("unknown", "x")}});
    EXPECT_FALSE(lotus->state().error);
    EXPECT_TRUE(lotus->state().messages.isEmpty());
}

TEST_F(ChatTest, OlderPagesOverlappingALoad) {
    seed({}, 0, 64);
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    const QString messages = room("org") + "/messages/";

    // A second older() while one runs sends nothing.
    const int gets = requests("GET", messages);
    server->faults().delayNext("GET", messages, 400);
    auto first = chat->older();
    await(chat->older());
    ASSERT_TRUE(waitUntil([&] { return requests("GET", messages) == gets + 1; }));
    QTest::qWait(50); // a second request would have gone by now
    EXPECT_EQ(requests("GET", messages), gets + 1);

    // The slow page comes back after a new load: it is dropped.
    live("resync", {});
    await(std::move(first));
    EXPECT_EQ(bodies(chat->state()), numbered(35, 64));

    // And paging back works again.
    await(chat->older());
    EXPECT_EQ(bodies(chat->state()), numbered(5, 64));
}

TEST_F(ChatTest, LateLoadAnswerIsDropped) {
    seed({}, 0, 4);
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    QSignalSpy published(chat.get(), &ChatController::changed);

    server->faults().delayNext("GET", room("org") + "/messages/", 400);
    const auto answered = arrivals(room("org") + "/messages/");
    live("resync", {}); // slow
    live("resync", {}); // quick
    ASSERT_TRUE(waitUntil([&] { return published.count() == 1; }));
    seed({}, 5, 5); // only the slow answer, served later, holds it
    ASSERT_TRUE(waitUntil([&] { return answered() == 2; }));
    EXPECT_EQ(bodies(chat->state()), numbered(0, 4));
    EXPECT_EQ(published.count(), 1);
}

TEST_F(ChatTest, WhatArrivesDuringALoadIsKept) {
    seed({}, 0, 2);
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    const QString middle = chat->state().messages.at(1).id;
    QSignalSpy published(chat.get(), &ChatController::changed);

    server->faults().delayNext("GET", room("org") + "/messages/", 300);
    live("resync", {});
    live("chat.message", {{"org_id", acme}, {"message", messageJson("live-1", "live")}});
    live("chat.changed", {{"org_id", acme}, {"message", messageJson(middle, "m1, edited")}});
    EXPECT_EQ(bodies(chat->state()), QStringList({"m0", "m1, edited", "m2", "live"}));
    ASSERT_TRUE(waitUntil([&] { return published.count() == 3; })); // the message, the change, the page
    EXPECT_EQ(bodies(chat->state()), QStringList({"m0", "m1, edited", "m2", "live"}));
}

TEST_F(ChatTest, DroppedWithItsLastHandle) {
    auto chat = chatProvider(*c, p1);
    EXPECT_EQ(chatProvider(*c, p1), chat);
    ASSERT_TRUE(waitUntil([&] { return server->live().isSubscribed(ana, "project:" + p1); }));
    ASSERT_TRUE(settled(chat));

    server->faults().delayNext("GET", room(p1) + "/messages/", 300);
    const auto answered = arrivals(room(p1) + "/messages/");
    live("resync", {});
    chat.reset();
    ASSERT_TRUE(waitUntil([&] { return !chatControllerAlive(*c, p1); }));
    ASSERT_TRUE(waitUntil([&] { return !server->live().isSubscribed(ana, "project:" + p1); }));
    // The answer for the dropped controller arrives and changes nothing.
    ASSERT_TRUE(waitUntil([&] { return answered() == 1; }));

    auto again = chatProvider(*c, p1);
    EXPECT_TRUE(again->state().loading);
    ASSERT_TRUE(settled(again));
}

// The company room belongs to the chosen company: another company (or a new
// chain) drops what is held, an answer still on its way for the old one is
// dropped, and the room loads afresh.
// A message sent in one company's room stays there: its answer, coming back
// while the next company's room loads, is not added to that room.
TEST_F(ChatTest, ASendAnsweredAfterACompanySwitchStaysInItsRoom) {
    seed({}, 1, 2);
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    server->faults().delayNext("POST", room("org") + "/messages/", 300);
    server->faults().delayNext("GET", roomPath(otherCo, "org") + "/messages/", 700);
    auto sending = chat->send("For Acme only");
    ASSERT_TRUE(waitUntil([&] { return requests("POST", room("org") + "/messages/") == 1; }));
    const auto key = server->faults().last("POST", room("org") + "/messages/")->header("Idempotency-Key");
    EXPECT_FALSE(key.isEmpty());
    org.set(otherCo);
    await(std::move(sending));
    EXPECT_TRUE(chat->state().messages.isEmpty());
    ASSERT_TRUE(settled(chat));
    EXPECT_TRUE(bodies(chat->state()).isEmpty());

    // Back in Acme the message is where it was sent.
    org.set(acme);
    ASSERT_TRUE(waitUntil([&] { return bodies(chat->state()) == QStringList({"m1", "m2", "For Acme only"}); }));
}

TEST_F(ChatTest, CompanyChangeStartsTheRoomOver) {
    seed({}, 1, 3);
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    ASSERT_EQ(bodies(chat->state()), numbered(1, 3));

    // A reload for Acme is on its way when the company changes.
    server->faults().delayNext("GET", room("org") + "/messages/", 300);
    const auto answered = arrivals(room("org") + "/messages/");
    auto slow = chat->load();
    Q_UNUSED(slow);
    org.set(otherCo);
    EXPECT_TRUE(chat->state().messages.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return requests("GET", roomPath(otherCo, "org") + "/messages/") == 1; }));
    ASSERT_TRUE(settled(chat));
    ASSERT_TRUE(waitUntil([&] { return answered() == 1; })); // the slow Acme page
    EXPECT_TRUE(chat->state().messages.isEmpty());

    org.set(acme);
    ASSERT_TRUE(waitUntil([&] { return bodies(chat->state()) == numbered(1, 3); }));

    // A new chain: held messages go and the room loads again.
    const int before = requests("GET", room("org") + "/messages/");
    emit c->chainChanged();
    EXPECT_TRUE(chat->state().messages.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return requests("GET", room("org") + "/messages/") == before + 1; }));
    ASSERT_TRUE(waitUntil([&] { return bodies(chat->state()) == numbered(1, 3); }));
}

// A server that answers a page far longer than a page: the room keeps the
// newest messages of a page and pages back from the oldest it kept, so nothing
// is skipped.
TEST_F(ChatTest, APageKeepsItsNewestMessagesWhateverComes) {
    QJsonArray newestFirst;
    for (int i = 4999; i >= 0; --i) newestFirst.append(messageJson(newId(), "m" + QString::number(i)));
    const QByteArray page =
        QJsonDocument(QJsonObject{{"results", newestFirst}, {"has_more", false}}).toJson(QJsonDocument::Compact);
    server->faults().failNext("GET", room("org") + "/messages/", 200, page);
    auto chat = chatProvider(*c, "org");
    ASSERT_TRUE(settled(chat));
    EXPECT_EQ(bodies(chat->state()), numbered(4950, 4999));
    // The server said nothing is older, but the page held more than was kept.
    EXPECT_TRUE(chat->state().hasMore);
    const QString oldest = chat->state().messages.first().id;
    seed({}, 0, 2);
    await(chat->older());
    EXPECT_EQ(server->faults().last("GET", room("org") + "/messages/")->query, "before=" + oldest);
}
