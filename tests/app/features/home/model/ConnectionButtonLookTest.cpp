/*
 * Checks the mapping from connection state, delay and flags to what the connect button shows and
 * does. A table row holds the inputs for Look::of and the expected result, so a new case is one
 * more row. The first test covers label, glow, image, enabled flag and action; the second covers
 * the WARP mark, whose delay limit differs from the label's by one. The mapping is called directly
 * with values, so no container or event loop is involved.
 */
#include <gtest/gtest.h>

#include "core/localization/Translations.h"
#include "features/home/model/ConnectionButtonLook.h"
#include "singbox/model/MissingVpnPermission.h"

namespace velqor {
namespace {

using Look = ConnectionButtonLook;
using Action = ConnectionButtonLook::Action;
using State = AsyncValue<ConnectionStatus>;

State data(const ConnectionStatus& status) {
    return State::data(status);
}
// Without an argument the error carries no status. With one, withPrevious keeps that status beside
// the error, as when a connected button later meets an error.
State failed(std::optional<ConnectionStatus> previous = std::nullopt) {
    auto error = State::error(AnyError::of(ErrorKind::other, QStringLiteral("boom")));
    return previous ? error.withPrevious(State::data(*previous)) : error;
}

// Rows are filled by position, so a new or moved field means changing every row of the table.
struct Row {
    const char* name;
    Look::Inputs inputs;
    QString label;
    QColor glow;
    QString image;
    bool enabled;
    Action action;
};

// The delay rows sit on the edges: 0 means not measured yet and reads "Connecting...", 64999 is
// still "Connected" in green, and 65000 turns red. A connected state offers disconnect at all
// three.
TEST(ConnectionButtonLookTest, LookAndActionByState) {
    const Translations en;
    const auto connected = ConnectionStatus::connected();
    const auto disconnected = ConnectionStatus::disconnected();
    // Inputs are given in the order state, delay, WARP flag, detour mode, pending; fields left out
    // keep their defaults. The flag enabled and the action are independent: pending from
    // disconnected is disabled yet still carries connect, while pending during loading carries
    // none. An error offers connect even when its kept status is connected and the delay is 300.
    const std::vector<Row> rows{
        {"loading", {State::loading()}, "", Look::red, Look::grayLogo, false, Action::none},
        {"error", {failed()}, "", Look::red, Look::redLogo, true, Action::connect},
        {"error keeps connected value",
         {failed(connected), 300},
         "",
         Look::red,
         Look::redLogo,
         true,
         Action::connect},
        {"disconnected",
         {data(disconnected)},
         "Tap to connect",
         Look::idleColor,
         Look::grayLogo,
         true,
         Action::connect},
        {"disconnected with failure",
         {data(ConnectionStatus::disconnected(MissingVpnPermission{QStringLiteral("x")}))},
         "Tap to connect",
         Look::idleColor,
         Look::grayLogo,
         true,
         Action::connect},
        {"connecting",
         {data(ConnectionStatus::connecting())},
         "Connecting...",
         Look::idleColor,
         Look::yellowLogo,
         false,
         Action::none},
        {"disconnecting",
         {data(ConnectionStatus::disconnecting())},
         "Disconnecting...",
         Look::idleColor,
         Look::grayLogo,
         false,
         Action::none},
        {"connected, delay 0",
         {data(connected), 0},
         "Connecting...",
         Look::unmeasured,
         Look::yellowLogo,
         true,
         Action::disconnect},
        {"connected, delay 64999",
         {data(connected), 64999},
         "Connected",
         Look::connectedColor,
         Look::greenLogo,
         true,
         Action::disconnect},
        {"connected, delay 65000",
         {data(connected), 65000},
         "Connecting...",
         Look::red,
         Look::redLogo,
         true,
         Action::disconnect},
        {"pending from disconnected",
         {data(disconnected), 0, false, WarpDetourMode::proxyOverWarp, true},
         "Connecting...",
         Look::idleColor,
         Look::yellowLogo,
         false,
         Action::connect},
        {"pending while loading",
         {State::loading(), 0, false, WarpDetourMode::proxyOverWarp, true},
         "Connecting...",
         Look::red,
         Look::yellowLogo,
         false,
         Action::none},
    };
    // Expectations do not stop the loop, so one run reports every failing row, with its name from
    // the trace.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto look = Look::of(row.inputs, en);
        EXPECT_EQ(look.label, row.label);
        EXPECT_EQ(look.glowColor, row.glow);
        EXPECT_EQ(look.image, row.image);
        EXPECT_EQ(look.enabled, row.enabled);
        EXPECT_EQ(look.action, row.action);
    }
}

// The mark needs four things together: a connected status, the WARP flag, the warpOverProxy mode
// and a delay from 1 to 65000. The later rows break one condition at a time at delay 300.
TEST(ConnectionButtonLookTest, WarpMarkOnlyWhileConnectedOverProxyWithADelayUpTo65000) {
    const Translations en;
    struct MarkRow {
        State state;
        int delay;
        bool enable;
        WarpDetourMode mode;
        bool shown;
    };
    const auto over = WarpDetourMode::warpOverProxy;
    const auto connected = data(ConnectionStatus::connected());
    const std::vector<MarkRow> rows{
        {connected, 0, true, over, false},
        {connected, 1, true, over, true},
        {connected, 65000, true, over, true},
        {connected, 65001, true, over, false},
        {connected, 300, false, over, false},
        {connected, 300, true, WarpDetourMode::proxyOverWarp, false},
        {data(ConnectionStatus::connecting()), 300, true, over, false},
        // The last status counts during an error.
        {failed(ConnectionStatus::connected()), 300, true, over, true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // These rows have no name, so the trace shows the zero-based index: 3 is the row with
        // delay 65001.
        SCOPED_TRACE(i);
        const auto& row = rows[i];
        const auto look = Look::of({row.state, row.delay, row.enable, row.mode, false}, en);
        // A hidden mark is an empty string, not a separate flag.
        EXPECT_EQ(look.warpMark, row.shown ? QStringLiteral("Secured by WARP") : QString());
    }
    // At 65000 the label reads "Connecting..." in red while the mark shows.
    const auto edge = Look::of({connected, 65000, true, over, false}, en);
    // The label gives up at 65000 while the mark still accepts it, so this delay shows both.
    // Changing either comparison by one breaks this check or a row above.
    EXPECT_EQ(edge.label, "Connecting...");
    EXPECT_EQ(edge.glowColor, Look::red);
}

}  // namespace
}  // namespace velqor
