// The geo-IP service's answer at the first run: any bytes as its body, read
// as the look-up reads it, its country code turned into a region and
// language as the first-run choice does.
#include "FuzzInput.h"
#include "core/region/GeoIpReply.h"
#include "core/region/RegionLocale.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqor;
    const auto reply = GeoIpReply::read(200, QByteArrayView(data, static_cast<qsizetype>(size)));
    if (!reply) {
        return 0;
    }
    const auto choice = RegionLocale::forCountryCode(reply->countryCode());
    (void)regionText(choice.region);
    (void)choice.locale.toString();
    return 0;
}
