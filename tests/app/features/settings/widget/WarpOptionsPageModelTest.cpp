/*
 * Runs the WARP options page over a container whose config generator is replaced by a coroutine
 * that the tests control. A tap on the generate tile ends up in that coroutine, which waits for a
 * gate and then succeeds or fails as the fixture's flag says, while a counter records how often it
 * was asked. Dialog input follows one pattern: open the tile's dialog, answer it through the fake
 * window, then await the tap and read the stored option.
 */
#include <gtest/gtest.h>

#include "app/features/settings/widget/SettingsPagesFixture.h"
#include "core/async/Completer.h"
#include "features/settings/notifier/WarpOptionNotifierProvider.h"
#include "features/settings/widget/WarpOptionsPageModel.h"
#include "support/EventLoop.h"

namespace velqor::testing {
namespace {

// The failure flag is copied when a generation starts, so changing the fixture's flag later does
// not alter one already waiting at the gate.
QCoro::Task<Result<GeneratedWarpConfig, QString>> answerAfter(Completer<void> gate, bool fail) {
    co_await gate.future();
    if (fail) {
        co_return tl::unexpected(QStringLiteral("no account"));
    }
    co_return GeneratedWarpConfig{QStringLiteral("token"), QStringLiteral("account"),
                                  QStringLiteral("log"), QStringLiteral("{}")};
}

class WarpOptionsPageModelTest : public SettingsPagesFixture {
  protected:
    void SetUp() override {
        SettingsPagesFixture::SetUp();
        // The generator has to be overridden when a container is made, so the one from the base
        // SetUp is replaced here. Its callback reads the gate and the flag at each call, which
        // lets a test set them after SetUp.
        restartWith({warpOptionNotifierProvider.overrideWith([this] {
            return std::make_unique<WarpOptionNotifier>([this](QString, QString, QString) {
                ++generations;
                return answerAfter(gate, fail);
            });
        })});
    }

