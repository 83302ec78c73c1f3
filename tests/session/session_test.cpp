// The session controller against the real in-process stand-in: every status
// it can reach, the company it chooses, signing in, out and registering, the
// live events it follows, and the faults of loading (refusals, no answer,
// unreadable answers, loads overtaken by a sign-out, a disposed controller).
#include "standin_fixture.h"

#include "core/api.h"
#include "core/container.h"
#include "core/server_address.h"
#include "core/live_api.h"
#include "core/prefs.h"
#include "core/live_topics.h"
#include "core/realtime.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "core/token_store.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Drives the session controller through loading, signing in and out, registering and live events,
// and checks what it leaves in its state, the token store, the live connection and the server's
// request counts. A fixture test first prepares users, tokens and preferences, then calls build(),
// whose controller begins by itself, and waits with settlesOn() before it goes on. Faults are set
// on the server ahead of the request they are meant to hit. After each test dispose() takes the
// objects apart in an order that respects who uses whom. The container tests at the end exercise
// the same session inside a Container while its server address changes.
const QString kPassword = QStringLiteral("correct horse 7");

// Runs a load to its end and marks it, so a test can wait for one that it
// did not await itself.
QCoro::Task<void> reloadAndMark(SessionController *session, bool *done) {
    // Both pointers are kept across the wait, so the controller and the flag must outlive the
    // load. The flag stays false if the load throws.
    co_await session->reload();
    *done = true;
}

// The error a call ends with, none when it succeeds. (Awaiting a task that
// throws directly would never return.)
QCoro::Task<std::optional<ApiError>> errorOf(QCoro::Task<void> task) {
    // Only an ApiError becomes a value; any other exception still leaves through the returned
    // task.
    try {
        co_await task;
    } catch (const ApiError &e) {
        co_return e;
    }
    co_return std::nullopt;
}

// Sign-up asks for a mailed code first; that part is the sign-up screen's.
QCoro::Task<void> confirmEmail(Api *api, StandinFixture *server, QString email) {
    QJsonObject ask;
    ask.insert(QStringLiteral("email"), email);
    ask.insert(QStringLiteral("purpose"), QStringLiteral("register"));
    co_await api->post(QStringLiteral("/auth/otp/send/"), ask);
    // The second body is the first plus the code. The code can be looked up only after the send
    // request has been answered, because that request makes the server issue it.
    QJsonObject verify = ask;
    verify.insert(QStringLiteral("code"), server->lastCodeFor(email));
    co_await api->post(QStringLiteral("/auth/otp/verify/"), verify);
}

// Builds an event that a test emits on the live connection itself, so nothing has to travel from
// the server. Without data the event names no user.
LiveEvent event(const QString &type, QJsonObject data = {}) { return LiveEvent{type, std::move(data)}; }

// Tests fill the store and the preferences before build(), because the controller acts on them as
// soon as it exists.
class SessionTest : public ::testing::Test {
protected:
    // Runs after the test body, so local providers and watchers are gone before the objects they
    // follow.
    void TearDown() override { dispose(); }

