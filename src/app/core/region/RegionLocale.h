#pragma once

#include <QString>

#include "core/localization/AppLocale.h"
#include "core/model/Region.h"

namespace velqor {

// A region with the interface language that goes with it.
struct RegionLocale {
    Region region = Region::other;
    AppLocale locale = AppLocale::en;

    // The choice for a two-letter country code (compared in upper case):
    // IR → (ir, fa), CN → (cn, zhCn), RU → (ru, ru), AF → (af, fa),
    // BR → (br, ptBr), TR → (tr, tr), anything else → (other, en).
    static RegionLocale forCountryCode(const QString& code);

    friend bool operator==(const RegionLocale&, const RegionLocale&) = default;
};

}  // namespace velqor
