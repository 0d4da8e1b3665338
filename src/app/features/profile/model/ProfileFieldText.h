#pragma once

#include <QString>
#include <optional>

#include "features/profile/model/PopulatedHeaders.h"

namespace velqor {

// Field texts shared by the text forms of the two profile variants.
class ProfileFieldText {
  public:
    // The compact JSON text of the headers, or "null".
    static QString headers(const std::optional<PopulatedHeaders>& headers);
    // The value's own text form, or "null".
    template <typename T>
    static QString of(const std::optional<T>& value) {
        return value ? value->toString() : QStringLiteral("null");
    }
    static bool sameHeaders(const std::optional<PopulatedHeaders>& a,
                            const std::optional<PopulatedHeaders>& b);
    static size_t hashHeaders(const std::optional<PopulatedHeaders>& headers, size_t seed);
};

}  // namespace velqor