    // A user of one company, signed in with tokens that the store holds.
    QString ownerWithCompany() {
        // Both ids are kept in the fixture, since tests compare them with the state and build
        // topic names from them.
        asha = server.createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"),
                                 QStringLiteral("Verma"));
        works = server.createOrg(QStringLiteral("Verma Works"), asha);
        storeTokensOf(asha);
        return asha;
    }

    // Puts a valid pair straight into the store, so a test can begin signed in without a sign-in
    // request.
    void storeTokensOf(const QString &userId) {
        const auto [access, refresh] = server.tokensFor(userId);
        store->access = access;
        store->refresh = refresh;
    }

    // Each object is created after the ones it points to: the live connection needs the REST
    // client for its credentials, the hub needs the live connection, and the session needs all
    // three.
    void build() {
        api = std::make_unique<Api>(server.baseUrl(), store);
        live = std::make_unique<Realtime>(std::make_shared<ApiLiveCredentials>(api.get()));
        // New access tokens are handed on to the live connection. The callback holds a bare
        // pointer, so it must not run once the live connection has been destroyed.
        api->onTokens = [l = live.get()](const QString &token) { l->reauth(token); };
        hub = std::make_unique<SyncHub>(live.get(), &ticks);
        topics.setRealtime(live.get());
        events.follow(live.get());
        session = std::make_unique<SessionController>(*api, *live, *hub, SessionLinks{events, topics}, prefs);
    }

    // The session goes first because it works on all the others. The topics and events are fixture
    // members that outlive the live connection, so they must let go of it before it is destroyed.
    // The REST client follows the live connection, whose credentials point to it. Calling this
    // twice, or without build(), only resets empty pointers.
    void dispose() {
        session.reset();
        hub.reset();
        topics.setRealtime(nullptr);
        events.follow(nullptr);
        live.reset();
        api.reset();
    }

    // Waits until the status is `status` and no load of the test is pending.
    ::testing::AssertionResult settlesOn(SessionStatus status) {
        // The failure text names both the status reached and the one expected, so a timed-out wait
        // shows where the session got stuck.
        if (waitUntil([&] { return session->status() == status; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "status is " << sessionStatusName(session->status()).toStdString()
                                             << ", expected " << sessionStatusName(status).toStdString();
    }

    void reloadNow() { await(session->reload()); }

    // Declared first and therefore destroyed last, after everything that may still talk to it.
    StandinFixture server;
    std::shared_ptr<MemoryTokenStore> store = std::make_shared<MemoryTokenStore>();
    MemoryPrefs prefs;
    ChangeTicks ticks;
    LiveTopics topics;
    LiveEvents events;
    std::unique_ptr<Api> api;
    std::unique_ptr<Realtime> live;
    std::unique_ptr<SyncHub> hub;
    std::unique_ptr<SessionController> session;
    QString asha, works;
};

TEST_F(SessionTest, StoredTokensRestoreAReadySessionWithItsCompanyTopic) {
    ownerWithCompany();
    build();
    // Holds because the answers cannot have been handled yet: the test has not returned to the
    // event loop since build().
    EXPECT_EQ(session->status(), SessionStatus::starting);
    ASSERT_TRUE(settlesOn(SessionStatus::ready));

    const SessionState &s = session->state();
    ASSERT_TRUE(s.me.has_value());
    EXPECT_EQ(s.me->id, asha);
    EXPECT_EQ(s.me->email, QStringLiteral("asha@example.com"));
    ASSERT_EQ(s.orgs.size(), 1);
    ASSERT_TRUE(s.org.has_value());
    EXPECT_EQ(s.org->id, works);
    EXPECT_TRUE(s.isOwner());
    EXPECT_TRUE(s.joinRequests.isEmpty());
    EXPECT_TRUE(live->isStarted());
    // The whole list is compared, so a leftover or doubled topic would fail too.
    EXPECT_EQ(live->topics(), QStringList{QStringLiteral("org:") + works});
}

TEST_F(SessionTest, WithoutStoredTokensTheSessionStartsSignedOutAndAsksNothing) {
    ownerWithCompany();
    store->access.reset();
    store->refresh.reset();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::signedOut));
    // A signed-out start must be decided from the empty store alone, without trying a request that
    // would be refused.
    EXPECT_EQ(server.count("GET", "/me/"), 0);
    EXPECT_FALSE(live->isStarted());
}

TEST_F(SessionTest, StoredCompanyIsKeptWhileStillAMemberElseTheFirst) {
    ownerWithCompany();
    const QString ravi = server.createUser(QStringLiteral("ravi@example.com"), kPassword, QStringLiteral("Ravi"),
                                           QStringLiteral("Nair"));
    const QString nair = server.createOrg(QStringLiteral("Nair Traders"), ravi);
    server.addMember(nair, asha);
    // Set before build(), as the first load already picks the company. Asha owns one company and
    // is a plain member of this one, so the owner check below also shows which of them was taken.
    prefs.set(QStringLiteral("org"), nair);
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    ASSERT_EQ(session->state().orgs.size(), 2);
    EXPECT_EQ(session->state().org->id, nair);
    EXPECT_FALSE(session->state().isOwner()); // a member there
    EXPECT_EQ(live->topics(), QStringList{QStringLiteral("org:") + nair});

    // No longer a member of the stored company: the first one, the preference untouched.
    prefs.set(QStringLiteral("org"), QStringLiteral("gone"));
    // The preference is read again on every load, so changing it needs no new controller.
    reloadNow();
    ASSERT_EQ(session->status(), SessionStatus::ready);
    // The order is the server's, so the test takes the first company from the state instead of
    // assuming which one it is.
    const QString first = session->state().orgs.first().id;
    EXPECT_EQ(session->state().org->id, first);
    EXPECT_EQ(prefs.get(QStringLiteral("org")), QStringLiteral("gone"));
    EXPECT_EQ(live->topics(), QStringList{QStringLiteral("org:") + first});
}

