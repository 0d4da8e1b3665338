#pragma once

#include <QString>
#include <chrono>
#include <tl/expected.hpp>

#include "core/model/OptionalRange.h"
#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"
#include "features/settings/model/ServiceMode.h"

namespace velqor {

// The stored forms and checks of the core options. Readers answer an error
// text (never quoting more than a short piece of the stored text) when the
// stored form does not convert.
class ConfigOptionConverters {
  public:
    // An enumeration stored by its key text: the first value whose key equals
    // the stored text; any other text fails.
    template <KeyedEnum E>
    static tl::expected<E, QString> fromKey(const QString& text) {
        if (auto value = enumFromKey<E>(text)) {
            return *value;
        }
        return tl::unexpected(QStringLiteral("no value of %1 has the key [%2]")
                                  .arg(enumTypeName<E>(), text.left(64)));
    }
    template <KeyedEnum E>
    static QString toKey(E value) {
        return enumKey(value);
    }

    // The service mode by its key text; any unknown text reads as
    // `systemProxy`, without failing.
    static tl::expected<ServiceMode, QString> serviceModeFromKey(const QString& text) {
        return enumFromKey<ServiceMode>(text).value_or(ServiceMode::systemProxy);
    }

    // A range by its text ("10-30", "5"); the empty text is the unset range
    // only when `allowEmpty`.
    static tl::expected<OptionalRange, QString> rangeFromText(const QString& text, bool allowEmpty);
    static QString rangeToText(const OptionalRange& range) { return range.format(); }

    // A duration by its whole number of seconds (truncated toward zero).
    static tl::expected<std::chrono::microseconds, QString> durationFromSeconds(qint64 seconds);
    static qint64 durationToSeconds(std::chrono::microseconds duration);

    // A decimal port from 1 to 65535 (tested on the number's text).
    static bool isPortNumber(int port);
    // The text has a character other than white space.
    static bool isNotBlank(const QString& text);
    // Not blank and an http, https or ftp address.
    static bool isUrlText(const QString& text);
};

}  // namespace velqor
