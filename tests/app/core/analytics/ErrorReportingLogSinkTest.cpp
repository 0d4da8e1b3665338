#include <gtest/gtest.h>

#include <stdexcept>

#include "core/analytics/ErrorReportingLogSink.h"
#include "core/analytics/ReportFilters.h"
#include "core/analytics/ReportingHub.h"
#include "core/model/Failures.h"
#include "singbox/model/ConfigOptionFailure.h"
#include "singbox/model/ConnectionFailure.h"
#include "support/FakeErrorReportingClient.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::testing::FakeErrorReportingClient;
using velqor::testing::runTask;

namespace {

// 2024-05-01T07:15:27.123456Z
const std::chrono::sys_time<std::chrono::microseconds> recordTime{
    std::chrono::microseconds(1714547727123456)};

LogRecord logRecord(LoggerLevel level, QString message,
                    std::optional<AnyError> error = std::nullopt,
                    std::optional<QString> stackTrace = std::nullopt) {
    static std::int64_t sequence = 0;
    LogRecord r;
    r.level = level;
    r.message = std::move(message);
    r.loggerName = QStringLiteral("ProfileRepository");
    r.time = recordTime;
    r.sequenceNumber = ++sequence;
    r.error = std::move(error);
    r.stackTrace = std::move(stackTrace);
    return r;
}

class ErrorReportingLogSinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ReportingOptions options;
        options.client.address =
            QStringLiteral("https://0123456789abcdef0123456789abcdef@example.test/1");
        options.integrations = {sink};
        options.beforeSend = &ReportFilters::reportBeforeSend;
        ASSERT_TRUE(runTask(hub->init(options)));
    }

    std::vector<QString> breadcrumbMessages() const {
        std::vector<QString> messages;
        for (const auto& crumb : client->breadcrumbs) {
            messages.push_back(QString::fromStdString(crumb["message"].get<std::string>()));
        }
        return messages;
    }

    std::shared_ptr<FakeErrorReportingClient> client = std::make_shared<FakeErrorReportingClient>();
    std::shared_ptr<ReportingHub> hub = std::make_shared<ReportingHub>(client);
    std::shared_ptr<ErrorReportingLogSink> sink = std::make_shared<ErrorReportingLogSink>();
};

TEST_F(ErrorReportingLogSinkTest, RegistersAsAnIntegrationOfTheClient) {
    EXPECT_EQ(sink->hub(), hub);
    ASSERT_EQ(client->initOptions.size(), 1);
    EXPECT_TRUE(client->initOptions[0].integrations.contains(sink->integrationName()));
}

TEST_F(ErrorReportingLogSinkTest, AnErrorGivesAnEventAndThenABreadcrumbOtherLevelsBreadcrumbsOnly) {
    sink->onLog(logRecord(LoggerLevel::debug, QStringLiteral("debug line")));
    sink->onLog(logRecord(LoggerLevel::info, QStringLiteral("info line")));
    sink->onLog(logRecord(LoggerLevel::warning, QStringLiteral("warning line")));
    sink->onLog(logRecord(LoggerLevel::error, QStringLiteral("error line")));

    EXPECT_EQ(breadcrumbMessages(),
              (std::vector<QString>{QStringLiteral("info line"), QStringLiteral("warning line"),
                                    QStringLiteral("error line")}));
    ASSERT_EQ(client->events.size(), 1u);
    const auto& captured = client->events[0];
    EXPECT_EQ(captured.event["message"]["formatted"], "error line");
    // The event carries the breadcrumbs before it, not its own.
    ASSERT_EQ(captured.breadcrumbs.size(), 2u);
    EXPECT_EQ(captured.breadcrumbs.back()["message"], "warning line");
}

TEST_F(ErrorReportingLogSinkTest, AnErrorWithoutAnErrorObjectIsSentWithAnAnonymousUser) {
    sink->onLog(logRecord(LoggerLevel::error, QStringLiteral("something broke")));

    ASSERT_EQ(client->events.size(), 1u);
    EXPECT_EQ(client->events[0].event["user"].dump(),
              R"({"username":"","email":"","ip_address":"0.0.0.0"})");
    EXPECT_FALSE(client->events[0].event.contains("exception"));
}

