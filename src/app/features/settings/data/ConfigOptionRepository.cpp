/*
 * Merges a profile's override into the current options by way of JSON: the source's document
 * becomes a map, the override edits it, and the result is parsed again. Each failing step leaves
 * early with a wrapped failure.
 */
#include "features/settings/data/ConfigOptionRepository.h"

#include "features/settings/data/OptionsOverride.h"

namespace velqor {

namespace {

ConfigOptionFailure unexpected(AnyError error) {
    // Copied before the move below, since argument evaluation order is unspecified and the trace
    // could otherwise be read from a moved-from error.
    const QString stackTrace = error.stackTrace;
    return ConfigOptionUnexpectedFailure{UnexpectedFailure::caught(std::move(error), stackTrace)};
}

}  // namespace

tl::expected<SingboxConfigOption, ConfigOptionFailure> ConfigOptionRepository::fullOptionsOverrided(
    const std::optional<QString>& profileOverride) const {
    try {
        const SingboxConfigOption current = source_();
        auto map = current.toJson();
        // Edits `map` in place, so the parse below sees the merged values.
        if (const auto applied = OptionsOverride::apply(map, profileOverride); !applied) {
            return tl::unexpected(unexpected(AnyError::of(ErrorKind::other, applied.error())));
        }
        auto merged = SingboxConfigOption::fromJson(map);
        if (!merged) {
            return tl::unexpected(unexpected(AnyError::of(ErrorKind::other, merged.error())));
        }
        return std::move(*merged);
    } catch (...) {
        return tl::unexpected(unexpected(AnyError::fromCurrentException()));
    }
}

}  // namespace velqor
