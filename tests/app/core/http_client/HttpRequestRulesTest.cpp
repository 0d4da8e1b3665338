#include <gtest/gtest.h>

#include "core/http_client/HttpRequestOptions.h"
#include "core/http_client/HttpRetryPolicy.h"

using namespace velqor;

TEST(HttpRequestOptionsTest, UserInformationBecomesBasicAuthorisationAndLeavesTheAddress) {
    struct Case {
        const char* url;
        const char* expectedAuthorization;  // nullptr: no header
    };
    const Case cases[] = {
        {"https://alice:s3cret@example.com/sub", "Basic YWxpY2U6czNjcmV0"},
        // still percent-encoded, as the URL writes it
        {"https://al%40ice:p%3Ass@example.com/sub", "Basic YWwlNDBpY2U6cCUzQXNz"},
        {"https://token@example.com/sub", "Basic dG9rZW4="},
        {"https://example.com/sub", nullptr},
    };
    for (const auto& c : cases) {
        const auto options = HttpRequestOptions::of(QUrl(QString::fromLatin1(c.url)));
        EXPECT_TRUE(options.url.userInfo().isEmpty()) << c.url;
        EXPECT_FALSE(options.url.toString().contains(QLatin1Char('@'))) << c.url;
        if (c.expectedAuthorization) {
            ASSERT_EQ(options.headers.size(), 1) << c.url;
            EXPECT_EQ(options.headers[0].first, QByteArray("authorization"));
            EXPECT_EQ(options.headers[0].second, QByteArray(c.expectedAuthorization)) << c.url;
        } else {
            EXPECT_TRUE(options.headers.isEmpty()) << c.url;
        }
    }
}

TEST(HttpRequestOptionsTest, AuthorisationStaysWithTheOriginAndTheUserAgentOverrides) {
    const auto options =
        HttpRequestOptions::of(QUrl("https://a:b@example.com/x"), QStringLiteral("VelqorX/1.0"));
    EXPECT_TRUE(options.hasHeader("AUTHORIZATION"));
    EXPECT_TRUE(options.hasHeader("user-agent"));

    struct Case {
        const char* target;
        bool keepsAuthorization;
    };
    const Case cases[] = {
        {"https://example.com/other?page=2", true},
        {"https://EXAMPLE.com:443/y", true},
        {"http://example.com/x", false},
        {"https://example.com:8443/x", false},
        {"https://cdn.example.com/x", false},
        {"https://evil.test/x", false},
    };
    for (const auto& c : cases) {
        const auto headers = options.headersFor(QUrl(QString::fromLatin1(c.target)));
        bool hasAuthorization = false;
        bool hasUserAgent = false;
        for (const auto& [name, value] : headers) {
            hasAuthorization |= name == "authorization";
            hasUserAgent |= name == "User-Agent";
        }
        EXPECT_EQ(hasAuthorization, c.keepsAuthorization) << c.target;
        EXPECT_TRUE(hasUserAgent) << c.target;
    }
}

TEST(HttpRetryPolicyTest, RetriesConnectionFailuresTimeoutsAndTheListedStatusesOnly) {
    for (int status : {408, 429, 440, 460, 499, 500, 502, 503, 504, 520, 521, 522, 523, 524, 525,
                       527, 598, 599}) {
        EXPECT_TRUE(HttpRetryPolicy::isRetryableStatus(status)) << status;
    }
    for (int status : {200, 301, 400, 401, 403, 404, 410, 501, 505, 526, 530}) {
        EXPECT_FALSE(HttpRetryPolicy::isRetryableStatus(status)) << status;
    }

    using Kind = HttpClientError::Kind;
    const auto withStatus = [](int status) {
        HttpResponse response;
        response.statusCode = status;
        return HttpClientError::badResponse(response, QString());
    };
    struct Case {
        HttpClientError error;
        bool retried;
    };
    const Case cases[] = {
        {withStatus(503), true},
        {withStatus(404), false},
        {HttpClientError(Kind::badResponse), true},  // bad response without status
        {HttpClientError(Kind::cancel), false},
        {HttpClientError(Kind::unknown).asMalformedData(), false},
        {HttpClientError(Kind::connectionError), true},
        {HttpClientError(Kind::connectionTimeout), true},
        {HttpClientError(Kind::receiveTimeout), true},
        {HttpClientError(Kind::unknown), true},
        {HttpClientError(Kind::unsupportedRedirect), false},
        {HttpClientError(Kind::tooManyRedirects), false},
        {HttpClientError(Kind::bodyTooLarge), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HttpRetryPolicy::shouldRetry(c.error), c.retried) << c.error.what();
    }
    EXPECT_EQ(HttpRetryPolicy::waitBefore(1), std::chrono::seconds(1));
    EXPECT_EQ(HttpRetryPolicy::waitBefore(2), std::chrono::seconds(2));
    EXPECT_EQ(HttpRetryPolicy::waitBefore(3), std::chrono::seconds(3));
}

TEST(HttpClientErrorTest, ABadResponseKeepsTheAnswerAndComesBackFromItsErrorValue) {
    HttpResponse response;
    response.statusCode = 502;
    response.body = "bad gateway";
    const auto error = HttpClientError::badResponse(response, QStringLiteral("nope"));
    EXPECT_EQ(error.statusCode(), 502);
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->body, QByteArray("bad gateway"));

    const auto any = error.toAnyError();
    EXPECT_EQ(any.kind, ErrorKind::http);
    EXPECT_EQ(any.code, 502);
    ASSERT_TRUE(any.origin);
    try {
        std::rethrow_exception(any.origin);
    } catch (const HttpClientError& back) {
        EXPECT_EQ(back.kind(), HttpClientError::Kind::badResponse);
        EXPECT_EQ(back.response()->statusCode, 502);
    }
}
