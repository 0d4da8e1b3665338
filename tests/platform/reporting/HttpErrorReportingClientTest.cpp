#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/reporting/HttpErrorReportingClient.h"
#include "platform/reporting/ReportingAddress.h"
#include "support/EventLoop.h"
#include "support/LoopbackHttpServer.h"
#include "support/RunTask.h"

using namespace velqor;
using velqor::platform::ErrorReportingOptions;
using velqor::platform::HttpErrorReportingClient;
using velqor::platform::ReportingAddress;
using velqor::testing::LoopbackHttpServer;
using velqor::testing::processEventsUntil;
using velqor::testing::runTask;

namespace {
const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
}

TEST(ReportingAddressTest, AcceptsTheServicesFormOnly) {
    const auto parsed =
        ReportingAddress::parse(QStringLiteral("https://%1@o1.ingest.example.com/4506").arg(key));
    ASSERT_TRUE(parsed) << parsed.error().toStdString();
    EXPECT_EQ(parsed->publicKey, key);
    EXPECT_EQ(parsed->projectId, QStringLiteral("4506"));
    EXPECT_EQ(parsed->storeUrl, QUrl("https://o1.ingest.example.com/api/4506/store/"));

    const auto prefixed =
        ReportingAddress::parse(QStringLiteral("https://%1@host.test:8443/relay/7").arg(key));
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->storeUrl, QUrl("https://host.test:8443/relay/api/7/store/"));

    const QString invalid[] = {
        QStringLiteral("http://%1@example.com/1").arg(key),  // not https
        QStringLiteral("https://example.com/1"),             // no key
        QStringLiteral("https://ABCDEF@example.com/1"),      // not a key
        QStringLiteral("https://%1:secret@example.com/1").arg(key),
        QStringLiteral("https://%1@example.com/project").arg(key),
        QStringLiteral("https://%1@example.com/1?x=y").arg(key),
        QStringLiteral("not an address"),
    };
    for (const auto& text : invalid) {
        const auto result = ReportingAddress::parse(text);
        ASSERT_FALSE(result) << text.toStdString();
        EXPECT_FALSE(result.error().contains(key)) << result.error().toStdString();
        EXPECT_FALSE(result.error().contains(QStringLiteral("secret")));
    }
    // Plain http only on the loopback host (tests).
    EXPECT_TRUE(ReportingAddress::parse(QStringLiteral("http://%1@127.0.0.1:9/1").arg(key)));
}

TEST(HttpErrorReportingClientTest, PostsEachEventWithTheBreadcrumbsBeforeIt) {
    LoopbackHttpServer service;
    HttpErrorReportingClient client;
    ErrorReportingOptions options;
    options.address = QStringLiteral("http://%1@127.0.0.1:%2/42").arg(key).arg(service.port());
    options.attachThreads = true;
    options.tracesSampleRate = 0.2;
    options.integrations = {QStringLiteral("VelqorLogSink")};
    options.release = QStringLiteral("Velqor@1.0.0+1");
    ASSERT_TRUE(runTask(client.init(options)));
    ASSERT_TRUE(client.isEnabled());

    client.addBreadcrumb({{"message", "first"}});
    const QString id = runTask(client.captureEvent({{"message", {{"formatted", "boom"}}}}));
    client.addBreadcrumb({{"message", "after"}});
    ASSERT_TRUE(processEventsUntil([&] { return !service.requests.isEmpty(); }));

    const auto& request = service.requests[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.target, QByteArray("/api/42/store/"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_TRUE(request.header("X-Sentry-Auth").contains("sentry_key=" + key.toUtf8()));
    EXPECT_FALSE(request.hasHeader("Authorization"));
    const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
    EXPECT_EQ(body["event_id"], id.toStdString());
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(body["message"]["formatted"], "boom");
    EXPECT_EQ(body["breadcrumbs"].dump(), R"({"values":[{"message":"first"}]})");
    EXPECT_EQ(body["sdk"]["integrations"].dump(), R"(["VelqorLogSink"])");
    EXPECT_EQ(body["release"], "Velqor@1.0.0+1");
    EXPECT_TRUE(body["threads"]["values"][0]["current"].get<bool>());
    EXPECT_FALSE(body.contains("server_name"));
    EXPECT_EQ(request.body.indexOf(key.toUtf8()), -1);  // the key is not part of the report

    ASSERT_TRUE(runTask(client.close()));
    EXPECT_FALSE(client.isEnabled());
    EXPECT_TRUE(runTask(client.captureEvent({{"message", "closed"}})).isEmpty());
}

TEST(HttpErrorReportingClientTest, WithoutAnAddressItStartsAndSendsNothing) {
    HttpErrorReportingClient client;
    ASSERT_TRUE(runTask(client.init(ErrorReportingOptions{})));
    EXPECT_FALSE(client.isEnabled());
    EXPECT_TRUE(runTask(client.captureEvent({{"message", "x"}})).isEmpty());
}

TEST(HttpErrorReportingClientTest, AnInvalidAddressFailsTheStartWithoutRepeatingIt) {
    HttpErrorReportingClient client;
    ErrorReportingOptions options;
    options.address = QStringLiteral("https://%1:password@example.com/x").arg(key);
    const auto started = runTask(client.init(options));
    ASSERT_FALSE(started);
    EXPECT_FALSE(started.error().contains(key));
    EXPECT_FALSE(started.error().contains(QStringLiteral("password")));
    EXPECT_FALSE(client.isEnabled());
}
