// The connection-lost strip: four seconds down with no change before it shows,
// a new drop restarting the count, gone at once when the connection is back,
// and following the new connection after a new server address. The flag is
// driven through the connection's own change signal.
#include "core/container.h"
#include "core/prefs.h"
#include "core/realtime.h"
#include "core/server_address.h"
#include "core/token_store.h"
#include "test_support.h"
#include "ui/kit/text.h"
#include "ui/frames/live_strip.h"

#include <QElapsedTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

class LiveStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set("server", "http://127.0.0.1:9");
        c = std::make_unique<Container>(ContainerDeps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()});
        window.resize(400, 600);
        auto *lay = new QVBoxLayout(&window);
        strip = new LiveStrip(*c);
        lay->addWidget(strip);
        lay->addStretch(1);
    }
    void TearDown() override {
        delete strip;
        c.reset();
    }
    void setFlag(bool up) { emit c->realtimeProvider().connectedChanged(up); }

    std::unique_ptr<Container> c;
    QWidget window;
    LiveStrip *strip = nullptr;
};

TEST_F(LiveStripTest, ShowsAfterFourQuietSecondsDownAndGoesAtOnce) {
    QElapsedTimer clock;
    clock.start();
    window.show(); // the connection has not come up yet
    QTest::qWait(1000);
    EXPECT_FALSE(strip->shown());
    EXPECT_EQ(strip->height(), 0);

    // Back, then down again: the count starts from the last drop.
    setFlag(true);
    QTest::qWait(500);
    setFlag(false);
    const qint64 lastDrop = clock.elapsed();
    QTest::qWait(4500 - int(lastDrop));
    EXPECT_FALSE(strip->shown()) << "shown 4 s after the first drop";
    ASSERT_TRUE(waitUntil([&] { return strip->shown(); }, std::chrono::seconds(5)));
    EXPECT_GE(clock.elapsed() - lastDrop, LiveStrip::delayMs);
    ASSERT_NE(strip->message(), nullptr);
    EXPECT_EQ(strip->message()->text(), LiveStrip::messageText());
    EXPECT_TRUE(waitUntil([&] { return strip->height() > 0 && strip->message()->isVisible(); }));

    // Up again: hidden there and then, before any event runs.
    setFlag(true);
    EXPECT_FALSE(strip->shown());
}

TEST_F(LiveStripTest, FollowsANewConnectionAndStartsHiddenOnEachAppearance) {
    window.show();
    QTest::qWait(50);
    setFlag(true);
    // A new server address brings a new connection, down until its first "ready".
    QElapsedTimer clock;
    clock.start();
    c->serverProvider().set("http://127.0.0.1:10");
    QTest::qWait(1000);
    EXPECT_FALSE(strip->shown());
    ASSERT_TRUE(waitUntil([&] { return strip->shown(); }, std::chrono::seconds(6)));
    EXPECT_GE(clock.elapsed(), LiveStrip::delayMs - 100);

    // Off screen and back while still down: hidden at first, shown 4 s later.
    window.hide();
    window.show();
    clock.restart();
    QTest::qWait(200);
    EXPECT_FALSE(strip->shown());
    ASSERT_TRUE(waitUntil([&] { return strip->shown(); }, std::chrono::seconds(6)));
    EXPECT_GE(clock.elapsed(), LiveStrip::delayMs - 100);
    setFlag(true);
    EXPECT_FALSE(strip->shown());
}

} // namespace