TEST_F(SessionTest, ChoosingACompanyMovesItsTopicOnceAndRefreshesEverything) {
    ownerWithCompany();
    const QString ravi = server.createUser(QStringLiteral("ravi@example.com"), kPassword, QStringLiteral("Ravi"),
                                           QStringLiteral("Nair"));
    const QString nair = server.createOrg(QStringLiteral("Nair Traders"), ravi);
    server.addMember(nair, asha);
    build();
    SessionProvider provider;
    provider.follow(session.get());
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    const QString from = session->state().org->id;
    // The target is whichever company was not chosen first, which keeps the test independent of
    // the server's order.
    const QString to = from == works ? nair : works;
    EXPECT_EQ(provider.orgId().value(), from);
    // The spies start only once the session is ready, so the values set by the first load are not
    // counted.
    QSignalSpy orgIdChanges(&provider.orgId(), &ObservableBase::changed);
    QSignalSpy myIdChanges(&provider.myId(), &ObservableBase::changed);

    // "all" is announced once the new company is in place, not before: readers
    // that ran on it would read the company left once more.
    std::optional<bool> allBeforeTheSwitch;
    QObject watch;
    QObject::connect(session.get(), &SessionController::stateChanged, &watch, [&](const SessionState &s) {
        // The last condition asks whether anything has been recorded yet, not whether the recorded
        // value is false. Only the first state with the new company is captured; "all" may rightly
        // be pending in later ones.
        if (s.org && s.org->id == to && !allBeforeTheSwitch)
            allBeforeTheSwitch = hub->pendingKeys().contains(QStringLiteral("all"));
    });
    const quint64 allBefore = ticks.value(QStringLiteral("all"));
    session->chooseOrg(to);
    EXPECT_EQ(prefs.get(QStringLiteral("org")), to);
    // The switch is not complete when chooseOrg returns, so the new company has to be waited for,
    // although the preference is already stored.
    ASSERT_TRUE(waitUntil([&] { return session->state().org && session->state().org->id == to; }));
    // False means that the switch was seen with "all" not yet pending. An empty value would mean
    // that no such state was announced, and that fails as well.
    EXPECT_EQ(allBeforeTheSwitch, std::optional<bool>(false));
    ASSERT_TRUE(waitUntil([&] { return ticks.value(QStringLiteral("all")) == allBefore + 1; }));
    EXPECT_EQ(live->topics(), QStringList{QStringLiteral("org:") + to});
    EXPECT_EQ(live->topicCount(QStringLiteral("org:") + to), 1);

    // A load that keeps the company sends nothing and tells no org watcher.
    reloadNow();
    EXPECT_EQ(live->topicCount(QStringLiteral("org:") + to), 1);
    // One change in total, from the old company to the new one. The reload after it added none,
    // and the user stayed the same throughout.
    EXPECT_EQ(orgIdChanges.count(), 1);
    EXPECT_EQ(myIdChanges.count(), 0);
    EXPECT_EQ(provider.orgId().value(), to);
    EXPECT_EQ(provider.isOwner().value(), to == works);
}

