/*
 * Converts the TLS tricks to and from their JSON object, prints them and hashes them. `fromJson`
 * wraps the object in a reader and hands it to `readFrom`, so both share one set of field rules
 * and differ only in how an error comes out. The key texts stand once in `toJson` and once in
 * `readFrom`; a renamed key must change in both, or a written object no longer reads back.
 */
#include "singbox/model/SingboxTlsTricks.h"

#include <QHashFunctions>

#include "core/model/OptionalRangeJsonConverter.h"
#include "singbox/model/SingboxJsonReader.h"
#include "singbox/model/SingboxValueText.h"

namespace velqor {

nlohmann::ordered_json SingboxTlsTricks::toJson() const {
    const auto range = [](const OptionalRange& value) {
        return OptionalRangeJsonConverter::toJson(value).toStdString();
    };
    // An ordered object keeps insertion order, so the order of these assignments is the key order
    // of the document.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["enable-fragment"] = enableFragment;
    json["fragment-size"] = range(fragmentSize);
    json["fragment-sleep"] = range(fragmentSleep);
    json["mixed-sni-case"] = mixedSniCase;
    json["enable-padding"] = enablePadding;
    json["padding-size"] = range(paddingSize);
    return json;
}

SingboxTlsTricks SingboxTlsTricks::readFrom(const SingboxJsonReader& reader) {
    SingboxTlsTricks tricks;
    tricks.enableFragment = reader.boolean("enable-fragment");
    tricks.fragmentSize = reader.range("fragment-size");
    tricks.fragmentSleep = reader.range("fragment-sleep");
    tricks.mixedSniCase = reader.boolean("mixed-sni-case");
    tricks.enablePadding = reader.boolean("enable-padding");
    tricks.paddingSize = reader.range("padding-size");
    return tricks;
}

tl::expected<SingboxTlsTricks, QString> SingboxTlsTricks::fromJson(
    const nlohmann::ordered_json& json) {
    try {
        return readFrom(SingboxJsonReader(json, QStringLiteral("tls-tricks")));
    } catch (const SingboxJsonReader::Error& error) {
        // Only the reader's own error becomes a result; another exception type would pass through
        // to the caller.
        return tl::unexpected(error.text());
    }
}

QString SingboxTlsTricks::toString() const {
    using V = SingboxValueText;
    return QStringLiteral(
               "SingboxTlsTricks(enableFragment: %1, fragmentSize: %2, fragmentSleep: %3, "
               "mixedSniCase: %4, enablePadding: %5, paddingSize: %6)")
        .arg(V::of(enableFragment), V::of(fragmentSize), V::of(fragmentSleep), V::of(mixedSniCase),
             V::of(enablePadding), V::of(paddingSize));
}

size_t qHash(const SingboxTlsTricks& tricks, size_t seed) noexcept {
    // Hashes the same six fields that `operator==` compares, so equal values get equal hashes.
    return qHashMulti(seed, tricks.enableFragment, tricks.fragmentSize, tricks.fragmentSleep,
                      tricks.mixedSniCase, tricks.enablePadding, tricks.paddingSize);
}

}  // namespace velqor
