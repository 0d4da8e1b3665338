#pragma once

#include <QString>
#include <optional>

#include "core/model/ExpectedMeasuredFailure.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ConnectionFailure.invalidConfig: the core could not read, parse or build the configuration.
// An expected failure that is still counted.
struct InvalidConfig {
    using Marker = ExpectedMeasuredFailure;

    std::optional<QString> message;

    // "ConnectionFailure.invalidConfig(message: <message>)", "null" when absent.
    QString toString() const;
    // "Invalid configuration" with the message as detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const InvalidConfig&, const InvalidConfig&) = default;
};

}  // namespace velqor
