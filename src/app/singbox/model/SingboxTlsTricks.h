#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include "core/model/OptionalRange.h"

namespace velqor {

class SingboxJsonReader;

// The TLS tricks of the options document: fragmentation, mixed-case SNI and
// padding. Its JSON object has the keys "enable-fragment", "fragment-size",
// "fragment-sleep", "mixed-sni-case", "enable-padding" and "padding-size", in
// this order; ranges as range texts.
struct SingboxTlsTricks {
    bool enableFragment = false;
    OptionalRange fragmentSize;
    OptionalRange fragmentSleep;
    bool mixedSniCase = false;
    bool enablePadding = false;
    OptionalRange paddingSize;

    nlohmann::ordered_json toJson() const;
    // Every key is required; ranges accept the empty text as the unset range.
    static tl::expected<SingboxTlsTricks, QString> fromJson(const nlohmann::ordered_json& json);
    // The same on a reader; throws SingboxJsonReader::Error.
    static SingboxTlsTricks readFrom(const SingboxJsonReader& reader);

    QString toString() const;

    friend bool operator==(const SingboxTlsTricks&, const SingboxTlsTricks&) = default;
};

size_t qHash(const SingboxTlsTricks& tricks, size_t seed = 0) noexcept;

}  // namespace velqor