TEST_F(SessionTest, RegisteringWithACompanyCodeWaitsWithTheJoinRequest) {
    ownerWithCompany();
    store->access.reset();
    store->refresh.reset();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::signedOut));

    // The address has to be confirmed first, or the registration below would not test the code and
    // the name.
    ASSERT_EQ(await(errorOf(confirmEmail(api.get(), &server, QStringLiteral("meera@example.com")))), std::nullopt);
    const auto refused = await(errorOf(
        session->registerAccount(QStringLiteral(" meera@example.com "), kPassword, QStringLiteral("  Meera  Devi Rao "),
                                 QStringLiteral(" ") + server.joinCode(works), std::nullopt)));
    // The message is evaluated only when the assertion fails, which is exactly when there is an
    // error to read.
    ASSERT_FALSE(refused.has_value()) << refused->message.toStdString();
    ASSERT_EQ(session->status(), SessionStatus::noCompany);
    const QJsonObject sent = QJsonDocument::fromJson(server.lastBody("POST", "/auth/register/")).object();
    EXPECT_EQ(sent.value("email").toString(), QStringLiteral("meera@example.com"));
    EXPECT_EQ(sent.value("first_name").toString(), QStringLiteral("Meera"));
    EXPECT_EQ(sent.value("last_name").toString(), QStringLiteral("Devi Rao"));
    // No company name was given, so the key must be missing rather than empty.
    EXPECT_FALSE(sent.contains("org_name"));

    const SessionState &s = session->state();
    ASSERT_TRUE(s.me.has_value());
    EXPECT_EQ(s.me->firstName, QStringLiteral("Meera"));
    EXPECT_TRUE(s.orgs.isEmpty());
    EXPECT_FALSE(s.org.has_value());
    ASSERT_EQ(s.joinRequests.size(), 1);
    EXPECT_EQ(s.joinRequests.first().orgName, QStringLiteral("Verma Works"));
    EXPECT_EQ(s.joinRequests.first().status, JoinRequest::pending);
    EXPECT_TRUE(store->refresh.has_value());
    EXPECT_TRUE(live->isStarted());
    // The channel runs although there is no company to subscribe to, since the notification that
    // ends the waiting arrives on it.
    EXPECT_TRUE(live->topics().isEmpty());

    // While waiting, a new notification loads the session again.
    const int loads = server.count("GET", "/me/");
    // The same event is ignored once the session is ready; it matters here because the status is
    // noCompany.
    emit live->event(event(QStringLiteral("notification.new")));
    EXPECT_TRUE(waitUntil([&] { return server.count("GET", "/me/") == loads + 1; }));
}

TEST_F(SessionTest, SignInTrimsTheEmailAndAFailureLeavesStateAndTokens) {
    ownerWithCompany();
    store->access.reset();
    store->refresh.reset();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::signedOut));

    const auto refused = await(errorOf(session->signIn(QStringLiteral("asha@example.com"), QStringLiteral("wrong"))));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->status, 401);
    EXPECT_FALSE(refused->message.isEmpty());
    EXPECT_EQ(session->status(), SessionStatus::signedOut);
    // The store and the REST client each hold the tokens, so both are checked after the refusal.
    EXPECT_FALSE(store->refresh.has_value());
    EXPECT_FALSE(api->refresh().has_value());

    await(session->signIn(QStringLiteral("  asha@example.com "), kPassword));
    EXPECT_EQ(session->status(), SessionStatus::ready);
    EXPECT_TRUE(store->refresh.has_value());
}

TEST_F(SessionTest, RefusedTokensSignOut) {
    // Tokens the server never issued: /me/ meets 401, the renewal is refused.
    ownerWithCompany();
    store->access = QStringLiteral("not-a-token");
    store->refresh = QStringLiteral("not-a-refresh-token");
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::signedOut));
    // Exactly one renewal: its refusal ends the session instead of starting another attempt.
    EXPECT_EQ(server.count("POST", "/auth/refresh/"), 1);
    EXPECT_FALSE(store->refresh.has_value());
    EXPECT_FALSE(live->isStarted());
    EXPECT_FALSE(session->state().me.has_value());
}