TEST_F(ErrorReportingLogSinkTest, FiltersByTheRecordsError) {
    auto socket = AnyError::of(ErrorKind::socket, QStringLiteral("connection refused"));
    sink->onLog(logRecord(LoggerLevel::warning, QStringLiteral("socket warning"), socket));
    sink->onLog(logRecord(LoggerLevel::error, QStringLiteral("socket error"), socket));
    EXPECT_TRUE(client->breadcrumbs.empty());
    EXPECT_TRUE(client->events.empty());

    const auto wrapped = Failures::toAnyError(ConnectionFailure(
        UnexpectedConnectionFailure{UnexpectedFailure::caught(AnyError::fromException(
            std::make_exception_ptr(std::runtime_error("plain exception"))))}));
    sink->onLog(logRecord(LoggerLevel::warning, QStringLiteral("wrapped warning"), wrapped));
    EXPECT_EQ(breadcrumbMessages(), std::vector<QString>{QStringLiteral("wrapped warning")});

    // An expected measured failure leaves a breadcrumb; its event is dropped
    // before sending.
    const auto measured =
        Failures::toAnyError(ConnectionFailure(InvalidConfig{QStringLiteral("bad json")}));
    sink->onLog(logRecord(LoggerLevel::error, QStringLiteral("connection failed"), measured));
    EXPECT_TRUE(client->events.empty());
    EXPECT_EQ(breadcrumbMessages().back(), QStringLiteral("connection failed"));

    const auto expected = Failures::toAnyError(ConfigOptionFailure(MissingWarpConfigFailure{}));
    sink->onLog(logRecord(LoggerLevel::error, QStringLiteral("cancelled"), expected));
    EXPECT_EQ(breadcrumbMessages().size(), 2u);
    EXPECT_TRUE(client->events.empty());
}

TEST_F(ErrorReportingLogSinkTest, EventAndBreadcrumbDocuments) {
    const auto error = AnyError::of(ErrorKind::other, QStringLiteral("boom"));
    const auto r = logRecord(LoggerLevel::error, QStringLiteral("update failed"), error,
                             QStringLiteral("#0 inner()\n#1 outer()"));
    sink->onLog(r);

    ASSERT_EQ(client->events.size(), 1u);
    const auto sequence = std::to_string(r.sequenceNumber);
    const std::string event =
        R"json({"timestamp":"2024-05-01T07:15:27.123456Z","platform":"native","level":"error",)json"
        R"json("logger":"ProfileRepository","message":{"formatted":"update failed"},)json"
        R"json("exception":{"values":[{"type":"other","value":"boom","stacktrace":)json"
        R"json({"frames":[{"function":"#1 outer()"},{"function":"#0 inner()"}]}}]},)json"
        R"json("extra":{"LogRecord.sequenceNumber":)json" +
        sequence + R"json(},"user":{"username":"","email":"","ip_address":"0.0.0.0"}})json";
    const std::string breadcrumb =
        R"json({"timestamp":"2024-05-01T07:15:27.123456Z","message":"update failed",)json"
        R"json("category":"log","type":"debug","level":"error","data":{)json"
        R"json("LogRecord.error":"boom","LogRecord.stackTrace":"#0 inner()\n#1 outer()",)json"
        R"json("LogRecord.loggerName":"ProfileRepository","LogRecord.sequenceNumber":)json" +
        sequence + "}}";
    EXPECT_EQ(client->events[0].event.dump(), event);
    ASSERT_EQ(client->breadcrumbs.size(), 1u);
    EXPECT_EQ(client->breadcrumbs[0].dump(), breadcrumb);
}

TEST_F(ErrorReportingLogSinkTest, NoCredentialsReachAnEventOrABreadcrumb) {
    const auto error = AnyError::of(ErrorKind::other,
                                    QStringLiteral("cannot parse https://me:hunter2@sub.test/a"));
    sink->onLog(logRecord(LoggerLevel::error,
                          QStringLiteral("profile http://me:hunter2@sub.test/a"), error,
                          QStringLiteral("at vless://uuid-secret@1.2.3.4:443")));

    ASSERT_EQ(client->events.size(), 1u);
    ASSERT_EQ(client->breadcrumbs.size(), 1u);
    for (const auto& json : {client->events[0].event, client->breadcrumbs[0]}) {
        const auto text = json.dump();
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        EXPECT_EQ(text.find("me:"), std::string::npos) << text;
        EXPECT_EQ(text.find("uuid-secret"), std::string::npos) << text;
        EXPECT_NE(text.find("sub.test/a"), std::string::npos) << text;
    }
}

TEST_F(ErrorReportingLogSinkTest, RecordsAfterTheClientClosedReachNothing) {
    ASSERT_TRUE(runTask(hub->close()));
    sink->onLog(logRecord(LoggerLevel::error, QStringLiteral("late")));
    EXPECT_TRUE(client->events.empty());
    EXPECT_TRUE(client->breadcrumbs.empty());
}

}  // namespace
