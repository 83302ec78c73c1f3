/*
 * Checks how a window's size is sorted into phone, wide or full. A table of sizes goes through the
 * classifier and the per-widget helpers alike, so the two cannot drift apart. A live window is
 * then resized to see when the change signal is sent.
 */
#include "ui/scaffold/window_size.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowSize, LinesAsATable) {
    struct Case {
        int w, h;
        SizeClass want;
    };
    // 899 and 900, and 1199 and 1200, lie on either side of a line. At 479 high even 1600 wide is
    // a phone.
    const Case cases[] = {
        {899, 800, SizeClass::phone}, {1000, 479, SizeClass::phone}, {900, 480, SizeClass::wide},
        {1199, 800, SizeClass::wide}, {1200, 800, SizeClass::full},  {1600, 479, SizeClass::phone},
    };
    for (const Case &c : cases) {
        QWidget win;
        win.resize(c.w, c.h);
        EXPECT_EQ(WindowSize::classify({c.w, c.h}), c.want) << c.w << "x" << c.h;
        EXPECT_EQ(WideContext::isWide(&win), c.want != SizeClass::phone) << c.w << "x" << c.h;
        EXPECT_EQ(WideContext::isFull(&win), c.want == SizeClass::full) << c.w << "x" << c.h;
        EXPECT_EQ(wideWindow(&win), c.want != SizeClass::phone) << c.w << "x" << c.h;
    }
}

TEST(WindowSize, EmitsOnlyWhenALineIsCrossed) {
    QWidget win;
    win.resize(800, 600);
    win.show();
    QWidget child(&win);
    WindowSize *ws = WindowSize::of(&child);
    EXPECT_EQ(ws, WindowSize::of(&win)); // one per window
    QSignalSpy spy(ws, &WindowSize::classChanged);
    win.resize(850, 700); // still phone
    win.resize(950, 700); // wide
    win.resize(1100, 900); // still wide
    win.resize(1300, 900); // full
    win.resize(1300, 400); // phone again
    // Five resizes, but 850 and 1100 wide stay in their class, which leaves three signals.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[0][0].value<SizeClass>(), SizeClass::wide);
    EXPECT_EQ(spy[1][0].value<SizeClass>(), SizeClass::full);
    EXPECT_EQ(spy[2][0].value<SizeClass>(), SizeClass::phone);
}
