/*
 * Runs the first-run choice of region and language on a fake platform and checks both the
 * providers and the stored keys. A test creates the platform first and a Start on top of it, which
 * loads the preferences before anything runs; a second Start on the same platform sees what the
 * first one wrote. The country code comes from the detect callback, and the GeoIP client is asked
 * when that callback throws.
 */
#include <gtest/gtest.h>

#include "core/app_info/EnvironmentProvider.h"
#include "core/preferences/LocalePreferencesProvider.h"
#include "core/preferences/PreferencesStoreProvider.h"
#include "core/state/ProviderContainer.h"
#include "features/app/data/FirstRunChoice.h"
#include "features/settings/data/ConfigOptions.h"
#include "support/FakePlatformRegistry.h"
#include "support/LogCapture.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::runTask;

namespace {

// Returns whatever answer the test has set, which may be an error, and counts the lookups.
class FakeGeoIp : public GeoIpClient {
  public:
    QCoro::Task<tl::expected<GeoIpReply, AnyError>> lookup() override {
        ++calls;
        co_return answer;
    }
    tl::expected<GeoIpReply, AnyError> answer = GeoIpReply{};
    int calls = 0;
};

// One start of the application over a store that outlives it.
struct Start {
    // Waits for the preferences store, because the choice reads and writes preferences as soon as
    // it runs.
    explicit Start(velqor::testing::FakePlatformRegistry& platform)
        : container(
              {platform.override(), environmentProvider.overrideWithValue(Environment::prod)}) {
        runTask(container.future(preferencesStoreProvider));
    }
    void firstRun(QString code,
                  std::shared_ptr<GeoIpClient> geoIp = std::make_shared<FakeGeoIp>()) {
        runTask(FirstRunChoice::run(
            &container, {.detect = [code] { return code; }, .geoIp = std::move(geoIp)}));
    }
    ProviderContainer container;
};

// Reads the raw stored value, bypassing the providers. A missing key and a value that is not a
// string both give an empty string, so compare only with texts that are not empty.
QString stored(velqor::testing::FakePlatformRegistry& platform, const QString& key) {
    const auto value = platform.plain->values.value(key);
    const auto* text = std::get_if<QString>(&value);
    return text ? *text : QString();
}

}  // namespace

// The inner block destroys the first container, as closing the application would, so that only the
// platform's values reach the second start.
TEST(FirstRunChoice, ChoosesOnceAndASecondStartKeepsTheFirstChoice) {
    velqor::testing::FakePlatformRegistry platform;
    {
        Start first(platform);
        first.firstRun("IR");
        EXPECT_EQ(first.container.read(ConfigOptions::region), Region::ir);
        EXPECT_EQ(first.container.read(localePreferencesProvider), AppLocale::fa);
    }
    EXPECT_EQ(stored(platform, "region"), "ir");
    EXPECT_EQ(stored(platform, "locale"), "fa");
    EXPECT_EQ(platform.plain->values.value("intro_completed"), platform::PreferenceValue(true));

    Start second(platform);
    // BR would lead to another region and language, but the stored intro_completed makes this run
    // leave both alone.
    second.firstRun("BR");
    EXPECT_EQ(second.container.read(ConfigOptions::region), Region::ir);
    EXPECT_EQ(stored(platform, "locale"), "fa");
}

TEST(FirstRunChoice, TheTimeZoneChoiceResetsTheDirectDnsToTheNewRegionsDefault) {
    velqor::testing::FakePlatformRegistry platform;
    // Stored before the Start is created, so it is loaded as the user's own address. Choosing CN
    // removes the key instead of overwriting it, and reading the option then gives the default for
    // that region, which differs from the earlier value.
    platform.plain->values.insert("direct-dns-address", QStringLiteral("9.9.9.9"));
    Start start(platform);
    const auto before = start.container.read(ConfigOptions::directDnsAddress);
    start.firstRun("CN");
    EXPECT_EQ(start.container.read(ConfigOptions::region), Region::cn);
    EXPECT_EQ(start.container.read(localePreferencesProvider), AppLocale::zhCn);
    EXPECT_FALSE(platform.plain->values.contains("direct-dns-address"));
    EXPECT_NE(start.container.read(ConfigOptions::directDnsAddress), before);
}

TEST(FirstRunChoice, AFailedChoiceAsksTheGeoIpServiceAndIsNotRetried) {
    velqor::testing::FakePlatformRegistry platform;
    auto geoIp = std::make_shared<FakeGeoIp>();
    geoIp->answer = GeoIpReply{200, nlohmann::ordered_json{{"country_code", "BR"}}};
    Start start(platform);
    // The exception from detect leads to exactly one lookup, and its BR answer sets the region to
    // br and the language to Brazilian Portuguese. The completed flag is stored here too, so a
    // later start does not choose again.
    runTask(FirstRunChoice::run(
        &start.container,
        {.detect = []() -> QString { throw std::runtime_error("no zone"); }, .geoIp = geoIp}));
    EXPECT_EQ(geoIp->calls, 1);
    EXPECT_EQ(start.container.read(ConfigOptions::region), Region::br);
    EXPECT_EQ(start.container.read(localePreferencesProvider), AppLocale::ptBr);
    EXPECT_EQ(platform.plain->values.value("intro_completed"), platform::PreferenceValue(true));
}

TEST(FirstRunChoice, GeoIpFailureLeavesTheDefaultsAndStillCompletesTheIntro) {
    velqor::testing::FakePlatformRegistry platform;
    auto geoIp = std::make_shared<FakeGeoIp>();
    geoIp->answer = tl::unexpected(AnyError::of(ErrorKind::timeout, "timed out"));
    Start start(platform);
    // Has to exist before the run to catch its log line.
    velqor::testing::LogCapture capture;
    runTask(FirstRunChoice::run(
        &start.container,
        {.detect = []() -> QString { throw std::runtime_error("no zone"); }, .geoIp = geoIp}));
    EXPECT_EQ(capture.linesWith("Could not get the local country code from ip").size(), 1);
    // With both sources failing nothing is chosen, so these are the values the options have by
    // default. The error is logged once and does not keep the intro from being completed.
    EXPECT_EQ(start.container.read(ConfigOptions::region), Region::other);
    EXPECT_EQ(start.container.read(localePreferencesProvider), AppLocale::en);
    EXPECT_EQ(platform.plain->values.value("intro_completed"), platform::PreferenceValue(true));
}
