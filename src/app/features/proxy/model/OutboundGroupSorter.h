#pragma once

#include "features/proxy/model/ProxiesSort.h"
#include "tvcore.pb.h"

namespace velqor {

// Orders a group's outbounds in place by a sort mode.
//
// `unsorted` keeps the core's order. Every other mode puts nested groups
// (`isGroup`) before single outbounds, then:
// - `name`: by tag, ascending, UTF-16 code unit by code unit (case-sensitive,
//   no locale rules);
// - `delay`: tested outbounds (delay above 0) first, fastest first; untested
//   ones keep their relative order;
// - `usage`: by upload + download, most used first.
// Outbounds that compare equal keep their relative order. The group's item
// list is refilled in the new order (the same group object is kept).
class OutboundGroupSorter {
  public:
    static void sort(tvcore::OutboundGroup& group, ProxiesSort mode);
};

}  // namespace velqor
