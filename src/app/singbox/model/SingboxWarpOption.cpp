/*
 * Converts one WARP configuration to and from JSON, prints it and hashes it. Reading goes through
 * `readFrom`, which throws on a bad field; `fromJson` turns that into an error text. The JSON
 * carries the credentials in full because it has to read back, while the text form masks them, so
 * only the latter suits diagnostics.
 */
#include "singbox/model/SingboxWarpOption.h"

#include <QHashFunctions>

#include "core/model/OptionalRangeJsonConverter.h"
#include "singbox/model/SingboxJsonReader.h"
#include "singbox/model/SingboxValueText.h"

namespace velqor {

nlohmann::ordered_json SingboxWarpOption::toJson() const {
    const auto range = [](const OptionalRange& value) {
        return OptionalRangeJsonConverter::toJson(value).toStdString();
    };
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["enable"] = enable;
    // Writes the enumeration's key, such as "warp_over_proxy", not the name that `toString` shows.
    json["mode"] = enumKey(mode).toStdString();
    json["wireguard-config"] = wireguardConfig.toStdString();
    json["license-key"] = licenseKey.toStdString();
    json["account-id"] = accountId.toStdString();
    json["access-token"] = accessToken.toStdString();
    json["clean-ip"] = cleanIp.toStdString();
    json["clean-port"] = cleanPort;
    json["noise"] = range(noise);
    json["noise-size"] = range(noiseSize);
    json["noise-delay"] = range(noiseDelay);
    json["noise-mode"] = noiseMode.toStdString();
    return json;
}

// Fills a default-constructed value field by field. An error thrown midway discards it, so a
// caller never sees a half-read configuration.
SingboxWarpOption SingboxWarpOption::readFrom(const SingboxJsonReader& reader) {
    SingboxWarpOption warp;
    warp.enable = reader.boolean("enable");
    warp.mode = reader.enumeration<WarpDetourMode>("mode");
    warp.wireguardConfig = reader.text("wireguard-config");
    warp.licenseKey = reader.text("license-key");
    warp.accountId = reader.text("account-id");
    warp.accessToken = reader.text("access-token");
    warp.cleanIp = reader.text("clean-ip");
    warp.cleanPort = reader.integer("clean-port");
    warp.noise = reader.range("noise");
    warp.noiseSize = reader.range("noise-size");
    warp.noiseDelay = reader.range("noise-delay");
    warp.noiseMode = reader.text("noise-mode");
    return warp;
}

tl::expected<SingboxWarpOption, QString> SingboxWarpOption::fromJson(
    const nlohmann::ordered_json& json) {
    try {
        return readFrom(SingboxJsonReader(json, QStringLiteral("warp")));
    } catch (const SingboxJsonReader::Error& error) {
        return tl::unexpected(error.text());
    }
}

QString SingboxWarpOption::toString() const {
    using V = SingboxValueText;
    // The text is built in two halves because one multi-argument `arg` call takes at most nine
    // strings; the numbering therefore restarts at %1 in the second half. A new secret field must
    // go through `V::secret`, not `V::of`.
    return QStringLiteral(
               "SingboxWarpOption(enable: %1, mode: %2, wireguardConfig: %3, licenseKey: %4, "
               "accountId: %5, accessToken: %6, cleanIp: %7, cleanPort: %8, noise: %9, ")
               .arg(V::of(enable), V::of(mode), V::secret(wireguardConfig), V::secret(licenseKey),
                    V::of(accountId), V::secret(accessToken), V::of(cleanIp), V::of(cleanPort),
                    V::of(noise)) +
           QStringLiteral("noiseSize: %1, noiseDelay: %2, noiseMode: %3)")
               .arg(V::of(noiseSize), V::of(noiseDelay), V::of(noiseMode));
}

size_t qHash(const SingboxWarpOption& warp, size_t seed) noexcept {
    // The first half's hash seeds the second, so all twelve fields count towards the result,
    // matching `operator==`.
    seed = qHashMulti(seed, warp.enable, static_cast<int>(warp.mode), warp.wireguardConfig,
                      warp.licenseKey, warp.accountId, warp.accessToken);
    return qHashMulti(seed, warp.cleanIp, warp.cleanPort, warp.noise, warp.noiseSize,
                      warp.noiseDelay, warp.noiseMode);
}

}  // namespace velqor
