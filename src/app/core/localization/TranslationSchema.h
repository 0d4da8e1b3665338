#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/localization/TranslationKeyInfo.h"

namespace velqor {

// The key paths of the string tree in table order, with their kinds and
// parameters, as the base (English) table defines them.
class TranslationSchema {
  public:
    explicit TranslationSchema(std::vector<TranslationKeyInfo> keys, QStringList keyPathOnly = {});

    const std::vector<TranslationKeyInfo>& keys() const { return keys_; }
    int size() const { return static_cast<int>(keys_.size()); }
    const TranslationKeyInfo& key(int index) const { return keys_[static_cast<size_t>(index)]; }

    // The index of the key path, compared exactly; -1 when no key has it.
    int indexOf(const QString& path) const { return index_.value(path, -1); }
    const QHash<QString, int>& index() const { return index_; }

    // The group and key paths marked as reached by key path only.
    const QStringList& keyPathOnly() const { return keyPathOnly_; }

    // Whether a group path is marked key-path-only, itself or through a parent.
    bool isKeyPathOnlyGroup(const QString& groupPath) const;

  private:
    std::vector<TranslationKeyInfo> keys_;
    QHash<QString, int> index_;
    QStringList keyPathOnly_;
};

}  // namespace velqor
