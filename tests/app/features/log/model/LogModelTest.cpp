#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "features/log/model/LogEntity.h"
#include "features/log/model/LogFailure.h"
#include "features/log/model/LogLevel.h"
#include "support/ErrorValues.h"

namespace velqor {
namespace {

using namespace std::chrono;

TEST(LogLevel, NamesTextFormsAndChoices) {
    EXPECT_EQ(logLevelToString(LogLevel::warn), QStringLiteral("LogLevel.warn"));
    EXPECT_EQ(logLevelFromName(QStringLiteral("panic")), LogLevel::panic);
    EXPECT_EQ(logLevelFromName(QStringLiteral("warning")), std::nullopt);
    EXPECT_EQ(logLevelChoices(), (std::vector<LogLevel>{LogLevel::trace, LogLevel::debug,
                                                        LogLevel::info, LogLevel::warn}));
}

TEST(LogEntity, TextFormShowsUtcTimeWithMicrosecondsWhenPresent) {
    const LogEntity entity{.level = LogLevel::info,
                           .time = sys_time<microseconds>(1s + 1us),
                           .message = QStringLiteral("started")};
    EXPECT_EQ(entity.toString(),
              QStringLiteral("LogEntity(level: LogLevel.info, time: 1970-01-01 00:00:01.000001Z, "
                             "message: started)"));

    const LogEntity later{
        .level = LogLevel::error,
        .time = sys_time<microseconds>(sys_days{2024y / March / 1} + 7h + 15min + 27s + 123ms),
        .message = QStringLiteral("x")};
    EXPECT_TRUE(later.toString().contains(QStringLiteral("time: 2024-03-01 07:15:27.123Z")));
}

TEST(LogFailure, TextFormEqualityAndPresentation) {
    const LogFailure bare = LogUnexpectedFailure{};
    EXPECT_EQ(bare.toString(),
              QStringLiteral("LogFailure.unexpected(error: null, stackTrace: null)"));

    const LogFailure caught =
        LogUnexpectedFailure{{.error = testing::errorWithText(QStringLiteral("Exception: gone")),
                              .stackTrace = QStringLiteral("#0 read")}};
    EXPECT_EQ(caught.toString(),
              QStringLiteral("LogFailure.unexpected(error: Exception: gone, stackTrace: #0 read)"));
    EXPECT_EQ(caught, caught);
    EXPECT_NE(caught, bare);
    EXPECT_EQ(caught.marker(), FailureMarker::unexpected);

    // The family's own text ignores the wrapped error; ErrorPresenter unwraps it.
    const Translations en;
    EXPECT_EQ(caught.present(en), (PresentedError{QStringLiteral("Unexpected error"), {}}));
    EXPECT_EQ(bare.present(en), (PresentedError{QStringLiteral("Unexpected error"), {}}));
}

}  // namespace
}  // namespace velqor
