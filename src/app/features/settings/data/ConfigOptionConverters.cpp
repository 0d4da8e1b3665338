/*
 * Converts option values between stored and working forms, reporting unusable input as an error
 * value instead of throwing.
 */
#include "features/settings/data/ConfigOptionConverters.h"

#include <limits>

#include "utils/Validators.h"

namespace velqor {

tl::expected<OptionalRange, QString> ConfigOptionConverters::rangeFromText(const QString& text,
                                                                           bool allowEmpty) {
    auto range = OptionalRange::parse(text, allowEmpty);
    if (!range) {
        return tl::unexpected(QStringLiteral("Invalid range: %1").arg(text.left(64)));
    }
    return *range;
}

tl::expected<std::chrono::microseconds, QString> ConfigOptionConverters::durationFromSeconds(
    qint64 seconds) {
    // Seconds are multiplied by 1000000 on return, so the limit is checked first to prevent
    // overflow: 9223372036854 passes, 9223372036855 fails.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000000;
    if (seconds > limit || seconds < -limit) {
        return tl::unexpected(QStringLiteral("Interval out of range"));
    }
    return std::chrono::seconds(seconds);
}

qint64 ConfigOptionConverters::durationToSeconds(std::chrono::microseconds duration) {
    // The cast drops the part below a second: 1999999 microseconds give 1, and -1999999 give -1.
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

bool ConfigOptionConverters::isPortNumber(int port) {
    // Formatting the number lets the text check decide here too.
    return isPort(QString::number(port));
}

bool ConfigOptionConverters::isNotBlank(const QString& text) {
    return !text.trimmed().isEmpty();
}

bool ConfigOptionConverters::isUrlText(const QString& text) {
    return isNotBlank(text) && isUrl(text);
}

}  // namespace velqor
