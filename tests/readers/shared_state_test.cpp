// Shared screen state: one value per key (and record) while it is held, a
// fresh start after the last holder, the whole run for keys that say so, and
// preferences read once and written on every change.
#include "core/prefs.h"
#include "core/shared_state.h"
#include "core/token_store.h"
#include "test_support.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

const StateKey<QString> kPeriod{"test.period", QStringLiteral("this_month")};
const StateKey<QString> kWhose{"test.whose", QStringLiteral("mine"), true, "test_whose",
                               [](const QString &s) { return s == QLatin1String("all") ? s : QStringLiteral("mine"); }};
const StateKey<int> kOpen{"test.open", -1};

void turn() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

} // namespace

TEST(SharedState, OneValuePerKeyWhileHeldAndPreferencesWrittenBack) {
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("test_whose", "all");
    Container c(ContainerDeps{prefs, std::make_shared<MemoryTokenStore>()});

    auto a = sharedState(c, kPeriod), b = sharedState(c, kPeriod);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->value(), "this_month");
    a->set("last_month");
    EXPECT_EQ(b->value(), "last_month");

    // Per record: each its own.
    auto one = sharedState(c, kOpen, "p1"), two = sharedState(c, kOpen, "p2");
    one->set(3);
    EXPECT_EQ(two->value(), -1);

    // Let go of in one turn and taken again: kept. After the last holder: afresh.
    a.reset();
    b = sharedState(c, kPeriod);
    turn();
    EXPECT_EQ(b->value(), "last_month");
    b.reset();
    turn();
    EXPECT_FALSE(c.part<SharedState>().isAlive("test.period"));
    EXPECT_EQ(sharedState(c, kPeriod)->value(), "this_month");

    // A whole-run key starts from its preference, stays unheld and writes back.
    auto whose = sharedState(c, kWhose);
    EXPECT_EQ(whose->value(), "all");
    whose->set("mine");
    EXPECT_EQ(prefs->value("test_whose"), "mine");
    whose.reset();
    turn();
    EXPECT_EQ(sharedState(c, kWhose)->value(), "mine");
}
