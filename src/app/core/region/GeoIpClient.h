#pragma once

#include <QCoro/QCoroTask>
#include <tl/expected.hpp>

#include "core/error/AnyError.h"
#include "core/region/GeoIpReply.h"

namespace velqor {

// Asks the public geo-IP service where this machine is: a GET of "/geoip/",
// directly (never through the local proxy), with a 2 s time limit and a
// browser user agent. Any status outside 200 to 299, a reply that is not a
// JSON object and every transport error come back as the failure.
class GeoIpClient {
  public:
    virtual ~GeoIpClient() = default;
    virtual QCoro::Task<tl::expected<GeoIpReply, AnyError>> lookup() = 0;

    static QString userAgent() {
        return QStringLiteral(
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:123.0) Gecko/20100101 Firefox/123.0");
    }
};

}  // namespace velqor
