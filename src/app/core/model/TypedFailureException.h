/*
 * Carries a concrete failure inside an exception, so code that catches the `FailureException` base
 * still gets the typed value's text, marker and presentation through the virtual calls.
 */
#pragma once

#include "core/model/Failure.h"
#include "core/model/FailureException.h"
#include "core/model/FailureTraits.h"

namespace velqor {

// A FailureException holding a failure of type F (a family or one variant).
template <Failure F>
class TypedFailureException final : public FailureException {
  public:
    // The base is initialised before `failure_`, so `toString()` reads the parameter before it is
    // moved from.
    explicit TypedFailureException(F failure)
        : FailureException(failure.toString()), failure_(std::move(failure)) {}

    const F& failure() const { return failure_; }

    PresentedError present(const Translations& translations) const override {
        return failure_.present(translations);
    }
    QString toString() const override { return failure_.toString(); }
    FailureMarker marker() const override { return FailureTraits::markerOf(failure_); }
    const UnexpectedFailure* unexpected() const override {
        return FailureTraits::unexpectedOf(failure_);
    }

  private:
    F failure_;
};

}  // namespace velqor
