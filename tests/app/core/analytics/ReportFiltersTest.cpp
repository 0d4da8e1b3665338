#include <gtest/gtest.h>

#include <stdexcept>

#include "core/analytics/ReportFilters.h"
#include "core/analytics/ReportScrubber.h"
#include "core/http_client/HttpClientError.h"
#include "core/model/Failures.h"
#include "singbox/model/ConfigOptionFailure.h"
#include "singbox/model/ConnectionFailure.h"

using namespace velqor;

namespace {

// An unexpected failure that wraps `inner` (or nothing).
AnyError wrapping(std::optional<AnyError> inner) {
    UnexpectedConnectionFailure unexpected;
    unexpected.error = std::move(inner);
    return Failures::toAnyError(ConnectionFailure(unexpected));
}

AnyError of(ErrorKind kind, std::optional<int> code = std::nullopt) {
    auto error = AnyError::of(kind, QStringLiteral("text"));
    error.code = code;
    return error;
}

// A failure bearing the expected marker, the expected measured marker or none.
AnyError failure(bool expected, bool measured) {
    if (expected) {
        return Failures::toAnyError(ConfigOptionFailure(MissingWarpConfigFailure{}));
    }
    if (measured) {
        return Failures::toAnyError(ConnectionFailure(InvalidConfig{QStringLiteral("bad json")}));
    }
    return Failures::toAnyError(ConnectionFailure(UnexpectedConnectionFailure{}));
}

}  // namespace

TEST(ReportFiltersTest, KeepExpectedFailuresAndNetworkTroubleOut) {
    struct Case {
        const char* name;
        std::optional<AnyError> error;
        bool canSend;
        bool canLog;
    };
    const Case cases[] = {
        {"no error", std::nullopt, true, true},
        {"plain error", of(ErrorKind::other), true, true},
        {"time-out", of(ErrorKind::timeout), true, true},
        {"core gRPC error", of(ErrorKind::grpc, 14), true, true},
        {"HTTP client error", of(ErrorKind::http, 503), false, false},
        {"HTTP client time-out",
         HttpClientError(HttpClientError::Kind::receiveTimeout).toAnyError(), false, false},
        {"socket error", of(ErrorKind::socket), false, false},
        {"TLS error", of(ErrorKind::tls), false, false},
        {"account error without status", of(ErrorKind::accountApi), false, false},
        {"account error with status", of(ErrorKind::accountApi, 500), true, true},
        {"unexpected failure", failure(false, false), true, true},
        {"expected failure", failure(true, false), false, false},
        {"expected measured failure", failure(false, true), false, true},
        {"unexpected wrapping a plain error", wrapping(of(ErrorKind::other)), true, true},
        {"unexpected wrapping nothing", wrapping(std::nullopt), true, true},
        {"unexpected wrapping a socket error", wrapping(of(ErrorKind::socket)), false, false},
        {"unexpected wrapping an HTTP error twice", wrapping(wrapping(of(ErrorKind::http))), false,
         false},
        {"unexpected wrapping an expected failure", wrapping(failure(true, false)), false, false},
        {"unexpected wrapping an HTTP client error",
         wrapping(HttpClientError(HttpClientError::Kind::badResponse, {}, 404).toAnyError()), false,
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportFilters::canSendEvent(c.error), c.canSend) << c.name;
        EXPECT_EQ(ReportFilters::canLogEvent(c.error), c.canLog) << c.name;
    }
}

TEST(ReportFiltersTest, BeforeSendDropsWhatMayNotBeSentAndMakesTheUserAnonymous) {
    ReportEvent event;
    event.user = ReportUser{QStringLiteral("alice"), QStringLiteral("a@example.com"),
                            QStringLiteral("10.1.2.3")};
    const auto kept = ReportFilters::reportBeforeSend(event, {});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->user, ReportUser::anonymous());
    EXPECT_EQ(kept->user->ipAddress, QStringLiteral("0.0.0.0"));

    event.throwable = failure(false, true);
    EXPECT_FALSE(ReportFilters::reportBeforeSend(event, {}));
    event.throwable = of(ErrorKind::http, 404);
    EXPECT_FALSE(ReportFilters::reportBeforeSend(event, {}));
}

TEST(ReportScrubberTest, TakesUserInformationOutOfEveryAddress) {
    struct Case {
        const char* text;
        const char* scrubbed;
    };
    const Case cases[] = {
        {"GET https://user:pa55@sub.example.com/x?y=1 failed",
         "GET https://sub.example.com/x?y=1 failed"},
        {"vless://0a1b2c3d-uuid@1.2.3.4:443?type=ws#name", "vless://1.2.3.4:443?type=ws#name"},
        {"two http://a@h1/ and ftp://b:c@h2", "two http://h1/ and ftp://h2"},
        {"mail me at someone@example.com", "mail me at someone@example.com"},
        {"https://example.com/path@version", "https://example.com/path@version"},
        {"no address", "no address"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportScrubber::scrub(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.scrubbed))
            << c.text;
    }
    nlohmann::ordered_json json = {
        {"a", "http://u:p@h/"}, {"b", {{"c", {"x", "ws://k@h"}}}}, {"n", 1}};
    ReportScrubber::scrub(json);
    EXPECT_EQ(json.dump(), R"({"a":"http://h/","b":{"c":["x","ws://h"]},"n":1})");
}
