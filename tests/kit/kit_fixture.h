#pragma once
#include "ui/scaffold/fonts.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/scaffold/theme_apply.h"

#include <gtest/gtest.h>

// Fonts and the light theme, once per test binary.
class KitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool done = false;
        if (!done) {
            done = true;
            loadFonts();
            installPlainTextGuard();
            applyZdTheme(false);
        }
    }
};
