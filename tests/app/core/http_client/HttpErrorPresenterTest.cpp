#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/http_client/HttpClientError.h"
#include "core/http_client/HttpErrorPresenter.h"
#include "core/localization/Translations.h"
#include "core/model/ErrorPresenter.h"

namespace velqor {
namespace {

using Kind = HttpClientError::Kind;

TEST(HttpErrorPresenter, TextsPerKind) {
    struct Case {
        Kind kind;
        std::optional<QString> message;
        QString type;
        std::optional<QString> detail;
    };
    const QString m = QStringLiteral("details from the HTTP layer");
    const std::vector<Case> cases = {
        {Kind::connectionTimeout, m, "Connection timeout", std::nullopt},
        {Kind::sendTimeout, m, "Connection timeout", std::nullopt},
        {Kind::receiveTimeout, m, "Connection timeout", std::nullopt},
        {Kind::badCertificate, m, "Bad certificate", m},
        {Kind::badResponse, m, "Bad response", m},
        {Kind::connectionError, m, "Connection error", m},
        {Kind::cancel, m, "Unexpected connection error", m},
        {Kind::unknown, m, "Unexpected connection error", m},
        {Kind::unsupportedRedirect, m, "Unsupported redirect", m},
        {Kind::tooManyRedirects, m, "Too many redirects", m},
        {Kind::bodyTooLarge, m, "Response too large", m},
        {Kind::connectionError, std::nullopt, "Connection error", std::nullopt},
    };
    const Translations en;
    for (const auto& c : cases) {
        const HttpClientError error(c.kind, c.message);
        SCOPED_TRACE(error.toString().toStdString());
        const PresentedError expected{c.type, c.detail};
        EXPECT_EQ(HttpErrorPresenter::present(en, error), expected);
        // The same through the error value every caller holds.
        EXPECT_EQ(ErrorPresenter::errorToPair(en, error.toAnyError()), expected);
    }
}

TEST(HttpClientError, ErrorValueIsAnHttpErrorWithTheStatus) {
    const HttpClientError error(Kind::badResponse, QStringLiteral("Not Found"), 404);
    const AnyError value = AnyError::fromException(std::make_exception_ptr(error));
    EXPECT_EQ(value.kind, ErrorKind::http);
    EXPECT_EQ(value.code, 404);
    EXPECT_EQ(value.text, QStringLiteral("HttpClientError [bad response]: Not Found"));
    EXPECT_EQ(HttpClientError(Kind::connectionTimeout).toAnyError().kind, ErrorKind::http);
    EXPECT_EQ(HttpClientError(Kind::connectionTimeout).toString(),
              QStringLiteral("HttpClientError [connection timeout]"));
}

}  // namespace
}  // namespace velqor
