#pragma once

#include <QString>

#include "core/model/ExpectedMeasuredFailure.h"
#include "core/model/PresentedError.h"

namespace velqor {

class Translations;

// ConnectionFailure.missingWarpLicense: the profile needs WARP and the user
// did not agree to its terms. All values are equal.
struct MissingWarpLicense {
    using Marker = ExpectedMeasuredFailure;

    // "ConnectionFailure.missiingWarpLicense()" (the spelling other code and
    // logs rely on).
    QString toString() const;
    // "Warp license" with the explanation of the terms as detail.
    PresentedError present(const Translations& translations) const;

    friend bool operator==(const MissingWarpLicense&, const MissingWarpLicense&) { return true; }
};

}  // namespace velqor
