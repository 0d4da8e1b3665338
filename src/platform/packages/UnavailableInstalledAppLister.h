#pragma once

#include "platform/packages/InstalledAppLister.h"

namespace velqor::platform {

// Linux has no package names that a per-application proxy could act on:
// every request fails with kMessage.
class UnavailableInstalledAppLister : public InstalledAppLister {
  public:
    static constexpr const char* kMessage =
        "installed applications cannot be listed on this platform";

    tl::expected<QStringList, QString> installedPackageNames() override;
};

}  // namespace velqor::platform
