#pragma once

#include <QLatin1Char>
#include <QString>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

#include "core/db/DbError.h"
#include "core/db/DbRow.h"

// What the tables' row mappings share.
namespace velqor::rowmapping {

// A column's name in a row: "<prefix>.<column>" in a joined select, the
// column alone without a prefix.
inline QString column(const QString& prefix, const char* name) {
    const QString bare = QString::fromLatin1(name);
    return prefix.isEmpty() ? bare : prefix + QLatin1Char('.') + bare;
}

// Maps every row with `map(row, prefix)`; the first row that fails fails all.
template <typename T, typename Map>
tl::expected<std::vector<T>, DbError> mapAll(const std::vector<DbRow>& rows, const QString& prefix,
                                             Map map) {
    std::vector<T> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        auto entry = map(row, prefix);
        if (!entry) {
            return tl::make_unexpected(entry.error());
        }
        out.push_back(*std::move(entry));
    }
    return out;
}

}  // namespace velqor::rowmapping
