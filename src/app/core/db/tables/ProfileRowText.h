#pragma once

#include <vector>

#include "core/db/tables/RowText.h"

namespace velqor::rowtext {

// The fields a profile row and its companion share, in column order, as log
// lines show them (the subscription link redacted).
template <typename Row>
std::vector<Field> profileFields(const Row& row) {
    return {{"id", of(row.id)},
            {"type", of(row.type)},
            {"active", of(row.active)},
            {"name", of(row.name)},
            {"url", of(link(row.url))},
            {"lastUpdate", of(row.lastUpdate)},
            {"updateInterval", of(row.updateInterval)},
            {"upload", of(row.upload)},
            {"download", of(row.download)},
            {"total", of(row.total)},
            {"expire", of(row.expire)},
            {"webPageUrl", of(row.webPageUrl)},
            {"supportUrl", of(row.supportUrl)},
            {"populatedHeaders", of(row.populatedHeaders)},
            {"profileOverride", of(row.profileOverride)},
            {"userOverride", of(row.userOverride)}};
}

}  // namespace velqor::rowtext
