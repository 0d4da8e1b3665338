#pragma once

#include <QString>
#include <concepts>

#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// Every domain failure: an immutable value with structural equality, a
// readable text form ("ProxyFailure.serviceNotRunning()") and a presentation
// in the current language. A family is a FailureUnion of its variants, and is
// itself a Failure.
//
// A variant bears at most one marker: UnexpectedFailure as its base (it
// brings the caught error and stack trace), or ExpectedFailure or
// ExpectedMeasuredFailure as its `Marker` tag (see FailureTraits).
template <class F>
concept Failure = std::copy_constructible<F> && std::equality_comparable<F> &&
    requires(const F& failure, const Translations& translations) {
    { failure.present(translations) } -> std::same_as<PresentedError>;
    { failure.toString() } -> std::same_as<QString>;
};

}  // namespace velqor
