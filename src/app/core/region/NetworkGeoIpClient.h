#pragma once

#include <QUrl>
#include <chrono>

#include "core/region/GeoIpClient.h"

class QNetworkAccessManager;

namespace velqor {

// The geo-IP look-up over QNetworkAccessManager: GET "<base>/geoip/" with no
// proxy at all, the browser user agent, a 2 s limit, no redirects.
class NetworkGeoIpClient : public GeoIpClient {
  public:
    static constexpr std::chrono::milliseconds kTimeout{2000};

    // An empty or invalid `base` makes every look-up fail.
    explicit NetworkGeoIpClient(QUrl base);
    ~NetworkGeoIpClient() override;

    QCoro::Task<tl::expected<GeoIpReply, AnyError>> lookup() override;

  private:
    QUrl base_;
};

}  // namespace velqor
