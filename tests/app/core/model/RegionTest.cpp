/*
 * Checks that each region converts to its name and back, and that near misses are rejected.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/model/Region.h"

namespace velqor {
namespace {

TEST(Region, NamesRoundTrip) {
    const QStringList names = {"ir", "cn", "ru", "af", "id", "tr", "br", "other"};
    // Names and regions are paired by index, so the list must follow the order of kAllRegions; a
    // size mismatch stops the test before at() leaves the list.
    ASSERT_EQ(kAllRegions.size(), static_cast<size_t>(names.size()));
    for (size_t i = 0; i < kAllRegions.size(); ++i) {
        EXPECT_EQ(regionName(kAllRegions[i]), names.at(static_cast<qsizetype>(i)));
        EXPECT_EQ(regionFromName(names.at(static_cast<qsizetype>(i))), kAllRegions[i]);
    }
    EXPECT_EQ(regionText(Region::ir), QStringLiteral("Region.ir"));
    for (const char* unknown : {"", "IR", "us", "Region.ir", " ir"}) {
        EXPECT_FALSE(regionFromName(QString::fromLatin1(unknown)).has_value()) << unknown;
    }
}

}  // namespace
}  // namespace velqor
