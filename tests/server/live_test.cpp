/*
 * Tests the live WebSocket channel: signing in on a socket, subscribing to topics, receiving
 * events, and the ways a socket gets closed. LiveClient stores what arrives, and its wait
 * functions search that store or wait for the close. The usual order is connect, send "auth", then
 * subscribe; events are caused either by publishing straight to the hub or by an HTTP call that
 * changes memberships. Where a test must show that something didn't arrive, it sends a ping and
 * uses the order of messages on the socket as proof.
 */
#include "server_fixture.h"

#include "test_support.h"

#include <QJsonDocument>
#include <QWebSocket>

using testing_support::waitUntil;

namespace {

const QString kPassword = "correct-horse-9";

// One live client: collects what the server sends and how it closed.
struct LiveClient {
    QWebSocket socket;
    // In order of arrival and never emptied, so an index into it stays valid; tests save its size
    // as a mark for "from here on".
    QList<QJsonObject> messages;
    // Set by the disconnect signal. The waits below also end on it, so a closed socket doesn't
    // cost a full time-out.
    bool closed = false;

    // The handlers are connected before open(), so no message or early close is missed. They
    // capture this, so the client must stay where it was built. The server's HTTP address is
    // reused with the scheme and path changed; the port is the same.
    explicit LiveClient(const QUrl &base) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        QUrl url = base;
        url.setScheme("ws");
        url.setPath("/ws/");
        socket.open(url);
    }
    // The wait ends on success or on a close, so the state is checked once more to tell the two
    // apart.
    bool connected() {
        return waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState || closed; }) &&
               socket.state() == QAbstractSocket::ConnectedState;
    }
    void say(const QJsonObject &message) {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }
    // Waits for the next message of the type (after those already seen).
    std::optional<QJsonObject> waitFor(const QString &type, qsizetype from = 0) {
        // Gives the first match at or after from. With the default of 0, a message that came long
        // ago counts, so a test that needs a newer one passes the size it saved before acting.
        // Empty means a close or a time-out.
        std::optional<QJsonObject> found;
        waitUntil([&] {
            for (qsizetype i = from; i < messages.size(); ++i)
                if (messages.at(i).value("type").toString() == type) {
                    found = messages.at(i);
                    return true;
                }
            // Checked after the messages, so one that arrived just before the close is still
            // found.
            return closed;
        });
        return found;
    }
    int closeCode() {
        waitUntil([&] { return closed; });
        return socket.closeCode();
    }
};

} // namespace

class LiveTest : public ServerTest {
protected:
    // The owner belongs to the first company only. The second belongs to somebody else and serves
    // as the topic that must be refused.
    void SetUp() override {
        ServerTest::SetUp();
        owner = server().createUser("ana@a.test", kPassword, "Ana", "Lima");
        org = server().createOrg("A Works", owner);
        other = server().createOrg("B Works", server().createUser("bea@b.test", kPassword, "Bea", "Sol"));
        token = server().signIn(owner).access;
    }
    QString owner, org, other, token;
};

TEST_F(LiveTest, AuthReadyPingSubscribe) {
    LiveClient c(server().baseUrl());
    ASSERT_TRUE(c.connected());
    c.say({{"type", "auth"}, {"token", token}});
    ASSERT_TRUE(c.waitFor("ready"));

    c.say({{"type", "ping"}});
    EXPECT_TRUE(c.waitFor("pong"));

    c.say({{"type", "subscribe"}, {"topic", "org:" + org}});
    const auto subscribed = c.waitFor("subscribed");
    ASSERT_TRUE(subscribed);
    EXPECT_EQ(subscribed->value("topic").toString(), "org:" + org);

    // Someone else's company, and a kind of topic nobody knows.
    qsizetype seen = c.messages.size();
    c.say({{"type", "subscribe"}, {"topic", "org:" + other}});
    EXPECT_TRUE(c.waitFor("error", seen));
    seen = c.messages.size();
    c.say({{"type", "subscribe"}, {"topic", "galaxy:1"}});
    EXPECT_TRUE(c.waitFor("error", seen));
    // Asks the hub itself, since an error message alone wouldn't show that no subscription was
    // stored.
    EXPECT_FALSE(server().live().isSubscribed(owner, "org:" + other));

    // An event for the company reaches the subscriber; then unsubscribe stops it.
    server().live().publish("org:" + org, "project.changed", {{"project_id", "p1"}});
    const auto event = c.waitFor("project.changed");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value("data").toObject().value("project_id").toString(), "p1");

    c.say({{"type", "unsubscribe"}, {"topic", "org:" + org}});
    ASSERT_TRUE(c.waitFor("unsubscribed"));
    seen = c.messages.size();
    // A missing message can't be waited for. The ping is sent after the event, so once its pong is
    // here an event meant for this socket would have arrived before it, and the loop can search
    // what came since the mark.
    server().live().publish("org:" + org, "project.changed", {{"project_id", "p2"}});
    c.say({{"type", "ping"}});
    ASSERT_TRUE(c.waitFor("pong", seen));
    for (qsizetype i = seen; i < c.messages.size(); ++i)
        EXPECT_NE(c.messages.at(i).value("type").toString(), "project.changed");
}

