// The root window's app-wide reactions: the search chord and coming back to
// the foreground, against the in-process stand-in.
#include "app.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/sync_hub.h"
#include "core/token_store.h"
#include "standin_face.h"
#include "test_support.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

const QString kPassword = QStringLiteral("long enough 1");

class App : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<StandinFace>(dir.path());
        ASSERT_TRUE(server->start());
        const QString owner = server->createUser(QStringLiteral("owner@app.test"), kPassword, QStringLiteral("Ira"),
                                                 QStringLiteral("Sen"));
        server->createOrg(QStringLiteral("Sen Works"), owner);
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set(QStringLiteral("server"), server->baseUrl());
        container = std::make_unique<Container>(
            ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        app = std::make_unique<ZandrelApp>(*container);
        app->resize(1000, 700);
        app->show();
        ASSERT_TRUE(waitUntil([&] { return container->sessionProvider().status() == SessionStatus::signedOut; }));
    }

    void signIn() {
        auto task = container->sessionController().signIn(QStringLiteral("owner@app.test"), kPassword);
        await(std::move(task));
        ASSERT_TRUE(waitUntil([&] { return container->sessionProvider().status() == SessionStatus::ready; }));
    }

    // Whether the root window took the key before the focused widget saw it
    // (it filters the whole application).
    bool taken(QKeyEvent::Type type, int key, Qt::KeyboardModifiers mods, bool repeat = false) {
        QKeyEvent event(type, key, mods, QString(), repeat);
        const int before = probe.seen;
        QCoreApplication::sendEvent(&probe, &event);
        return probe.seen == before;
    }

    QTemporaryDir dir;
    std::unique_ptr<StandinFace> server;
    std::unique_ptr<Container> container;
    std::unique_ptr<ZandrelApp> app;
    struct KeyProbe : QWidget {
        int seen = 0;
        void keyPressEvent(QKeyEvent *) override { ++seen; }
        void keyReleaseEvent(QKeyEvent *) override { ++seen; }
    } probe;
};

TEST_F(App, SearchChordIsTakenOnlyWhenWideEnoughAndReady) {
    // Not ready yet: the key goes on to the focused widget.
    EXPECT_FALSE(taken(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier));
    signIn();

    struct Case {
        const char *what;
        QSize size;
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
        bool repeat;
        bool expected;
    } cases[] = {
        {"ctrl+k at 900", {900, 700}, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, false, true},
        {"ctrl+k at 900 but low: height does not count", {900, 400}, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, false, true},
        {"ctrl+k at 899", {899, 700}, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, false, false},
        {"key repeat", {1000, 700}, QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, true, false},
        {"key release", {1000, 700}, QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier, false, false},
        {"k alone", {1000, 700}, QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, false, false},
        {"ctrl+j", {1000, 700}, QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, false, false},
    };
    for (const Case &c : cases) {
        app->resize(c.size);
        EXPECT_EQ(taken(c.type, c.key, c.mods, c.repeat), c.expected) << c.what;
    }
}

TEST_F(App, ForegroundWhileReadyRefreshesEverything) {
    SyncHub &hub = container->syncHubProvider();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(hub.pendingKeys().contains(QStringLiteral("all"))) << "signed out: nothing to refresh";

    signIn();
    ASSERT_TRUE(waitUntil([&] { return hub.pendingKeys().isEmpty(); }));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(hub.pendingKeys().isEmpty());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(hub.pendingKeys().contains(QStringLiteral("all")));
}

}  // namespace
