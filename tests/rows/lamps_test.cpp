/*
 * Turns status words into a lamp's key and label and compares them with tables, then reads back
 * what the small row widgets show. The first three tests call plain functions; the later ones
 * build widgets and ask them for icons, counts, segments or the selected choice. Statuses match by
 * exact text, so a known word in other capitals gets the fallback lamp.
 */
#include "ui/rows/status.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct TaskLampCase {
    const char *status;
    bool forMe, late;
    const char *key, *label;
};

TEST(Lamps, TaskLampTable) {
    const TaskLampCase cases[] = {
        {"in_progress", false, true, "late", "Late"},
        {"todo", false, true, "late", "Late"},
        {"submitted", false, true, "waiting", "Waiting"},
        {"submitted", true, false, "waiting", "Waiting for your check"},
        {"on_hold", false, true, "hold", "On hold"},
        {"done", false, true, "done", "Done"},
        {"cancelled", false, true, "cancelled", "Cancelled"},
        {"in_progress", false, false, "working", "Working"},
        {"todo", false, false, "todo", "Not started"},
        {"Done", false, false, "todo", "Not started"},
        {"mystery", true, true, "todo", "Not started"},
    };
    for (const auto &c : cases) {
        const Lamp l = taskLampOf(c.status, {.forMe = c.forMe, .late = c.late});
        EXPECT_EQ(l.key, c.key) << c.status;
        EXPECT_EQ(l.label, c.label) << c.status;
    }
}

TEST(Lamps, PurchaseLampTable) {
    // The fallback differs from the task table's: an empty status reads as cancelled here, not as
    // not started.
    const QList<std::array<const char *, 3>> cases = {
        {"requested", "waiting", "Waiting"},     {"returned", "waiting", "Sent back"},
        {"approved", "waiting", "To order"},     {"ordered", "working", "Ordered"},
        {"received", "done", "Received"},        {"rejected", "rejected", "Rejected"},
        {"cancelled", "cancelled", "Cancelled"}, {"", "cancelled", "Cancelled"},
    };
    for (const auto &c : cases) {
        const Lamp l = purchaseLampOf(c[0]);
        EXPECT_EQ(l, (Lamp{c[1], c[2]})) << c[0];
    }
}

TEST(Lamps, StepLampTable) {
    // A checked step reads "Checked" though the second argument is false; for "in_progress" that
    // argument decides between working and not started.
    EXPECT_EQ(stepLampOf("finished", false, {.checked = true}), (Lamp{"done", "Checked"}));
    EXPECT_EQ(stepLampOf("finished", true), (Lamp{"done", "Done"}));
    EXPECT_EQ(stepLampOf("waiting_check", true), (Lamp{"waiting", "Waiting for check"}));
    EXPECT_EQ(stepLampOf("left_out", true), (Lamp{"off", "Left out"}));
    EXPECT_EQ(stepLampOf("in_progress", true), (Lamp{"working", "Working"}));
    EXPECT_EQ(stepLampOf("in_progress", false), (Lamp{"todo", "Not started"}));
    EXPECT_EQ(stepLampOf("IN_PROGRESS", true), (Lamp{"todo", "Not started"}));
}

TEST(Lamps, IconsAndLampFaces) {
    EXPECT_EQ(lampIcon("rejected"), lampIcon("cancelled"));
    EXPECT_EQ(lampIcon("nonsense"), lampIcon("todo"));
    EXPECT_EQ(Lamp({"late", "Late"}).icon(), lampIcon("late"));

    // The last argument picks the square form, which shows the approval icon whatever the key; the
    // round form follows the key.
    StatusLamp squareWaiting("waiting", 40, true), roundWaiting("waiting", 40, false);
    EXPECT_EQ(squareWaiting.iconName(), "approval");
    EXPECT_EQ(roundWaiting.iconName(), lampIcon("waiting"));
    StatusLamp squareTodo("todo", 40, true), roundTodo("todo", 40, false);
    EXPECT_TRUE(squareTodo.outlined());
    EXPECT_EQ(squareTodo.iconName(), "approval");
    EXPECT_TRUE(roundTodo.outlined());
    EXPECT_TRUE(roundTodo.iconName().isEmpty());
    EXPECT_FALSE(roundWaiting.outlined());
}

TEST(Lamps, Counts) {
    EXPECT_EQ(CountBadge(99).text(), "99");
    EXPECT_EQ(CountBadge(100).text(), "99+");
    // The dot has no cap, unlike the badge, which stops at 99.
    EXPECT_EQ(CountDot(250).text(), "250");
    EXPECT_GE(CountBadge(1).sizeHint().width(), 18);
}

TEST(Lamps, LampBarSegments) {
    using S = LampBar::Segment;
    // Arguments are total, done, working, waiting. The unnamed rest is 10 - 3 - 2 = 5, and a zero
    // count gives no segment.
    EXPECT_EQ(LampBar::segmentsOf(10, 3, 0, 2), (QList<S>{{"done", 3}, {"waiting", 2}, {"", 5}}));
    // 8 + 4 exceeds the total of 10: both counts are kept and no rest is added.
    EXPECT_EQ(LampBar::segmentsOf(10, 8, 4, 0), (QList<S>{{"done", 8}, {"working", 4}}));
    EXPECT_TRUE(LampBar::segmentsOf(0, 0, 0, 0).isEmpty());
    EXPECT_TRUE(LampBar::segmentsOf(-3, 1, 0, 0).isEmpty());

    LampBar bar(10, 3, 0, 2);
    // Two gaps of 2 leave 100 of the 104 for ten steps, so three done steps take 30.
    const QList<QRectF> r = bar.segmentRects(104);
    ASSERT_EQ(r.size(), 3);
    EXPECT_DOUBLE_EQ(r[0].width(), 30);
    EXPECT_DOUBLE_EQ(r[1].left() - r[0].right(), 2);
    EXPECT_DOUBLE_EQ(r[2].right(), 104);

    LampBar empty(0, 0, 0, 0);
    EXPECT_TRUE(empty.segmentRects(100).isEmpty());
    empty.resize(100, 6);
    EXPECT_FALSE(empty.grab().isNull()); // paints a plain strip, no division
}

TEST(Lamps, SwitcherSelectionAndPick) {
    QVariant picked;
    Switcher s({{1, "Mine"}, {2, "Everyone"}}, 2, [&](const QVariant &v) { picked = v; });
    ASSERT_EQ(s.segments().size(), 2);
    EXPECT_EQ(s.selectedIndex(), 1);
    EXPECT_FALSE(s.segments()[0]->selectedState());
    EXPECT_TRUE(s.segments()[1]->selectedState());
    // Picking the segment already selected still calls back.
    s.segments()[1]->click();
    EXPECT_EQ(picked, QVariant(2));

    // 7 matches no segment's value, so nothing is selected.
    Switcher none({{1, "Mine"}, {2, "Everyone"}}, 7, {});
    EXPECT_EQ(none.selectedIndex(), -1);
    for (auto *seg : none.segments()) EXPECT_FALSE(seg->selectedState());
}

} // namespace
