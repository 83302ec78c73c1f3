// The connection-lost strip: it counts down while the connection is down and
// shows when the count runs out, a new drop restarting the count, gone at once
// when the connection is back, and following the new connection after a new
// server address. The flag is driven through the connection's own change
// signal; the delay is a setting, so the tests look at the count's state or
// use a short delay instead of waiting out the real one.
#include "core/container.h"
#include "core/prefs.h"
#include "core/realtime.h"
#include "core/server_address.h"
#include "core/token_store.h"
#include "test_support.h"
#include "ui/kit/text.h"
#include "ui/frames/live_strip.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

class LiveStripTest : public ::testing::Test {
protected:
    void start(std::chrono::milliseconds delay) {
        auto prefs = std::make_shared<MemoryPrefs>();
        prefs->set("server", "http://127.0.0.1:9");
        ContainerDeps deps{.prefs = prefs, .tokenStore = std::make_shared<MemoryTokenStore>()};
        deps.views.liveStrip.delay = delay;
        c = std::make_unique<Container>(deps);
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
    // The strip checks the flag once the frame is drawn.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    std::unique_ptr<Container> c;
    QWidget window;
    LiveStrip *strip = nullptr;
};

TEST_F(LiveStripTest, CountsWhileDownAndEachDropStartsTheCountAgain) {
    EXPECT_EQ(ContainerDeps{}.views.liveStrip.delay, 4s) << "unless set";
    start(1h);
    EXPECT_FALSE(strip->counting()) << "off screen: no count";
    window.show(); // the connection has not come up yet
    settle();
    EXPECT_TRUE(strip->counting());
    EXPECT_FALSE(strip->shown());
    EXPECT_EQ(strip->height(), 0);

    // Back before the count ran out: no strip and no count; down again, a new count.
    setFlag(true);
    EXPECT_FALSE(strip->counting());
    setFlag(false);
    EXPECT_TRUE(strip->counting());
    EXPECT_FALSE(strip->shown());

    // Off screen it stops; back on screen while still down it counts from the start.
    window.hide();
    EXPECT_FALSE(strip->counting());
    window.show();
    settle();
    EXPECT_TRUE(strip->counting());
    EXPECT_FALSE(strip->shown());
}

TEST_F(LiveStripTest, ShowsWhenTheCountRunsOutAndGoesAtOnce) {
    start(30ms);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return strip->shown(); }, 5s));
    EXPECT_FALSE(strip->counting());
    ASSERT_NE(strip->message(), nullptr);
    EXPECT_EQ(strip->message()->text(), LiveStrip::messageText());
    EXPECT_TRUE(waitUntil([&] { return strip->height() > 0 && strip->message()->isVisible(); }));

    // Up again: hidden there and then, before any event runs.
    setFlag(true);
    EXPECT_FALSE(strip->shown());
    EXPECT_FALSE(strip->counting());
}

TEST_F(LiveStripTest, FollowsANewConnectionAndStartsHiddenOnEachAppearance) {
    start(30ms);
    window.show();
    settle();
    setFlag(true);
    ASSERT_FALSE(strip->counting());
    // A new server address brings a new connection, down until its first "ready".
    c->serverProvider().set("http://127.0.0.1:10");
    settle();
    EXPECT_TRUE(strip->counting() || strip->shown());
    ASSERT_TRUE(waitUntil([&] { return strip->shown(); }, 5s));

    // Off screen and back while still down: hidden at first, shown when the count runs out.
    window.hide();
    EXPECT_FALSE(strip->shown());
    window.show();
    EXPECT_FALSE(strip->shown());
    ASSERT_TRUE(waitUntil([&] { return strip->shown(); }, 5s));
    setFlag(true);
    EXPECT_FALSE(strip->shown());
}

} // namespace
