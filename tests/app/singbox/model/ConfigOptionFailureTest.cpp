/*
 * Checks how the two kinds of config option failure shown here are presented to the user, marked
 * as expected or unexpected, written as text and compared. The presented form leaves technical
 * detail out, while the text form includes the error and stack trace.
 */
#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "singbox/model/ConfigOptionFailure.h"

using namespace velqor;

namespace {

// Wraps a fixed "boom" error, so results from two calls can differ in nothing but the stack trace.
ConfigOptionFailure unexpected(const QString& stackTrace = {}) {
    return ConfigOptionUnexpectedFailure{UnexpectedFailure::caught(
        AnyError::of(ErrorKind::other, QStringLiteral("boom")), stackTrace)};
}

}  // namespace

TEST(ConfigOptionFailureTest, PresentsTheTranslatedTypeWithoutDetail) {
    const Translations en;
    // Both the error text and the stack trace are set here, yet the detail is expected to be
    // absent.
    EXPECT_EQ(unexpected(QStringLiteral("#0 main")).present(en),
              (PresentedError{QStringLiteral("Unexpected error"), std::nullopt}));
    const ConfigOptionFailure missing = MissingWarpConfigFailure{};
    EXPECT_EQ(missing.present(en),
              (PresentedError{QStringLiteral("Missing WARP config"), std::nullopt}));
    EXPECT_EQ(missing.marker(), FailureMarker::expected);
    EXPECT_EQ(unexpected().marker(), FailureMarker::unexpected);
}

TEST(ConfigOptionFailureTest, TextFormAndEquality) {
    EXPECT_EQ(unexpected(QStringLiteral("#0 main")).toString(),
              QStringLiteral("ConfigOptionFailure.unexpected(error: boom, stackTrace: #0 main)"));
    // A failure built without an error or a trace prints "null" for both.
    EXPECT_EQ(ConfigOptionFailure(ConfigOptionUnexpectedFailure{}).toString(),
              QStringLiteral("ConfigOptionFailure.unexpected(error: null, stackTrace: null)"));
    const ConfigOptionFailure missing = MissingWarpConfigFailure{};
    EXPECT_EQ(missing.toString(), QStringLiteral("ConfigOptionFailure.missingWarp()"));

    EXPECT_EQ(unexpected(QStringLiteral("#0 main")), unexpected(QStringLiteral("#0 main")));
    // The error is the same on both sides, so the stack trace alone makes them unequal.
    EXPECT_NE(unexpected(QStringLiteral("#0 main")), unexpected(QStringLiteral("#1 other")));
    EXPECT_EQ(missing, ConfigOptionFailure(MissingWarpConfigFailure{}));
    EXPECT_NE(missing, unexpected());
}
