#pragma once
// The in-process stand-in on a fresh folder and clients signed in to it with
// real tokens: the set-up of the tests that drive the REST client, the readers,
// the writes and the chat against the server's own code.
#include "core/api.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "standin.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

// The stand-in started on port 0 over a fresh folder, holding Ana (`userId`).
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        StandinOptions o;
        o.dataDir = dir.path();
        o.passwordCost = PasswordCost::lowest(); // the store's hashing, cheap enough for tests
        adjust(o);
        server = std::make_unique<StandinServer>(o);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        userId = server->createUser("ana@example.com", "a-long-password", "Ana", "Rao");
    }
    void TearDown() override { server.reset(); }

    // A fixture may change the stand-in's options before it starts (the demo company, …).
    virtual void adjust(StandinOptions &) {}

    // Fresh tokens of the user, held by `api` (and its store).
    TokenPair signIn(Api &api, const QString &user) {
        const TokenPair tokens = server->signIn(user);
        await(api.setTokens(tokens.access, tokens.refresh));
        return tokens;
    }
    // A client of its own pointed at the stand-in, signed in as the user.
    std::unique_ptr<Container> clientOf(const QString &user) {
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set("server", server->baseUrl().toString());
        auto client = std::make_unique<Container>(
            ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        signIn(client->apiProvider(), user);
        return client;
    }

    QTemporaryDir dir;
    std::unique_ptr<StandinServer> server;
    QString userId;
};

// Ana owns Acme Works (`orgId`); the client `c` is signed in as her.
class SignedInTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        if (HasFatalFailure()) return;
        orgId = server->createOrg("Acme Works", userId);
        c = clientOf(userId);
    }
    // The client goes before the server it talks to.
    void TearDown() override {
        c.reset();
        StandinTest::TearDown();
    }

    std::unique_ptr<Container> c;
    QString orgId;
};

} // namespace testing_support
