#pragma once

#include <QString>
#include <optional>

namespace velqor {

// Validators and text-to-value converters that the settings tiles hand to
// the setting input dialog.
class SettingConverters {
  public:
    // A decimal port from 1 to 65535, no sign, no leading zero.
    static bool isPort(const QString& text);
    // A whole decimal number (optional sign); none when it does not parse.
    static std::optional<int> toInt(const QString& text);
    // A decimal number; none when it does not parse or is not finite.
    static std::optional<double> toDouble(const QString& text);
};

}  // namespace velqor
