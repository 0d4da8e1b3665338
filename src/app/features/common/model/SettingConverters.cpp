/*
 * Checks and parses the texts typed for settings, with numbers read independently of the system's
 * locale.
 */
#include "features/common/model/SettingConverters.h"

#include <cmath>

#include "utils/Validators.h"

namespace velqor {

bool SettingConverters::isPort(const QString& text) {
    // The qualifier is needed: a bare isPort would find this member and recurse.
    return velqor::isPort(text);
}

std::optional<int> SettingConverters::toInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> SettingConverters::toDouble(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Qt parses "inf" and "nan" successfully, so ok alone would let them through.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace velqor
