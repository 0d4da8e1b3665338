#include "features/settings/model/ConfigOptionFailure.h"

namespace velqor {

QString configOptionFailureToString(const ConfigOptionFailure& failure) {
    return std::visit([](const auto& variant) { return variant.toString(); }, failure);
}

PresentedFailure presentConfigOptionFailure(const Translations& translations,
                                            const ConfigOptionFailure& failure) {
    return std::visit([&](const auto& variant) { return variant.present(translations); }, failure);
}

}  // namespace velqor
