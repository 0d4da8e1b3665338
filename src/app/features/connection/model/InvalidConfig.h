#pragma once

#include <QString>
#include <optional>

#include "core/model/PresentedFailure.h"

namespace velqor {

class Translations;

// ConnectionFailure.invalidConfig: the core could not read, parse or build the configuration.
// An expected failure that is still counted.
struct InvalidConfig {
    static constexpr bool expected = false;
    static constexpr bool expectedMeasured = true;

    std::optional<QString> message;

    // "ConnectionFailure.invalidConfig(message: <message>)", "null" when absent.
    QString toString() const;
    // "Invalid configuration" with the message as detail.
    PresentedFailure present(const Translations& translations) const;

    friend bool operator==(const InvalidConfig&, const InvalidConfig&) = default;
};

}  // namespace velqor
