/*
 * Checks that the build carries a version string with some text.
 */
#include "core/version.h"
#include <gtest/gtest.h>
TEST(Smoke, VersionIsSet) { EXPECT_FALSE(appVersion().isEmpty()); }
