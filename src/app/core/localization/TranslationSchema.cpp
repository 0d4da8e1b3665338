/*
 * Maps key paths to table positions once, at construction, and tests group paths against the
 * marked ones by prefix.
 */
#include "core/localization/TranslationSchema.h"

namespace velqor {

TranslationSchema::TranslationSchema(std::vector<TranslationKeyInfo> keys, QStringList keyPathOnly)
    : keys_(std::move(keys)), keyPathOnly_(std::move(keyPathOnly)) {
    index_.reserve(static_cast<qsizetype>(keys_.size()));
    for (size_t i = 0; i < keys_.size(); ++i) {
        index_.insert(keys_[i].path, static_cast<int>(i));
    }
}

bool TranslationSchema::isKeyPathOnlyGroup(const QString& groupPath) const {
    for (const auto& mark : keyPathOnly_) {
        // The added dot keeps the match on whole segments: mark "a.b" covers "a.b.c" but not
        // "a.bc".
        if (groupPath == mark || groupPath.startsWith(mark + QLatin1Char('.'))) {
            return true;
        }
    }
    return false;
}

}  // namespace velqor
