#pragma once

#include <memory>

#include "core/notification/InAppNotificationController.h"
#include "core/state/Provider.h"

namespace velqor {

// The one toast controller of a container, kept for the container's life.
inline const Provider<std::shared_ptr<InAppNotificationController>>
    inAppNotificationControllerProvider{"inAppNotificationControllerProvider", [](Ref) {
                                            return std::make_shared<InAppNotificationController>();
                                        }};

}  // namespace velqor
