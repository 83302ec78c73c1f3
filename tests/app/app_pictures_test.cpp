// The whole window signed in to the demo company, phone and wide, light and
// dark, written as pictures to look at.
#include "app.h"
#include "core/container.h"
#include "core/prefs.h"
#include "core/session.h"
#include "core/session_values.h"
#include "core/token_store.h"
#include "demo_server.h"
#include "screen_testing.h"
#include "test_support.h"
#include "ui/scaffold/theme_apply.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

TEST(AppPictures, DemoCompanyInEveryForm) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DemoServer server(dir.path());
    ASSERT_TRUE(server.start());
    // Preferences and tokens live in memory, so the run starts signed out and leaves no settings
    // behind. The server address is set before the container that reads it is built.
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set(QStringLiteral("server"), server.baseUrl());
    prefs->set(QStringLiteral("theme"), QStringLiteral("light"));
    Container container(ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
    ZandrelApp app(container);
    app.resize(1280, 800);
    app.show();
    ASSERT_TRUE(waitUntil([&] { return container.sessionProvider().status() == SessionStatus::signedOut; }));
    auto signIn = container.sessionController().signIn(DemoServer::owner, DemoServer::password);
    await(std::move(signIn));
    ASSERT_TRUE(waitUntil([&] { return container.sessionProvider().status() == SessionStatus::ready; }));

    const struct {
        const char *name;
        QSize size;
    } forms[] = {{"full", {1280, 800}}, {"compact", {1000, 700}}, {"phone", {400, 800}}};
    // Two themes by three forms give six pictures, from app_full_light.png to app_phone_dark.png.
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        for (const auto &form : forms) {
            app.resize(form.size);
            testing_support::settleForPicture(&app);
            const QString file = QStringLiteral("app_%1_%2.png").arg(form.name, dark ? "dark" : "light");
            EXPECT_TRUE(app.grab().save(testing_support::outputPath(file))) << file.toStdString();
            // A window whose content needs more room than the form would not shrink to it; a
            // minimum width of 420, for example, would fail the 400 wide phone.
            EXPECT_EQ(app.size(), form.size);
        }
    }
    // The theme outlives this window, so light is put back for tests that run later in the same
    // process.
    applyZdTheme(false);
}