    Completer<void> gate;
    bool fail = false;
    int generations = 0;
};

TEST_F(WarpOptionsPageModelTest, WarpOffDisablesEveryRowBelowTheSwitch) {
    auto page = this->page<WarpOptionsPageModel>();
    const auto tiles = page->tiles();
    ASSERT_EQ(tiles.size(), 10);
    EXPECT_TRUE(static_cast<PreferenceTile*>(tiles[0])->isEnabled());
    // Tile 0 is the switch itself and must stay usable, so the loop starts at 1 and covers the
    // other nine.
    for (int i = 1; i < tiles.size(); ++i) {
        EXPECT_FALSE(static_cast<PreferenceTile*>(tiles[i])->isEnabled()) << i;
    }
    EXPECT_EQ(page->tile("Generate WARP config")->subtitle(), "")
        << "no \"Missing WARP config\" while WARP is off";
    EXPECT_EQ(page->tile("Noise count")->subtitle(), "1-3");
    EXPECT_EQ(page->tile("Clean IP")->subtitle(), "auto");
    EXPECT_EQ(page->tile("License key")->subtitle(), "Not set");
}

TEST_F(WarpOptionsPageModelTest, SwitchingOnDuringAGenerationStartsNoSecondOne) {
    runTask(holders->notifier(ConfigOptions::enableWarp).update(true));
    auto page = this->page<WarpOptionsPageModel>();
    auto* generate = page->tile("Generate WARP config");
    auto running = SharedTask<void>(generate->tapAsync());
    // The tap reaches the generator through the event loop. Waiting for the count makes sure the
    // generation is really held at the gate before the busy state is checked.
    processEventsUntil([&] { return generations == 1; }, 2000);
    EXPECT_TRUE(generate->isBusy());
    EXPECT_FALSE(generate->isEnabled()) << "no second tap while it runs";

    // Written through the option and not the tile, so that the toggle below is a real change from
    // off to on while the first generation is still waiting.
    runTask(holders->notifier(ConfigOptions::enableWarp).update(false));
    runTask(page->tile("Enable WARP")->toggleAsync(true));
    EXPECT_TRUE(value(ConfigOptions::enableWarp)) << "the flag is still written";
    EXPECT_EQ(generations, 1);

    gate.complete();
    runTask(running);
    EXPECT_FALSE(generate->isBusy());
    EXPECT_TRUE(generate->isEnabled());
}

TEST_F(WarpOptionsPageModelTest, AFailedGenerationShowsMissingConfigOnlyWhileWarpIsOn) {
    fail = true;
    // Opening the gate in advance lets the tap run through to its failure in one go, with no
    // waiting state in between.
    gate.complete();
    runTask(holders->notifier(ConfigOptions::enableWarp).update(true));
    auto page = this->page<WarpOptionsPageModel>();
    auto* generate = page->tile("Generate WARP config");
    runTask(generate->tapAsync());
    EXPECT_EQ(generate->subtitle(), "Missing WARP config");
    EXPECT_TRUE(generate->subtitleIsError());
    runTask(page->tile("Enable WARP")->toggleAsync(false));
    EXPECT_EQ(generate->subtitle(), "");
    EXPECT_FALSE(generate->isEnabled());
}

TEST_F(WarpOptionsPageModelTest, TheLicenseKeyIsNeverShownInTheClear) {
    runTask(holders->notifier(ConfigOptions::enableWarp).update(true));
    const QString key = QStringLiteral("1a2b3c4d-5e6f7a8b-9c0d1e2f");
    runTask(holders->notifier(ConfigOptions::warpLicenseKey).update(key));
    auto page = this->page<WarpOptionsPageModel>();
    auto* license = page->tile("License key");
    EXPECT_FALSE(license->subtitle().contains(key));
    EXPECT_FALSE(license->subtitle().isEmpty());

    auto tap = tapOpen(license);
    auto* input = window.last<SettingInputDialogModel>();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->initialText(), "") << "the field starts empty";
    // The answer has to come before the tap is awaited: the tap's task waits for its dialog, so
    // awaiting it first would not finish.
    input->ok("new-key-000000000");
    runTask(tap);
    EXPECT_EQ(value(ConfigOptions::warpLicenseKey), "new-key-000000000");

    auto cleared = tapOpen(license);
    window.last<SettingInputDialogModel>()->reset();
    runTask(cleared);
    // Polls because the cleared key need not be stored yet when the tap's task ends.
    processEventsUntil([&] { return value(ConfigOptions::warpLicenseKey).isEmpty(); }, 2000);
    EXPECT_EQ(license->subtitle(), "Not set");
}

TEST_F(WarpOptionsPageModelTest, PortAndNoiseRangesInput) {
    runTask(holders->notifier(ConfigOptions::enableWarp).update(true));
    auto page = this->page<WarpOptionsPageModel>();
    // 70000 is above 65535, the largest port. It must be dropped and not cut to 16 bits, which
    // would store 70000 - 65536 = 4464.
    for (const QString typed : {"0", "70000"}) {
        auto tap = tapOpen(page->tile("Port"));
        window.last<SettingInputDialogModel>()->ok(typed);
        runTask(tap);
        EXPECT_EQ(value(ConfigOptions::warpPort), 0);
    }
    auto noise = tapOpen(page->tile("Noise count"));
    window.last<SettingInputDialogModel>()->ok("");
    runTask(noise);
    // Empty input is a valid answer that clears the range, unlike the malformed text below, which
    // leaves its option alone.
    EXPECT_EQ(value(ConfigOptions::warpNoise), OptionalRange());
    EXPECT_EQ(page->tile("Noise count")->subtitle(), "Not set");

    auto bad = tapOpen(page->tile("Noise size"));
    window.last<SettingInputDialogModel>()->ok("1-2-3");
    runTask(bad);
    // Three parts do not make a range, so the option keeps the 10 to 30 it had before the dialog.
    EXPECT_EQ(value(ConfigOptions::warpNoiseSize), OptionalRange(10, 30));
}

}  // namespace
}  // namespace velqor::testing
