/*
 * Pins down the text, label, equality and hash of connection statuses and of the failures they can
 * carry. A status has a structural form from toString(), a log form from format() and a
 * user-facing label from present(). Failures sit inside the disconnected status, so their own text
 * turns up inside the status text. The checks are plain value comparisons without shared state, so
 * the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "features/connection/model/ConnectionStatus.h"

namespace velqor {
namespace {

TEST(ConnectionStatusTest, TextAndLogForms) {
    EXPECT_EQ(ConnectionStatus::disconnected().toString(),
              "ConnectionStatus.disconnected(connectionFailure: null)");
    EXPECT_EQ(ConnectionStatus::disconnected().format(), "DISCONNECTED");
    // A failure changes both forms of a disconnected status: toString() nests the failure's text
    // where null stood, while format() swaps DISCONNECTED for a line starting with CONNECTION
    // FAILURE. A log reader can thus tell a stop with a failure from a plain one.
    const auto failed = ConnectionStatus::disconnected(MissingWarpLicense{});
    EXPECT_EQ(failed.toString(),
              "ConnectionStatus.disconnected(connectionFailure: "
              "ConnectionFailure.missiingWarpLicense())");
    EXPECT_EQ(failed.format(), "CONNECTION FAILURE: ConnectionFailure.missiingWarpLicense()");
    EXPECT_EQ(ConnectionStatus::connecting().toString(), "ConnectionStatus.connecting()");
    EXPECT_EQ(ConnectionStatus::connecting().format(), "CONNECTING");
    EXPECT_EQ(ConnectionStatus::connected().toString(), "ConnectionStatus.connected()");
    EXPECT_EQ(ConnectionStatus::connected().format(), "CONNECTED");
    EXPECT_EQ(ConnectionStatus::disconnecting().toString(), "ConnectionStatus.disconnecting()");
    EXPECT_EQ(ConnectionStatus::disconnecting().format(), "DISCONNECTING");
}

TEST(ConnectionStatusTest, LabelsIgnoreTheFailure) {
    // A default-constructed Translations yields the English strings, so the expected labels can be
    // written out as literals.
    const Translations en;
    EXPECT_EQ(ConnectionStatus::disconnected().present(en), "Tap to connect");
    // The failure's message, here x, must not reach the label; a failure is presented on its own
    // through presentConnectionFailure.
    EXPECT_EQ(ConnectionStatus::disconnected(InvalidConfig{QStringLiteral("x")}).present(en),
              "Tap to connect");
    EXPECT_EQ(ConnectionStatus::connecting().present(en), "Connecting...");
    EXPECT_EQ(ConnectionStatus::connected().present(en), "Connected");
    EXPECT_EQ(ConnectionStatus::disconnecting().present(en), "Disconnecting...");
}

TEST(ConnectionStatusTest, EqualityIsStructural) {
    EXPECT_EQ(ConnectionStatus::disconnected(), ConnectionStatus::disconnected());
    // Both sides are built separately, so this compares the failure and its message by value, not
    // by object identity.
    EXPECT_EQ(ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("a")}),
              ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("a")}));
    // Equal values must hash alike, or a hashed container could hold the same status twice.
    // Unequal values may still share a hash, so only the equal pair is checked.
    EXPECT_EQ(qHash(ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("a")})),
              qHash(ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("a")})));
    EXPECT_NE(ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("a")}),
              ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("b")}));
    EXPECT_NE(ConnectionStatus::disconnected(), ConnectionStatus::connected());
}

TEST(ConnectionFailureTest, TextForms) {
    const QString trace = QStringLiteral("#0 start");
    struct Case {
        ConnectionFailure failure;
        const char* text;
    };
    // Absent optional parts print as the word null, and a nested option failure prints its own
    // full text. The row with the error "no doc" therefore ends in two closing brackets: one for
    // the option failure and one for the connection failure around it.
    const std::vector<Case> cases = {
        {UnexpectedConnectionFailure{},
         "ConnectionFailure.unexpected(error: null, stackTrace: null)"},
        {UnexpectedConnectionFailure{AnyError::of(ErrorKind::other, "permission denied"), trace},
         "ConnectionFailure.unexpected(error: permission denied, stackTrace: #0 start)"},
        {MissingVpnPermission{}, "ConnectionFailure.missingVpnPermission(message: null)"},
        {MissingNotificationPermission{QStringLiteral("m")},
         "ConnectionFailure.missingNotificationPermission(message: m)"},
        {MissingWarpLicense{}, "ConnectionFailure.missiingWarpLicense()"},
        {InvalidConfig{QStringLiteral("bad")}, "ConnectionFailure.invalidConfig(message: bad)"},
        {InvalidConfigOption{std::nullopt, MissingWarpConfigFailure{}},
         "ConnectionFailure.invalidConfigOption(message: null, configOptionFailure: "
         "ConfigOptionFailure.missingWarp())"},
        {InvalidConfigOption{
             std::nullopt,
             ConfigOptionUnexpectedFailure{AnyError::of(ErrorKind::other, "no doc"), trace}},
         "ConnectionFailure.invalidConfigOption(message: null, configOptionFailure: "
         "ConfigOptionFailure.unexpected(error: no doc, stackTrace: #0 start))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectionFailureToString(c.failure).toStdString(), c.text);
    }
}

TEST(ConnectionFailureTest, Presentations) {
    const Translations en;
    struct Case {
        ConnectionFailure failure;
        PresentedError presented;
    };
    // Wraps a literal as an optional QString, so that a row can tell an expected message from
    // std::nullopt, which stands for a title alone.
    const auto some = [](const char* text) { return std::optional<QString>(text); };
    // MissingWarpLicense carries no data and still gets a fixed message, while an unexpected
    // option failure drops its error text x and shows only a title.
    const std::vector<Case> cases = {
        {UnexpectedConnectionFailure::ofText("boom"), {"Unexpected failure", some("boom")}},
        {UnexpectedConnectionFailure{}, {"Unexpected failure", std::nullopt}},
        {MissingVpnPermission{QStringLiteral("m")}, {"Missing VPN permission", some("m")}},
        {MissingNotificationPermission{QStringLiteral("n")},
         {"Missing notification permission", some("n")}},
        {InvalidConfig{QStringLiteral("c")}, {"Invalid configuration", some("c")}},
        {MissingWarpLicense{},
         {"Warp license",
          some("The selected profile uses the WARP feature; to use this feature, the WARP "
               "license must be agreed to.")}},
        {InvalidConfigOption{std::nullopt, MissingWarpConfigFailure{}},
         {"Missing WARP config", std::nullopt}},
        {InvalidConfigOption{
             std::nullopt, ConfigOptionUnexpectedFailure{AnyError::of(ErrorKind::other, "x"), {}}},
         {"Unexpected error", std::nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(presentConnectionFailure(en, c.failure), c.presented)
            << connectionFailureToString(c.failure).toStdString();
    }
    // An option failure presents the same inside and outside the connection failure.
    const ConfigOptionFailure option = MissingWarpConfigFailure{};
    EXPECT_EQ(presentConnectionFailure(en, InvalidConfigOption{std::nullopt, option}),
              option.present(en));
}

TEST(ConnectionFailureTest, Equality) {
    // Both sides share this error, so in the unequal pair below only the traces t1 and t2 can make
    // the difference.
    const auto error = AnyError::of(ErrorKind::other, "e");
    EXPECT_EQ(ConnectionFailure(UnexpectedConnectionFailure{error, QStringLiteral("t")}),
              ConnectionFailure(UnexpectedConnectionFailure{error, QStringLiteral("t")}));
    EXPECT_NE(ConnectionFailure(UnexpectedConnectionFailure{error, QStringLiteral("t1")}),
              ConnectionFailure(UnexpectedConnectionFailure{error, QStringLiteral("t2")}));
    // Only the option failures count for invalidConfigOption.
    EXPECT_EQ(
        ConnectionFailure(InvalidConfigOption{QStringLiteral("a"), MissingWarpConfigFailure{}}),
        ConnectionFailure(InvalidConfigOption{std::nullopt, MissingWarpConfigFailure{}}));
    // Both messages are null here, so the differing option failures alone must make the two
    // unequal.
    EXPECT_NE(ConnectionFailure(InvalidConfigOption{std::nullopt, MissingWarpConfigFailure{}}),
              ConnectionFailure(
                  InvalidConfigOption{std::nullopt, ConfigOptionUnexpectedFailure{error, {}}}));
    EXPECT_EQ(ConnectionFailure(MissingWarpLicense{}), ConnectionFailure(MissingWarpLicense{}));
    // The same message m in two kinds of failure: the kind is part of the comparison.
    EXPECT_NE(ConnectionFailure(MissingVpnPermission{QStringLiteral("m")}),
              ConnectionFailure(InvalidConfig{QStringLiteral("m")}));
}

}  // namespace
}  // namespace velqor
