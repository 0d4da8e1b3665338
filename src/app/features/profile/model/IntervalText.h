#pragma once

#include <QString>

namespace velqor {

class Translations;

// The text of a refresh interval of whole hours, shared by the add-profile
// sheet's manual form and the profile details page: "Auto" for 0 (and below),
// the hours up to 23, then the days, one space and the remaining hours. The
// hour text of a whole number of days is empty, so 24 reads "1 day " with its
// trailing space.
QString intervalText(int hours, const Translations& translations);

}  // namespace velqor
