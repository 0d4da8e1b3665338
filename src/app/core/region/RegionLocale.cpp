/*
 * Maps a country code to a region and a language by comparing its upper-case form with a fixed
 * list. Lower-case input works too, and an empty code or the detector's "US" falls through to the
 * last line.
 */
#include "core/region/RegionLocale.h"

namespace velqor {

RegionLocale RegionLocale::forCountryCode(const QString& code) {
    const QString upper = code.toUpper();
    if (upper == QLatin1String("IR")) {
        return {Region::ir, AppLocale::fa};
    }
    if (upper == QLatin1String("CN")) {
        return {Region::cn, AppLocale::zhCn};
    }
    if (upper == QLatin1String("RU")) {
        return {Region::ru, AppLocale::ru};
    }
    if (upper == QLatin1String("AF")) {
        // AF has its own region but shares the fa interface with IR.
        return {Region::af, AppLocale::fa};
    }
    if (upper == QLatin1String("BR")) {
        return {Region::br, AppLocale::ptBr};
    }
    if (upper == QLatin1String("TR")) {
        return {Region::tr, AppLocale::tr};
    }
    return {Region::other, AppLocale::en};
}

}  // namespace velqor
