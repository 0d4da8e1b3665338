#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <tl/expected.hpp>

#include "singbox/model/ConfigOptionFailure.h"
#include "singbox/model/SingboxConfigOption.h"

namespace velqor {

// Hands out the current options document with a profile's override merged
// in (for the connection and for profile validation).
class ConfigOptionRepository {
  public:
    // Gives the current document at the moment of the call; may throw.
    using OptionSource = std::function<SingboxConfigOption()>;

    explicit ConfigOptionRepository(OptionSource source) : source_(std::move(source)) {}

    // The current document with `profileOverride` (a profile's override text,
    // see OptionsOverride) merged into its JSON form and read back strictly.
    // Any error (the source failing, an override that is not a JSON object, a
    // replaced value of the wrong kind, an unknown enumeration text) is
    // answered as ConfigOptionUnexpectedFailure; never throws, logs nothing.
    tl::expected<SingboxConfigOption, ConfigOptionFailure> fullOptionsOverrided(
        const std::optional<QString>& profileOverride) const;

  private:
    OptionSource source_;
};

}  // namespace velqor
