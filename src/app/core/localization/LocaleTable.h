#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/localization/TranslationDefinition.h"
#include "core/localization/TranslationSchema.h"

namespace velqor {

// The entries of one locale's string table, indexed like the schema's keys;
// an absent entry falls back to English.
struct LocaleTable {
    std::shared_ptr<const TranslationSchema> schema;
    std::vector<std::optional<TranslationDefinition>> entries;

    const TranslationDefinition* entry(int key) const {
        const auto& slot = entries[static_cast<size_t>(key)];
        return slot ? &*slot : nullptr;
    }
};

}  // namespace velqor
