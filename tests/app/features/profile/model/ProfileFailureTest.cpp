#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "core/model/ErrorPresenter.h"
#include "features/profile/model/ProfileFailure.h"
#include "features/profile/model/ProfilesSort.h"

namespace velqor {
namespace {

TEST(ProfileFailureTest, PresentationsTextFormsAndMarkers) {
    const Translations en;
    const ProfileFailure bare = ProfileUnexpectedFailure{};
    const ProfileFailure caught = ProfileUnexpectedFailure{UnexpectedFailure::caught(
        AnyError::of(ErrorKind::other, QStringLiteral("disk full")), QStringLiteral("#0 main"))};
    const ProfileFailure notFound = ProfileNotFoundFailure{};
    const ProfileFailure invalid = ProfileInvalidConfigFailure{QStringLiteral("bad outbound")};
    const ProfileFailure invalidBare = ProfileInvalidConfigFailure{};
    const ProfileFailure invalidOptions =
        ProfileInvalidConfigFailure{QStringLiteral("ignored"), MissingWarpConfigFailure{}};
    const ProfileFailure cancelled =
        ProfileCancelByUserFailure{ProfileCancelByUserFailure::downloadCanceledMessage()};
    struct Case {
        const ProfileFailure& failure;
        PresentedError presented;
        const char* text;
        FailureMarker marker;
    };
    for (const auto& c : {
             Case{bare,
                  {QStringLiteral("Unexpected error"), std::nullopt},
                  "ProfileFailure.unexpected(error: null, stackTrace: null)",
                  FailureMarker::unexpected},
             Case{caught,
                  {QStringLiteral("Unexpected error"), QStringLiteral("disk full")},
                  "ProfileFailure.unexpected(error: disk full, stackTrace: #0 main)",
                  FailureMarker::unexpected},
             Case{notFound,
                  {QStringLiteral("Profile not found"), std::nullopt},
                  "ProfileFailure.notFound()",
                  FailureMarker::none},
             Case{invalid,
                  {QStringLiteral("Invalid configs"), QStringLiteral("bad outbound")},
                  "ProfileFailure.invalidConfig(message: bad outbound, configOptionFailure: null)",
                  FailureMarker::expected},
             Case{invalidBare,
                  {QStringLiteral("Invalid configs"), std::nullopt},
                  "ProfileFailure.invalidConfig(message: null, configOptionFailure: null)",
                  FailureMarker::expected},
             Case{invalidOptions,
                  {QStringLiteral("Missing WARP config"), std::nullopt},
                  "ProfileFailure.invalidConfig(message: ignored, configOptionFailure: "
                  "ConfigOptionFailure.missingWarp())",
                  FailureMarker::expected},
             Case{cancelled,
                  {QStringLiteral("Canceled by user"),
                   QStringLiteral("HTTP request for getting profile content canceled by user.")},
                  "ProfileFailure.cancelByUser(message: HTTP request for getting profile content "
                  "canceled by user.)",
                  FailureMarker::expected},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.failure.present(en), c.presented);
        EXPECT_EQ(ErrorPresenter::errorToPair(en, c.failure), c.presented);
        EXPECT_EQ(c.failure.toString().toStdString(), c.text);
        EXPECT_EQ(c.failure.marker(), c.marker);
    }
    EXPECT_EQ(notFound, ProfileFailure(ProfileNotFoundFailure{}));
    EXPECT_NE(invalid, invalidBare);
    EXPECT_NE(bare, caught);
}

TEST(ProfileFailureTest, SortLabels) {
    const Translations en;
    EXPECT_EQ(present(ProfilesSort::lastUpdate, en), "Recently updated");
    EXPECT_EQ(present(ProfilesSort::name, en), "Alphabetically");
}

}  // namespace
}  // namespace velqor