TEST_F(LiveTest, RefusedTokensCloseWith4401) {
    struct Case {
        const char *name;
        QJsonObject first;
    };
    server().advanceClock(0);
    // Signed in now, while the clock stands at its start, and used only after the clock has moved
    // past the token's lifetime.
    const QString expiring = server().signIn(owner).access;
    const Case cases[] = {
        {"unknown token", {{"type", "auth"}, {"token", "not-a-token"}}},
        {"no token", {{"type", "auth"}}},
        {"anything before auth", {{"type", "subscribe"}, {"topic", "org:" + org}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveClient client(server().baseUrl());
        ASSERT_TRUE(client.connected());
        client.say(c.first);
        EXPECT_EQ(client.closeCode(), 4401);
    }
    // An access token past its lifetime.
    server().advanceClock(server().accessTtl() + 1);
    LiveClient client(server().baseUrl());
    ASSERT_TRUE(client.connected());
    client.say({{"type", "auth"}, {"token", expiring}});
    EXPECT_EQ(client.closeCode(), 4401);
}

TEST_F(LiveTest, RevokedAndExpiredTokensCloseTheirSockets) {
    // Signs the socket in, or signs it in again with another token on the same connection.
    const auto ready = [&](LiveClient &c, const QString &access) {
        c.say({{"type", "auth"}, {"token", access}});
        return c.waitFor("ready").has_value();
    };
    // A fresh pong is asked for, because the closed flag alone could lag behind a close that is
    // already on its way.
    const auto stillOpen = [&](LiveClient &c) {
        const qsizetype seen = c.messages.size();
        c.say({{"type", "ping"}});
        return c.waitFor("pong", seen).has_value() && !c.closed;
    };

    // Logout closes only the sockets of the pair it revokes.
    const TokenPair phone = server().signIn(owner);
    const TokenPair laptop = server().signIn(owner);
    LiveClient onPhone(server().baseUrl()), onLaptop(server().baseUrl());
    ASSERT_TRUE(onPhone.connected() && onLaptop.connected());
    ASSERT_TRUE(ready(onPhone, phone.access) && ready(onLaptop, laptop.access));
    // Only the refresh token is sent, yet the socket that signed in with the access token of that
    // pair is the one that closes.
    ASSERT_EQ(post("/auth/logout/", {{"refresh", phone.refresh}}).status, 200);
    EXPECT_EQ(onPhone.closeCode(), LiveHub::kCloseTokenRefused);
    EXPECT_TRUE(stillOpen(onLaptop));

    // A password change revokes every token of the user: every socket closes.
    LiveClient again(server().baseUrl());
    ASSERT_TRUE(again.connected() && ready(again, server().signIn(owner).access));
    // The call is made with the laptop's token, and the laptop's own socket isn't spared.
    const Reply changed = post("/auth/password/change/",
                               {{"old_password", kPassword}, {"new_password", "another-horse-7"}}, laptop.access);
    ASSERT_EQ(changed.status, 200) << changed.body.toStdString();
    EXPECT_EQ(onLaptop.closeCode(), LiveHub::kCloseTokenRefused);
    EXPECT_EQ(again.closeCode(), LiveHub::kCloseTokenRefused);

    // An access token that runs out closes its socket unless "auth" renewed it.
    LiveClient stale(server().baseUrl()), renewed(server().baseUrl());
    ASSERT_TRUE(stale.connected() && renewed.connected());
    ASSERT_TRUE(ready(stale, server().signIn(owner).access) && ready(renewed, server().signIn(owner).access));
    // Both tokens now have 60 seconds left, and one socket is given a new token. After 120 more
    // seconds the old token is 60 past its end, while the new one has its full lifetime less 120.
    server().advanceClock(m_accessTtl - 60);
    ASSERT_TRUE(ready(renewed, server().signIn(owner).access));
    EXPECT_TRUE(stillOpen(stale));
    server().advanceClock(120);
    EXPECT_EQ(stale.closeCode(), LiveHub::kCloseTokenRefused);
    EXPECT_TRUE(stillOpen(renewed));
}

TEST_F(LiveTest, AdmittingAJoinRequestTellsBothSides) {
    const QString ravi = server().createUser("ravi@x.test", kPassword, "Ravi", "K");
    const QString raviToken = server().signIn(ravi).access;
    LiveClient ownerClient(server().baseUrl());
    LiveClient raviClient(server().baseUrl());
    ASSERT_TRUE(ownerClient.connected());
    ASSERT_TRUE(raviClient.connected());
    ownerClient.say({{"type", "auth"}, {"token", token}});
    // Sent without waiting for "ready". Messages on a socket are handled in order, so "subscribed"
    // also proves that the sign-in worked.
    ownerClient.say({{"type", "subscribe"}, {"topic", "org:" + org}});
    raviClient.say({{"type", "auth"}, {"token", raviToken}});
    ASSERT_TRUE(ownerClient.waitFor("subscribed"));
    ASSERT_TRUE(raviClient.waitFor("ready"));

    // Read straight from the table; the join request needs the code and Ravi has no other way to
    // it here.
    const QString code = server().db().scalar("SELECT join_code FROM orgs WHERE id = ?", {org}).toString();
    const Reply joined = post("/orgs/join/", {{"join_code", code}}, raviToken);
    ASSERT_EQ(joined.status, 201);
    const auto asked = ownerClient.waitFor("membership.changed");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->value("data").toObject().value("user_id").toString(), ravi);

    // The owner already holds one "membership.changed" from the request. Without this mark the
    // last check would find that one and pass even if the approval sent nothing.
    const qsizetype seen = ownerClient.messages.size();
    ASSERT_EQ(
        post("/orgs/" + org + "/join-requests/" + joined.obj().value("id").toString() + "/approve/", {}, token).status,
        200);
    // Ravi watches no company topic yet, and still hears that he is in.
    const auto admitted = raviClient.waitFor("membership.changed");
    ASSERT_TRUE(admitted);
    EXPECT_EQ(admitted->value("data").toObject().value("user_id").toString(), ravi);
    EXPECT_EQ(admitted->value("data").toObject().value("org_id").toString(), org);
    EXPECT_TRUE(ownerClient.waitFor("membership.changed", seen));
}

TEST_F(LiveTest, RemovedMemberStopsHearingTheCompany) {
    const QString ben = server().createUser("ben@a.test", kPassword, "Ben", "Ode");
    // The id of the membership, not of the user, is what the delete path takes.
    const QString membership = server().addMember(org, ben);
    LiveClient c(server().baseUrl());
    ASSERT_TRUE(c.connected());
    c.say({{"type", "auth"}, {"token", server().signIn(ben).access}});
    c.say({{"type", "subscribe"}, {"topic", "org:" + org}});
    ASSERT_TRUE(c.waitFor("subscribed"));
    ASSERT_EQ(call("DELETE", "/orgs/" + org + "/members/" + membership + "/", {}, token).status, 200);
    // Ben still hears of his own removal. Waiting for it first means the subscription is looked up
    // after the removal has been carried through.
    ASSERT_TRUE(c.waitFor("membership.changed"));
    EXPECT_FALSE(server().live().isSubscribed(ben, "org:" + org));
}

TEST_F(LiveTest, LiveFaults) {
    LiveClient c(server().baseUrl());
    ASSERT_TRUE(c.connected());
    c.say({{"type", "auth"}, {"token", token}});
    ASSERT_TRUE(c.waitFor("ready"));

    // Pings are still received but get no answer, which from the client's side looks like a dead
    // connection.
    server().faults().setLivePingsAnswered(false);
    c.say({{"type", "ping"}});
    c.say({{"type", "subscribe"}, {"topic", "org:" + org}});
    ASSERT_TRUE(c.waitFor("subscribed")); // the ping before it was heard too
    server().faults().setLivePingsAnswered(true);
    c.say({{"type", "ping"}});
    ASSERT_TRUE(c.waitFor("pong"));
    // Exactly one pong: the first ping was passed over for good, not answered late once answers
    // were turned on again.
    EXPECT_EQ(std::count_if(c.messages.cbegin(), c.messages.cend(),
                            [](const QJsonObject &m) { return m.value("type").toString() == "pong"; }),
              1);

    // Ends the connections that are open now; the rule below is for new ones.
    server().faults().dropLive();
    EXPECT_TRUE(waitUntil([&] { return c.closed; }));

    server().faults().refuseLiveFor(60000);
    LiveClient refused(server().baseUrl());
    EXPECT_TRUE(waitUntil([&] { return refused.closed; }));
    // Neither the dropped client nor the refused one is still held by the hub.
    EXPECT_EQ(server().live().connectionCount(), 0);
}