// The server revokes every token and closes the live channel with 4401 before it
// answers; its answer (the new pair) is held back, so the renewal that the close
// starts would meet the revoked refresh token first.
TEST_F(SessionTest, APasswordChangeKeepsThisDeviceSignedInWhileTheLiveChannelRenews) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    // A ready session does not yet mean a connected channel, and the password change must find an
    // open one to close.
    ASSERT_TRUE(waitUntil([&] { return live->isConnected(); }));
    const std::optional<QString> oldRefresh = api->refresh();

    server.holdAnswerNext("POST", "/auth/password/change/", 400);
    // The task is already running when it is stored; the next line only waits for its end.
    auto change = errorOf(session->changePassword(kPassword, QStringLiteral("a-new-password-9")));
    const std::optional<ApiError> refused = await(std::move(change));
    ASSERT_FALSE(refused.has_value()) << refused->message.toStdString();

    EXPECT_EQ(session->status(), SessionStatus::ready);
    ASSERT_TRUE(api->refresh().has_value());
    EXPECT_NE(api->refresh(), oldRefresh);
    // The new pair must reach the store too, or the next start would load with a revoked token.
    EXPECT_EQ(store->refresh, api->refresh());
    // The live channel comes back with the new access token, and nobody spent
    // the revoked refresh token.
    ASSERT_TRUE(waitUntil([&] { return live->isConnected(); }));
    EXPECT_EQ(session->status(), SessionStatus::ready);
    // Zero renewals proves that the channel waited for the new pair. One attempt with the revoked
    // token would have signed this device out.
    EXPECT_EQ(server.count("POST", "/auth/refresh/"), 0);
    const QJsonValue me = await(api->get(QStringLiteral("/me/")));
    EXPECT_EQ(me.toObject().value(QStringLiteral("id")).toString(), asha);
}

TEST_F(SessionTest, ARefusedLoadClearsTheTokensAndStopsTheLiveConnection) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    ASSERT_TRUE(live->isStarted());

    // Here the user is known and the tokens were good until now. A 403 with a refresh token held
    // still clears everything, unlike the faults in the next test.
    server.failNext("GET", "/me/", 403);
    reloadNow();
    EXPECT_EQ(session->status(), SessionStatus::signedOut);
    EXPECT_FALSE(session->state().me.has_value());
    EXPECT_FALSE(store->access.has_value());
    EXPECT_FALSE(store->refresh.has_value());
    EXPECT_FALSE(api->refresh().has_value());
    EXPECT_FALSE(live->isStarted());
    EXPECT_TRUE(live->topics().isEmpty());
}

TEST_F(SessionTest, NoAnswerOrAServerFaultIsOfflineKeepingUserAndCompanies) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));

    struct Fault {
        const char *name;
        std::function<void()> inject;
    };
    // The faults hit either request of a load. A failure on /orgs/ comes after /me/ has been asked
    // for, and must not leave a half-replaced state.
    const Fault faults[] = {
        {"503 on /me/", [&] { server.failNext("GET", "/me/", 503); }},
        {"500 on /orgs/", [&] { server.failNext("GET", "/orgs/", 500); }},
        {"dropped /me/", [&] { server.dropNext("GET", "/me/"); }},
        // "Not now" rather than "not you": the tokens stay.
        {"429 on /me/", [&] { server.failNext("GET", "/me/", 429); }},
        {"408 on /orgs/", [&] { server.failNext("GET", "/orgs/", 408); }},
        {"302 not followed on /me/", [&] { server.failNext("GET", "/me/", 302); }},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        f.inject();
        // Each injected fault is used up by this load, which is why the second reload in the same
        // round succeeds.
        reloadNow();
        EXPECT_EQ(session->status(), SessionStatus::offline);
        // A fatal check, because the next line reads the user; it ends the whole test and not only
        // this row.
        ASSERT_TRUE(session->state().me.has_value());
        EXPECT_EQ(session->state().me->id, asha);
        ASSERT_TRUE(session->state().org.has_value());
        EXPECT_EQ(session->state().org->id, works);
        EXPECT_EQ(session->state().orgs.size(), 1);
        EXPECT_TRUE(store->refresh.has_value());

        // Back to ready on the same company: the topic is not sent twice.
        reloadNow();
        EXPECT_EQ(session->status(), SessionStatus::ready);
        EXPECT_EQ(live->topicCount(QStringLiteral("org:") + works), 1);
    }
}

TEST_F(SessionTest, AnUnreachableServerAtStartIsOffline) {
    ownerWithCompany();
    // Stopped only after the user, company and tokens exist, since making them needs the running
    // server.
    server.stop();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::offline));
    // Offline does not promise a user: no load has ever succeeded here, so there is nothing to
    // keep.
    EXPECT_FALSE(session->state().me.has_value());
    EXPECT_TRUE(store->refresh.has_value());
}

