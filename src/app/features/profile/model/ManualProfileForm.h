#pragma once

#include <QString>
#include <optional>

#include "features/profile/model/UserOverride.h"

namespace velqor {

class Translations;

// The rules of the add-profile sheet's manual form. The fields are checked
// only when "Add" is pressed, on their texts as typed; what is handed over is
// trimmed.
class ManualProfileForm {
  public:
    // "Name is required" for an empty name (a name of spaces passes), else "".
    static QString nameError(const QString& name, const Translations& translations);
    // "Invalid URL" for a text isUrl rejects (the empty text included), else "".
    static QString urlError(const QString& url, const Translations& translations);
    // The slider's value truncated to whole hours; below 1 hour none.
    static std::optional<qint64> interval(double sliderValue);
    // Version 1, the trimmed name, the switch, and the slider's interval (also
    // while the switch hides the slider).
    static UserOverride userOverride(const QString& name, bool disableAutoUpdate,
                                     double sliderValue);
};

}  // namespace velqor
