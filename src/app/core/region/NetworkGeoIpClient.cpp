/*
 * Performs one geo-IP request per look-up and turns the outcome into a reply or an error. The base
 * address is checked first, then the request is sent and awaited, then transport error, status and
 * body are judged in that order. Each call has its own network manager, so calls share only the
 * base address.
 */
#include "core/region/NetworkGeoIpClient.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace velqor {

NetworkGeoIpClient::NetworkGeoIpClient(QUrl base) : base_(std::move(base)) {}

NetworkGeoIpClient::~NetworkGeoIpClient() = default;

QCoro::Task<tl::expected<GeoIpReply, AnyError>> NetworkGeoIpClient::lookup() {
    if (!base_.isValid() || base_.scheme() != QLatin1String("https")) {
        co_return tl::unexpected(
            AnyError::of(ErrorKind::http, QStringLiteral("no geo-IP service is configured")));
    }
    QUrl url = base_;
    // Replaces whatever path the base had, so only its other parts carry over.
    url.setPath(QStringLiteral("/geoip/"));
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, GeoIpClient::userAgent());
    request.setRawHeader("Accept", "application/json");
    // With redirects left unfollowed, a 302 arrives as the final status and fails the range check
    // below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(kTimeout.count()));
    // Declared after `manager` so that it is destroyed first; the manager is the reply's parent
    // and would otherwise delete it a second time.
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    co_await qCoro(reply.get()).waitForFinished();

    // Without an HTTP response the attribute is empty and gives 0, which lies outside the accepted
    // range.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && (status < 200 || status > 299)) {
        co_return tl::unexpected(AnyError::of(
            reply->error() == QNetworkReply::OperationCanceledError ? ErrorKind::timeout
                                                                    : ErrorKind::http,
            QStringLiteral("geo-IP look-up failed: %1").arg(reply->errorString())));
    }
    if (status < 200 || status > 299) {
        co_return tl::unexpected(
            AnyError::of(ErrorKind::http, QStringLiteral("geo-IP status %1").arg(status)));
    }
    auto read = GeoIpReply::read(status, reply->readAll());
    if (!read) {
        co_return tl::unexpected(AnyError::of(ErrorKind::http, read.error()));
    }
    co_return std::move(*read);
}

}  // namespace velqor