TEST_F(SessionTest, AnAnswerThatCannotBeReadIsOffline) {
    ownerWithCompany();
    // At start-up: the status must not stay on starting.
    server.failNext("GET", "/me/", 200, R"({"id": 5})");
    // The unreadable answer is set before this call because the first load starts here. It has
    // status 200, so only reading the body can show the failure.
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::offline));
    EXPECT_TRUE(store->refresh.has_value());

    reloadNow();
    ASSERT_EQ(session->status(), SessionStatus::ready);

    // Later: user and companies of before stay.
    server.failNext("GET", "/orgs/", 200, R"([{"id": "x", "created_at": "yesterday"}])");
    // In this load /me/ is answered properly and only the company list is unreadable, because of
    // its date. The old state must survive as a whole.
    reloadNow();
    EXPECT_EQ(session->status(), SessionStatus::offline);
    ASSERT_TRUE(session->state().org.has_value());
    EXPECT_EQ(session->state().org->id, works);
    EXPECT_EQ(session->state().me->id, asha);
}

TEST_F(SessionTest, SignOutSendsTheRefreshTokenAndIgnoresARefusal) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    // Copied now, because signing out clears it and the test later compares it with the body that
    // was sent.
    const QString refresh = *api->refresh();

    server.failNext("POST", "/auth/logout/", 500);
    await(session->signOut());
    EXPECT_EQ(session->status(), SessionStatus::signedOut);
    const QJsonObject sent = QJsonDocument::fromJson(server.lastBody("POST", "/auth/logout/")).object();
    EXPECT_EQ(sent.value("refresh").toString(), refresh);
    EXPECT_FALSE(store->access.has_value());
    EXPECT_FALSE(store->refresh.has_value());
    EXPECT_FALSE(live->isStarted());
    EXPECT_TRUE(live->topics().isEmpty());
    EXPECT_EQ(prefs.get(QStringLiteral("org")), std::nullopt); // signing out keeps the preference as it was

    // Without a refresh token nothing goes to the server.
    await(session->signOut());
    // Still the one request from the first sign-out.
    EXPECT_EQ(server.count("POST", "/auth/logout/"), 1);
    EXPECT_EQ(session->status(), SessionStatus::signedOut);

    // Signing in again subscribes the company afresh.
    await(session->signIn(QStringLiteral("asha@example.com"), kPassword));
    EXPECT_EQ(session->status(), SessionStatus::ready);
    EXPECT_EQ(live->topics(), QStringList{QStringLiteral("org:") + works});
}

TEST_F(SessionTest, SignOutIsImmediateAndTheLogoutIsBoundedAgainstATricklingServer) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    const QString refresh = *api->refresh();
    // Only the receive limit is short. An answer that keeps trickling in never looks idle, so the
    // limit has to cover the whole wait and not each piece of it.
    api->setTimeouts({.connect = std::chrono::seconds(10),
                      .receive = std::chrono::milliseconds(500),
                      .send = std::chrono::seconds(60)});
    server.trickleNext("POST", "/auth/logout/", 200);

    bool done = false;
    // The lambda captures nothing and takes its pointers as parameters. The closure is a temporary
    // that is gone after this statement, while parameters are copied into the coroutine and live
    // as long as it does.
    auto signingOut = [](SessionController *s, bool *out) -> QCoro::Task<void> {
        co_await s->signOut();
        *out = true;
    }(session.get(), &done);
    // Before the server has said anything: signed out, tokens gone, live stopped.
    EXPECT_EQ(session->status(), SessionStatus::signedOut);
    // No event loop has run since the call, so these checks see only what signOut does before its
    // first suspension.
    EXPECT_FALSE(api->access().has_value());
    EXPECT_FALSE(api->refresh().has_value());
    EXPECT_FALSE(live->isStarted());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return done; }, std::chrono::seconds(5)));
    // Wide enough for a slow machine on top of the 500 ms limit, yet far below the 10 s and 60 s
    // of the other limits.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(store->refresh.has_value());
    // The request carried the token although the client had dropped it by then, so signOut must
    // take it before clearing.
    EXPECT_EQ(QJsonDocument::fromJson(server.lastBody("POST", "/auth/logout/")).object().value("refresh").toString(),
              refresh);
}

