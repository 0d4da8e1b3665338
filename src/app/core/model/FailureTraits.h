#pragma once

#include <concepts>

#include "core/model/ExpectedFailure.h"
#include "core/model/ExpectedMeasuredFailure.h"
#include "core/model/FailureMarker.h"
#include "core/model/UnexpectedFailure.h"

namespace velqor {

// What generic code asks of a failure: its marker and, for an unexpected
// variant, the wrapped error. Works on a single variant (from its marker
// base) and on a family (which answers for its active variant).
class FailureTraits {
  public:
    // A variant's marker: UnexpectedFailure as its base, or ExpectedFailure or
    // ExpectedMeasuredFailure as its `Marker` tag; none otherwise.
    template <class F>
    static constexpr FailureMarker markerOfType() {
        if constexpr (requires { typename F::Marker; }) {
            using Marker = typename F::Marker;
            static_assert(std::same_as<Marker, ExpectedFailure> ||
                              std::same_as<Marker, ExpectedMeasuredFailure>,
                          "a Marker tag is ExpectedFailure or ExpectedMeasuredFailure");
            static_assert(!std::derived_from<F, UnexpectedFailure>,
                          "a failure variant bears at most one marker");
            return std::same_as<Marker, ExpectedFailure> ? FailureMarker::expected
                                                         : FailureMarker::expectedMeasured;
        } else if constexpr (std::derived_from<F, UnexpectedFailure>) {
            return FailureMarker::unexpected;
        } else {
            return FailureMarker::none;
        }
    }

    template <class F>
    static FailureMarker markerOf(const F& failure) {
        if constexpr (requires { failure.marker(); }) {
            return failure.marker();
        } else {
            return markerOfType<F>();
        }
    }

    // The unexpected part of the failure, or null when it is no unexpected variant.
    template <class F>
    static const UnexpectedFailure* unexpectedOf(const F& failure) {
        if constexpr (requires { failure.unexpected(); }) {
            return failure.unexpected();
        } else if constexpr (std::derived_from<F, UnexpectedFailure>) {
            return &static_cast<const UnexpectedFailure&>(failure);
        } else {
            return nullptr;
        }
    }
};

}  // namespace velqor
