/*
 * Picks a region and language in two stages and hands them to the target's callbacks. The first
 * stage asks `detect`; an exception there or in a callback leads to the second, which asks the
 * geo-IP client. Both map a country code through RegionLocale, so an unknown code is a valid
 * choice of the defaults and not a failure.
 */
#include "core/region/RegionAutoSelect.h"

#include "core/region/RegionLocale.h"

namespace velqor {

RegionAutoSelect::RegionAutoSelect(std::function<QString()> detect, Target target,
                                   std::shared_ptr<GeoIpClient> geoIp)
    : detect_(std::move(detect)), target_(std::move(target)), geoIp_(std::move(geoIp)) {}

QCoro::Task<void> RegionAutoSelect::run() {
    // Everything the steps need is copied: the caller may drop this object.
    const auto detect = detect_;
    const auto target = target_;
    const auto geoIp = geoIp_;
    // Carries the exception out of the handler, since `co_await` is not allowed inside a catch
    // block.
    std::exception_ptr failure;
    try {
        const auto choice = RegionLocale::forCountryCode(detect());
        logger().debug(QStringLiteral("Timezone Region: %1 Locale: %2")
                           .arg(regionText(choice.region), choice.locale.toString()));
        // The region goes first because the DNS default reset next depends on it. A throw from any
        // of these three calls also starts the geo-IP stage, with the earlier calls already
        // applied.
        co_await target.setRegion(choice.region);
        co_await target.resetDirectDnsAddress();
        co_await target.changeLocale(choice.locale);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logger().warning(QStringLiteral("Could not get the local country code based on timezone"),
                     AnyError::fromException(failure));
    co_await fromGeoIp(geoIp, target);
}

// Takes its arguments by value, so the coroutine's own frame keeps the client and callbacks alive
// across each suspension.
QCoro::Task<void> RegionAutoSelect::fromGeoIp(std::shared_ptr<GeoIpClient> geoIp, Target target) {
    std::exception_ptr failure;
    try {
        if (!geoIp) {
            // Thrown to reach the handler below, which logs it like any other failure.
            throw std::runtime_error("no geo-IP client");
        }
        const auto reply = co_await geoIp->lookup();
        if (!reply) {
            logger().warning(QStringLiteral("Could not get the local country code from ip"),
                             reply.error());
            co_return;
        }
        // Stricter than the client, which accepts 200 to 299: a 204, for example, ends here with
        // nothing changed.
        if (reply->status != 200) {
            logger().warning(QStringLiteral("Request failed with status: %1").arg(reply->status));
            co_return;
        }
        const auto choice = RegionLocale::forCountryCode(reply->countryCode());
        logger().debug(QStringLiteral("Region: %1 Locale: %2")
                           .arg(regionText(choice.region), choice.locale.toString()));
        co_await target.setRegion(choice.region);
        co_await target.changeLocale(choice.locale);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logger().warning(QStringLiteral("Could not get the local country code from ip"),
                     AnyError::fromException(failure));
}

}  // namespace velqor