TEST_F(SessionTest, ALoadRacingASignOutEndsSignedOut) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));

    // The logout is refused, so the server would still answer the load in full.
    server.delayNext("GET", "/me/", 300);
    server.failNext("POST", "/auth/logout/", 503);
    bool loaded = false;
    // The discarded task keeps running; the flag is the only way to learn that it has ended.
    reloadAndMark(session.get(), &loaded);
    await(session->signOut());
    // Checking before the late answer is handled would prove nothing, since it is that answer
    // which could bring the user back.
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    EXPECT_EQ(session->status(), SessionStatus::signedOut);
    EXPECT_FALSE(session->state().me.has_value());
    EXPECT_FALSE(live->isStarted());
    EXPECT_TRUE(live->topics().isEmpty());
}

TEST_F(SessionTest, ADisposedControllerIgnoresLateAnswersAndEvents) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));

    server.delayNext("GET", "/me/", 200);
    // Set up before the request starts, so that its answer is counted.
    const auto lateAnswers = testing_support::answersArriving(api.get(), "/me/");
    session->reload(); // left running
    const int before = server.count("GET", "/me/");
    // Only the controller goes. The REST client and the live connection stay alive, so either
    // could still call into it.
    session.reset();
    emit live->event(event(QStringLiteral("resync")));
    ASSERT_TRUE(waitUntil([&] { return lateAnswers() == 1; }));
    // The request may reach the server just before or just after the count was taken, so one more
    // is allowed, but not a second one caused by the resync.
    EXPECT_LE(server.count("GET", "/me/"), before + 1);
    // The REST client no longer calls into the gone controller.
    EXPECT_FALSE(api->onSignedOut);
}

TEST_F(SessionTest, LiveEventsLoadTheSessionOnlyWhenTheyConcernIt) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    const QJsonObject forMe{{"user_id", asha}};
    const QJsonObject forOther{{"user_id", QStringLiteral("someone-else")}};

    // None of these concern a ready session; the last one does.
    int loads = server.count("GET", "/me/");
    // An event for someone else and one without a user are both ignored. A notification counts
    // only while waiting for a company, and a resync only while offline. A load wrongly started by
    // one of them would show, because the last event would then ask for another.
    emit live->event(event(QStringLiteral("membership.changed"), forOther));
    emit live->event(event(QStringLiteral("membership.changed")));
    emit live->event(event(QStringLiteral("notification.new")));
    emit live->event(event(QStringLiteral("resync")));
    emit live->event(event(QStringLiteral("membership.changed"), forMe));
    ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/me/") >= loads + 1; }));
    QTest::qWait(100); // a second load would have gone by now
    EXPECT_EQ(server.count("GET", "/me/"), loads + 1);
    ASSERT_TRUE(settlesOn(SessionStatus::ready));

    // While offline, a resync loads again and comes back.
    server.failNext("GET", "/me/", 503);
    reloadNow();
    ASSERT_EQ(session->status(), SessionStatus::offline);
    loads = server.count("GET", "/me/");
    emit live->event(event(QStringLiteral("resync")));
    // The single failure is used up by the reload above, so the resync load succeeds and brings
    // the session back.
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    EXPECT_EQ(server.count("GET", "/me/"), loads + 1);
}

// A storm of triggers loads once, plus at most one load that picks up what
// changed while the first ran.
TEST_F(SessionTest, AFloodOfTriggersGivesAtMostTwoLoads) {
    ownerWithCompany();
    build();
    ASSERT_TRUE(settlesOn(SessionStatus::ready));
    const int loads = server.count("GET", "/me/");
    // The delay keeps the first load running while all 300 events arrive, so they fall into one
    // follow-up load.
    server.delayNext("GET", "/me/", 100);
    for (int i = 0; i < 300; ++i) emit live->event(event(QStringLiteral("membership.changed"), {{"user_id", asha}}));
    ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/me/") == loads + 2; }));
    // One request from the load at the start and two from the storm make three. Waiting for them
    // lets the second load get past /me/ before the quiet period begins.
    ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/orgs/") >= 3; }));
    QTest::qWait(300); // a third load would have gone by now
    EXPECT_EQ(server.count("GET", "/me/"), loads + 2);
    EXPECT_EQ(session->status(), SessionStatus::ready);

    // Once the storm is over a new trigger loads again.
    emit live->event(event(QStringLiteral("membership.changed"), {{"user_id", asha}}));
    ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/me/") == loads + 3; }));
}

