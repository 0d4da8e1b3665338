/*
 * Checks how a ConfigOptionFailure is presented to the user, how it is written as text and when
 * two of them are equal. Failures come from the two factories, unexpected and missingWarp, and are
 * compared by value, so no fixture or shared state is needed. The expected texts are those of a
 * default-constructed Translations.
 */
#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "features/settings/model/ConfigOptionFailure.h"

using namespace velqor;

TEST(ConfigOptionFailureTest, PresentsTheTranslatedTypeWithoutDetail) {
    const Translations en;
    const auto unexpected = ConfigOptionFailure::unexpected(
        AnyError::of(ErrorKind::other, QStringLiteral("boom")), QStringLiteral("#0 main"));
    // The error and stack trace given above stay out of the presentation: its second part is
    // nullopt, so neither "boom" nor "#0 main" gets through.
    EXPECT_EQ(unexpected.present(en), (ConfigOptionFailure::Presentation{
                                          QStringLiteral("Unexpected error"), std::nullopt}));
    EXPECT_EQ(
        ConfigOptionFailure::missingWarp().present(en),
        (ConfigOptionFailure::Presentation{QStringLiteral("Missing WARP config"), std::nullopt}));
    EXPECT_TRUE(ConfigOptionFailure::missingWarp().isExpected());
    EXPECT_FALSE(unexpected.isExpected());
}

TEST(ConfigOptionFailureTest, TextFormAndEquality) {
    const auto unexpected = ConfigOptionFailure::unexpected(
        AnyError::of(ErrorKind::other, QStringLiteral("boom")), QStringLiteral("#0 main"));
    EXPECT_EQ(unexpected.toString(),
              QStringLiteral("ConfigOptionFailure.unexpected(error: boom, stackTrace: #0 main)"));
    // Both arguments may be left out, and the text form then writes null in their place.
    EXPECT_EQ(ConfigOptionFailure::unexpected().toString(),
              QStringLiteral("ConfigOptionFailure.unexpected(error: null, stackTrace: null)"));
    EXPECT_EQ(ConfigOptionFailure::missingWarp().toString(),
              QStringLiteral("ConfigOptionFailure.missingWarp()"));

    EXPECT_EQ(unexpected, ConfigOptionFailure::unexpected(
                              AnyError::of(ErrorKind::other, QStringLiteral("boom")),
                              QStringLiteral("#0 main")));
    // The stack trace takes part in equality, so the same error with another trace is a different
    // failure.
    EXPECT_NE(unexpected, ConfigOptionFailure::unexpected(
                              AnyError::of(ErrorKind::other, QStringLiteral("boom")),
                              QStringLiteral("#1 other")));
    EXPECT_EQ(ConfigOptionFailure::missingWarp(), ConfigOptionFailure::missingWarp());
    EXPECT_NE(ConfigOptionFailure::missingWarp(), ConfigOptionFailure::unexpected());
}
