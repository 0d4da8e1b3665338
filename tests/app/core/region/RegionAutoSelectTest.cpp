/*
 * Runs the automatic region choice with a stand-alone country source, a fake lookup client and a
 * target that records its calls as text. The country from the time zone is tried first; if getting
 * it or applying it throws, the lookup's country code is used instead, and then the DNS address is
 * not reset. The tests compare the recorded steps, the number of lookups and the log messages. The
 * setters and the lookup are coroutines, which runTask runs to their end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "core/region/RegionAutoSelect.h"
#include "support/RunTask.h"
#include "support/ScopedLogRecorder.h"

using namespace velqor;
using velqor::testing::runTask;

namespace {

// Gives the prepared answer at each lookup; the counter tells whether the fallback was reached at
// all.
class FakeGeoIpClient : public GeoIpClient {
  public:
    QCoro::Task<tl::expected<GeoIpReply, AnyError>> lookup() override {
        ++calls;
        co_return answer;
    }
    // Left at its default this is a successful reply without a country code, which leads to the
    // region other.
    tl::expected<GeoIpReply, AnyError> answer = GeoIpReply{};
    int calls = 0;
};

// Shared by a test and the setters, so the steps also keep the order in which the setters ran.
struct Recorded {
    QStringList steps;
    bool failRegion = false;
};

RegionAutoSelect::Target targetFor(std::shared_ptr<Recorded> recorded) {
    return {
        .setRegion = [recorded](Region region) -> QCoro::Task<void> {
            if (recorded->failRegion) {
                // Thrown before the step is recorded, so the list stays empty. Inside a coroutine
                // the exception is kept in the task and comes out where the task is awaited.
                throw std::runtime_error("option store failed");
            }
            recorded->steps << "region " + regionName(region);
            co_return;
        },
        .resetDirectDnsAddress = [recorded]() -> QCoro::Task<void> {
            recorded->steps << "reset direct dns";
            co_return;
        },
        .changeLocale = [recorded](AppLocale locale) -> QCoro::Task<void> {
            recorded->steps << "locale " + locale.name();
            co_return;
        },
    };
}

const QString kRegionLogger = QStringLiteral("RegionAutoSelect");

}  // namespace

TEST(RegionAutoSelect, TimeZoneChoiceSetsRegionResetsDnsThenLocale) {
    velqor::testing::ScopedLogRecorder log;
    auto recorded = std::make_shared<Recorded>();
    auto geoIp = std::make_shared<FakeGeoIpClient>();
    // The source gives a country code, not a zone name: IR becomes region ir and locale fa.
    RegionAutoSelect select([] { return QStringLiteral("IR"); }, targetFor(recorded), geoIp);
    runTask(select.run());
    EXPECT_EQ(recorded->steps, QStringList({"region ir", "reset direct dns", "locale fa"}));
    // Zero lookups prove that the network is not asked when the time zone was enough.
    EXPECT_EQ(geoIp->calls, 0);
    EXPECT_EQ(log.messages(kRegionLogger),
              QStringList({"Timezone Region: Region.ir Locale: AppLocale.fa"}));
}

TEST(RegionAutoSelect, FailureFallsBackToTheGeoIpCountryWithoutTouchingDns) {
    const struct {
        std::optional<const char*> country;
        QStringList steps;
        const char* line;
    } cases[] = {
        {"BR", {"region br", "locale ptBr"}, "Region: Region.br Locale: AppLocale.ptBr"},
        {"tr", {"region tr", "locale tr"}, "Region: Region.tr Locale: AppLocale.tr"},
        {std::nullopt, {"region other", "locale en"}, "Region: Region.other Locale: AppLocale.en"},
    };
    // Log, record and client are new in each pass, so one lookup and one pair of steps can be
    // expected every time.
    for (const auto& c : cases) {
        velqor::testing::ScopedLogRecorder log;
        auto recorded = std::make_shared<Recorded>();
        auto geoIp = std::make_shared<FakeGeoIpClient>();
        GeoIpReply reply;
        // Without a country the key is missing from the body, and the choice ends at region other
        // with English.
        if (c.country) {
            reply.body["country_code"] = *c.country;
        }
        geoIp->answer = reply;
        RegionAutoSelect select([]() -> QString { throw std::runtime_error("no zone"); },
                                targetFor(recorded), geoIp);
        runTask(select.run());
        EXPECT_EQ(geoIp->calls, 1);
        EXPECT_EQ(recorded->steps, c.steps);
        const auto* warning =
            log.find(kRegionLogger, "Could not get the local country code based on timezone");
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->level, LoggerLevel::warning);
        // The warning carries the text of the exception that led to the fallback.
        ASSERT_TRUE(warning->error.has_value());
        EXPECT_EQ(warning->error->text, "no zone");
        EXPECT_TRUE(log.messages(kRegionLogger).contains(QString::fromLatin1(c.line)));
    }
}

TEST(RegionAutoSelect, FailedSettingLeadsToTheGeoIpBranchWhichNeverThrows) {
    velqor::testing::ScopedLogRecorder log;
    auto recorded = std::make_shared<Recorded>();
    // CN is found but setting its region throws, which leads to the lookup. Its RU fails in the
    // same setter, so both messages appear and run() keeps the second exception to itself.
    recorded->failRegion = true;
    auto geoIp = std::make_shared<FakeGeoIpClient>();
    geoIp->answer.value().body["country_code"] = "RU";
    RegionAutoSelect select([] { return QStringLiteral("CN"); }, targetFor(recorded), geoIp);
    EXPECT_NO_THROW(runTask(select.run()));
    EXPECT_EQ(geoIp->calls, 1);
    const auto messages = log.messages(kRegionLogger);
    EXPECT_TRUE(messages.contains("Could not get the local country code based on timezone"));
    EXPECT_TRUE(messages.contains("Could not get the local country code from ip"));
}

TEST(RegionAutoSelect, GeoIpFailuresOnlyWarnAndChangeNothing) {
    velqor::testing::ScopedLogRecorder log;
    auto recorded = std::make_shared<Recorded>();
    auto geoIp = std::make_shared<FakeGeoIpClient>();
    RegionAutoSelect select([]() -> QString { throw std::runtime_error("no zone"); },
                            targetFor(recorded), geoIp);

    // A reply that arrives with status 204 is refused by its status; the error result below stands
    // for a lookup that gave no reply.
    geoIp->answer = GeoIpReply{.status = 204};
    runTask(select.run());
    EXPECT_TRUE(log.messages(kRegionLogger).contains("Request failed with status: 204"));

    geoIp->answer = tl::unexpected(AnyError::of(ErrorKind::http, "status 503"));
    runTask(select.run());
    const auto* warning = log.find(kRegionLogger, "Could not get the local country code from ip");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->error->text, "status 503");
    // Holds for both runs, which share this record: no setter was reached.
    EXPECT_TRUE(recorded->steps.isEmpty());
}
