#pragma once

#include <QCoro/QCoroTask>

#include "tvcore.pb.h"

namespace velqor {

class ProviderContainer;

// Opens the outbound-details dialog for a long-pressed tile.
class ProxyInfoOpener {
  public:
    static QCoro::Task<void> open(ProviderContainer& container, tvcore::OutboundInfo outbound);
};

}  // namespace velqor
