/*
 * Hands out the two core clients, throwing while one is unassigned, and lets subclasses assign
 * them.
 */
#include "tavrincore/CoreInterface.h"

#include "tavrincore/UnsetCoreClientError.h"

namespace velqor {

std::shared_ptr<const CoreClient> CoreInterface::fgClient() const {
    if (!fgClient_) {
        throw UnsetCoreClientError(QStringLiteral("fgClient"));
    }
    return fgClient_;
}

std::shared_ptr<const CoreClient> CoreInterface::bgClient() const {
    if (!bgClient_) {
        throw UnsetCoreClientError(QStringLiteral("bgClient"));
    }
    return bgClient_;
}

QCoro::Task<CoreStatus> CoreInterface::setupBackground() {
    co_return CoreStatus::started();
}

// Replaces both clients together, as `isInitialized` looks only at the background one. A replaced
// client lives on while another holder shares it.
void CoreInterface::assignClients(std::shared_ptr<const CoreClient> foreground,
                                  std::shared_ptr<const CoreClient> background) {
    fgClient_ = std::move(foreground);
    bgClient_ = std::move(background);
}

}  // namespace velqor
