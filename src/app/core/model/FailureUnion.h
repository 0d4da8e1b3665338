#pragma once

#include <QString>
#include <variant>

#include "core/model/Failure.h"
#include "core/model/FailureTraits.h"

namespace velqor {

// A failure family: the closed union of its variants, each a Failure.
//
//   using ProxyFailure = FailureUnion<ProxyUnexpectedFailure, ServiceNotRunning>;
//   ProxyFailure failure = ServiceNotRunning{};
//   std::holds_alternative<ServiceNotRunning>(failure.asVariant());
//
// The family presents itself, prints itself and answers its marker through
// its active variant.
template <Failure... Variants>
class FailureUnion : public std::variant<Variants...> {
  public:
    using Variant = std::variant<Variants...>;
    using Variant::Variant;

    const Variant& asVariant() const { return *this; }

    PresentedError present(const Translations& translations) const {
        return std::visit([&](const auto& failure) { return failure.present(translations); },
                          asVariant());
    }
    QString toString() const {
        return std::visit([](const auto& failure) { return failure.toString(); }, asVariant());
    }
    FailureMarker marker() const {
        return std::visit([](const auto& failure) { return FailureTraits::markerOf(failure); },
                          asVariant());
    }
    const UnexpectedFailure* unexpected() const {
        return std::visit([](const auto& failure) { return FailureTraits::unexpectedOf(failure); },
                          asVariant());
    }

    friend bool operator==(const FailureUnion& a, const FailureUnion& b) {
        return a.asVariant() == b.asVariant();
    }
};

}  // namespace velqor
