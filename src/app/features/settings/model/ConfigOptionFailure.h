#pragma once

#include <QString>
#include <variant>

#include "core/model/PresentedFailure.h"
#include "features/settings/model/ConfigOptionUnexpectedFailure.h"
#include "features/settings/model/MissingWarpConfigFailure.h"

namespace velqor {

class Translations;

// Failures of the core options: unexpected or missing WARP configuration.
using ConfigOptionFailure = std::variant<ConfigOptionUnexpectedFailure, MissingWarpConfigFailure>;

// The text form of the held variant.
QString configOptionFailureToString(const ConfigOptionFailure& failure);
// The presentation of the held variant.
PresentedFailure presentConfigOptionFailure(const Translations& translations,
                                            const ConfigOptionFailure& failure);

}  // namespace velqor
