#pragma once

#include <QString>
#include <tl/expected.hpp>
#include <vector>

#include "core/localization/TranslationArgs.h"
#include "core/localization/TranslationParameter.h"
#include "core/localization/TranslationResult.h"
#include "core/localization/TranslationSource.h"

namespace velqor {

// The entry of a key that takes parameters (template, plural, rich text),
// bound to the tree it was looked up in. Called with the entry's named
// arguments it gives what the typed accessor gives; a missing or unusable
// argument is reported as the error text.
class TranslationBuilder {
  public:
    TranslationBuilder(TranslationSource source, int key) : source_(std::move(source)), key_(key) {}

    const QString& keyPath() const { return source_.schema().key(key_).path; }
    TranslationKind kind() const { return source_.schema().key(key_).kind; }
    const std::vector<TranslationParameter>& parameters() const {
        return source_.schema().key(key_).parameters;
    }

    tl::expected<TranslationResult, QString> operator()(const TranslationArgs& args) const;

  private:
    TranslationSource source_;
    int key_;
};

}  // namespace velqor