TEST(SessionInContainer, ANewServerAddressGivesANewSessionThatTheValuesFollow) {
    StandinFixture server;
    const QString asha = server.createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"),
                                           QStringLiteral("Verma"));
    const QString works = server.createOrg(QStringLiteral("Verma Works"), asha);
    auto store = std::make_shared<MemoryTokenStore>();
    std::tie(store->access, store->refresh) = server.tokensFor(asha);
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set(QStringLiteral("server"), server.baseUrl());
    Container container(ContainerDeps{prefs, store});

    SessionProvider &session = container.sessionProvider();
    // Starts after the controller was created, so the first recorded status is ready and not the
    // initial starting.
    QSignalSpy statuses(&session, &SessionProvider::statusChanged);
    ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::ready; }));
    EXPECT_EQ(container.orgIdProvider().value(), works);
    EXPECT_TRUE(container.isOwnerProvider().value());
    EXPECT_EQ(container.myIdProvider().value(), asha);
    ASSERT_TRUE(container.meProvider().value().has_value());
    // A QPointer turns null when its object is destroyed, which shows whether the old controller
    // is really gone.
    QPointer<SessionController> first = session.controller();

    // The tokens are the stand-in's, so the new session starts over signed out.
    container.serverProvider().set(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_TRUE(first.isNull());
    // Checked without waiting: the replacement is in place as soon as the address has been set.
    EXPECT_NE(session.controller(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::signedOut; }));
    EXPECT_EQ(container.orgIdProvider().value(), QString());
    EXPECT_FALSE(container.meProvider().value().has_value());

    // Back to the stand-in: ready again, the company's topic on the new connection.
    container.serverProvider().set(server.baseUrl());
    ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::ready; }));
    EXPECT_EQ(container.orgIdProvider().value(), works);
    EXPECT_EQ(container.realtimeProvider().topics(), QStringList{QStringLiteral("org:") + works});

    QList<SessionStatus> seen;
    for (const auto &args : statuses) seen << args.at(0).value<SessionStatus>();
    const QList<SessionStatus> expected{SessionStatus::ready, SessionStatus::starting, SessionStatus::signedOut,
                                        SessionStatus::starting, SessionStatus::ready};
    // The full sequence shows that each change of address passes through starting, and that the
    // old session's ready never leaks into the new one.
    EXPECT_EQ(seen, expected);
}

TEST(SessionInContainer, TokensStayWithTheServerThatIssuedThem) {
    StandinFixture a;
    StandinFixture b;
    const QString asha =
        a.createUser(QStringLiteral("asha@example.com"), kPassword, QStringLiteral("Asha"), QStringLiteral("Verma"));
    const QString works = a.createOrg(QStringLiteral("Verma Works"), asha);
    auto store = std::make_shared<MemoryTokenStore>();
    // Kept for the end of the test, where the access token must be the very same one and not a
    // renewed one.
    const auto [access, refresh] = a.tokensFor(asha);
    store->access = access;
    store->refresh = refresh;
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set(QStringLiteral("server"), a.baseUrl());
    Container container(ContainerDeps{prefs, store});
    SessionProvider &session = container.sessionProvider();
    ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::ready; }));

    // Another server starts signed out and never sees A's tokens.
    container.serverProvider().set(b.baseUrl());
    ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::signedOut; }));
    // Counts every request to B that carries the header, so even a single attempt with A's token
    // would show.
    EXPECT_EQ(b.countWithHeader("Authorization"), 0);
    EXPECT_EQ(b.count("POST", "/auth/refresh/"), 0);
    // The client now serves B and so holds no token, while A's pair remains stored for the return.
    EXPECT_FALSE(container.apiProvider().access().has_value());

    // Back on A, A's pair is still there.
    container.serverProvider().set(a.baseUrl());
    ASSERT_TRUE(waitUntil([&] { return session.status() == SessionStatus::ready; }));
    EXPECT_EQ(container.apiProvider().access(), access);
    EXPECT_EQ(container.orgIdProvider().value(), works);
}

} // namespace
