#pragma once

#include <QString>
#include <optional>

#include "core/model/ExpectedFailure.h"
#include "core/model/PresentedError.h"
#include "singbox/model/ConfigOptionFailure.h"

namespace velqor {

class Translations;

// ProfileFailure.invalidConfig: the core rejected the profile's content, or
// the core options could not be made. An expected failure.
// Every member has a default ({} at the least): a designated initializer may
// leave any of them out (g++ warns of one left out that has none).
struct ProfileInvalidConfigFailure {
    using Marker = ExpectedFailure;

    std::optional<QString> message{};
    std::optional<ConfigOptionFailure> configOptionFailure{};

    // "ProfileFailure.invalidConfig(message: <message>, configOptionFailure: <failure>)",
    // "null" for an absent part.
    QString toString() const;
    // With a ConfigOptionFailure, that failure's presentation; otherwise
    // "Invalid configs" with the message as detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const ProfileInvalidConfigFailure&,
                           const ProfileInvalidConfigFailure&) = default;
};

}  // namespace velqor
