/*
 * Forwards to the variant the union holds, so every type added to `ConnectionFailure` must offer
 * `toString` and `present` or these visits no longer compile.
 */
#include "features/connection/model/ConnectionFailure.h"

namespace velqor {

QString connectionFailureToString(const ConnectionFailure& failure) {
    return std::visit([](const auto& variant) { return variant.toString(); }, failure);
}

PresentedFailure presentConnectionFailure(const Translations& translations,
                                          const ConnectionFailure& failure) {
    return std::visit([&](const auto& variant) { return variant.present(translations); }, failure);
}

}  // namespace velqor
