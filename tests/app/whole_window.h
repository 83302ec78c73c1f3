#pragma once
// The whole client window (side bar, top bar, the real screens) signed in to the
// in-process demo company, for tests that look at what every area shows.
#include "app.h"
#include "core/container.h"
#include "demo_standin.h"
#include "screen_testing.h"
#include "ui/router/router.h"
#include "ui/router/router_view.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace whole_window {

inline const QString password = QStringLiteral("demo-pass-for-tests");
inline const QString owner = QStringLiteral("owner@demo.zandrel.test");

class WholeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<DemoStandin>(password);
        // The whole window runs its transitions as the app does.
        container = testing_support::signedInClient(server->baseUrl(), owner, password, {.motion = {}});
        app = std::make_unique<ZandrelApp>(*container);
        app->resize(1280, 800);
        app->show();
        testing_support::settle();
    }
    void TearDown() override {
        app.reset();
        // The readers the screens held go one turn after their last handle,
        // before the container they read from.
        testing_support::settle();
        container.reset();
        server.reset();
    }

    Router &router() { return app->findChild<RouterView *>()->router(); }

    // Goes to a location (a branch) or pushes it (any other page) and waits
    // for its shown screen of type S that `ready` accepts.
    template <typename S> S *open(const QString &location, const std::function<bool(S *)> &ready = {}) {
        static const QStringList branches{"/home", "/projects", "/buying", "/chat", "/more"};
        if (branches.contains(location))
            router().go(location);
        else {
            router().go(QStringLiteral("/home"));
            testing_support::settle();
            router().push(location);
        }
        S *found = nullptr;
        testing_support::waitUntil([&] {
            found = nullptr;
            for (S *s : app->findChildren<S *>())
                if (s->isVisible() && (!ready || ready(s))) found = s;
            return found != nullptr;
        });
        testing_support::settle();
        return found;
    }

    void resize(QSize size) {
        app->resize(size);
        testing_support::settle(10);
    }

    std::unique_ptr<DemoStandin> server;
    std::unique_ptr<Container> container;
    std::unique_ptr<ZandrelApp> app;
};

} // namespace whole_window
