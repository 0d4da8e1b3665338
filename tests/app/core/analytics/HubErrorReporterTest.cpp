#include <gtest/gtest.h>

#include "core/analytics/ErrorReporterProvider.h"
#include "core/analytics/ReportFilters.h"
#include "core/state/Holders.h"
#include "support/FakeErrorReportingClient.h"
#include "support/FakePlatformRegistry.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::FakeErrorReportingClient;
using velqor::testing::FakePlatformRegistry;
using velqor::testing::runTask;

namespace {

AnyError errorWith(QString text, bool expected = false) {
    AnyError error = AnyError::of(ErrorKind::other, std::move(text));
    error.expected = expected;
    return error;
}

}  // namespace

// The reporter that start-up's container gives sends through the reporting
// hub over the platform's client, and only what the hub may send.
TEST(HubErrorReporterTest, SendsThroughTheHubWhileReportingIsOn) {
    struct Case {
        const char* name;
        bool reportingOn;
        AnyError error;
        bool sent;
    };
    const std::vector<Case> cases{
        {"reporting off", false, errorWith(QStringLiteral("core panic: nil map")), false},
        {"reporting on", true, errorWith(QStringLiteral("core panic: nil map")), true},
        {"expected failure", true, errorWith(QStringLiteral("cancelled"), true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatformRegistry platform;
        auto client = std::make_shared<FakeErrorReportingClient>();
        platform.registry.publish<platform::ErrorReportingClient>(client);
        ProviderContainer container{{platform.override()}};
        if (c.reportingOn) {
            ReportingOptions options;
            options.beforeSend = &ReportFilters::reportBeforeSend;
            ASSERT_TRUE(runTask(container.read(reportingHubProvider)->init(options)));
        }

        container.read(errorReporterProvider)->captureException(c.error);

        ASSERT_EQ(client->events.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const auto& event = client->events[0].event;
            EXPECT_EQ(event["level"], "error");
            EXPECT_EQ(event["message"]["formatted"], "core panic: nil map");
            EXPECT_EQ(event["exception"]["values"][0]["value"], "core panic: nil map");
            EXPECT_EQ(event["user"].dump(), R"({"username":"","email":"","ip_address":"0.0.0.0"})");
        }
    }
}
