#pragma once

#include <QString>
#include <map>

#include "core/localization/TranslationSchema.h"

namespace velqor::stringgen {

// Turns the base table's schema into C++: the key enumeration and the typed
// group classes of the string tree. Returns file name -> content.
class AccessorEmitter {
  public:
    explicit AccessorEmitter(const TranslationSchema& schema) : schema_(schema) {}

    std::map<QString, QString> generate(QStringList& errors) const;

  private:
    const TranslationSchema& schema_;
};

}  // namespace velqor::stringgen
