/*
 * Checks the two colour palettes and the controller that chooses between them. The palette test
 * holds light and dark to the same set of lamps and the same links between tones and lamps. The
 * controller tests follow a preference from storage to mode to the dark flag, with MemoryPrefs as
 * the store and a lambda as the platform's answer.
 */
#include "core/prefs.h"
#include "core/theme.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(Palette, LampsAndTones) {
    for (const ZdColors *z : {&ZdColors::light(), &ZdColors::dark()}) {
        EXPECT_EQ(z->lamps.size(), 9);
        for (const QString &key : ZdColors::lampKeys()) EXPECT_TRUE(z->lamps.contains(key)) << key.toStdString();
        // These statuses share a lamp, so a change to one colour changes both.
        EXPECT_EQ(z->lamp("rejected"), z->lamp("late"));
        EXPECT_EQ(z->lamp("pending"), z->lamp("todo"));
        EXPECT_EQ(z->tone("grey"), (ToneColors{z->chip, z->ink}));
        // Tone names are case-sensitive, and an unknown one falls back to the grey pair.
        EXPECT_EQ(z->tone("Blue"), (ToneColors{z->chip, z->ink}));
        EXPECT_EQ(z->tone("blue"), (ToneColors{z->lamp("working").tint, z->lamp("working").text}));
        EXPECT_EQ(z->tone("red"), (ToneColors{z->lamp("late").tint, z->lamp("late").text}));
        EXPECT_EQ(z->tone("amber").text, z->lamp("waiting").text);
        EXPECT_EQ(z->tone("green").face, z->lamp("done").tint);
    }
    // rgba() puts alpha first, so the leading FF means opaque.
    EXPECT_EQ(ZdColors::dark().primary.rgba(), 0xFFE8EEF3u);
    EXPECT_EQ(ZdColors::dark().onPrimary.rgba(), 0xFF0D1318u);
    EXPECT_EQ(ZdColors::light().surface.rgba(), 0xFFFFFFFFu);
    EXPECT_TRUE(ZdColors::dark().isDark);
    EXPECT_FALSE(ZdColors::light().isDark);
}

TEST(ThemeMode, ReadsThePreferenceStrictly) {
    // Only exact lower-case names count; anything else, or nothing stored, means following the
    // system.
    const std::pair<std::optional<QString>, ThemeMode> cases[] = {
        {"light", ThemeMode::light}, {"dark", ThemeMode::dark},   {"system", ThemeMode::system},
        {"Dark", ThemeMode::system}, {"auto", ThemeMode::system}, {std::nullopt, ThemeMode::system},
    };
    for (const auto &[stored, mode] : cases) {
        MemoryPrefs prefs;
        if (stored) prefs.set("theme", *stored);
        ThemeModeController controller(prefs);
        EXPECT_EQ(controller.mode(), mode) << stored.value_or("(none)").toStdString();
    }
}

TEST(ThemeMode, SetStoresTheNameAndEmitsOnlyOnChange) {
    MemoryPrefs prefs;
    bool systemDark = true;
    // Captured by reference, so the test can change the platform's answer later.
    ThemeModeController controller(prefs, [&] { return systemDark; });
    EXPECT_TRUE(controller.isDark()); // system, and the platform says dark
    QSignalSpy modes(&controller, &ThemeModeController::modeChanged);
    QSignalSpy darks(&controller, &ThemeModeController::darkChanged);

    controller.set(ThemeMode::dark); // still dark: only the mode changed
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(darks.count(), 0);
    EXPECT_EQ(prefs.value("theme"), "dark");

    controller.set(ThemeMode::dark);
    EXPECT_EQ(modes.count(), 1);

    controller.set(ThemeMode::system); // "Auto" is stored as "system"
    EXPECT_EQ(prefs.value("theme"), "system");
    systemDark = false;
    // The controller learns of a platform change through this call, and emits only if the
    // resulting darkness differs.
    controller.systemChanged();
    EXPECT_EQ(darks.count(), 1);
    EXPECT_FALSE(controller.isDark());
    controller.systemChanged();
    EXPECT_EQ(darks.count(), 1);

    // The system was already light, so the mode changes but the darkness does not.
    controller.set(ThemeMode::light);
    EXPECT_EQ(darks.count(), 1);
    EXPECT_EQ(prefs.value("theme"), "light");
}
