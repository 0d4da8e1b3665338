#include <gtest/gtest.h>

#include "utils/PlatformUtils.h"

namespace velqor {
namespace {

TEST(PlatformUtils, ListAppliesWhenItNamesThisPlatformExactly) {
    EXPECT_TRUE(PlatformUtils::platformListApplies({"windows", "linux"}));
    EXPECT_FALSE(PlatformUtils::platformListApplies({}));
    EXPECT_FALSE(PlatformUtils::platformListApplies({"Linux", " linux", "macos"}));
}

}  // namespace
}  // namespace velqor
