#pragma once

#include <QStringView>
#include <array>
#include <optional>

namespace velqor {

// The cardinal plural categories a plural entry may supply forms for.
enum class PluralCategory { zero, one, two, few, many, other };

inline constexpr int kPluralCategoryCount = 6;

// Which categories an entry supplies, indexed by PluralCategory.
using PluralFormSet = std::array<bool, kPluralCategoryCount>;

inline std::optional<PluralCategory> pluralCategoryFromName(QStringView name) {
    static constexpr std::array<const char16_t*, kPluralCategoryCount> names = {
        u"zero", u"one", u"two", u"few", u"many", u"other"};
    for (int i = 0; i < kPluralCategoryCount; ++i) {
        if (name == QStringView(names[i])) {
            return static_cast<PluralCategory>(i);
        }
    }
    return std::nullopt;
}

}  // namespace velqor
