#pragma once

#include <QString>
#include <tl/expected.hpp>

#include "core/model/OptionalRange.h"

namespace velqor {

// The stored and sent form of an `OptionalRange` (the options document and
// the option preferences): its text form, with the empty text meaning the
// empty range.
class OptionalRangeJsonConverter {
  public:
    static QString toJson(const OptionalRange& range) { return range.format(); }
    static tl::expected<OptionalRange, QString> fromJson(const QString& text) {
        return OptionalRange::parse(text, true);
    }
};

}  // namespace velqor
