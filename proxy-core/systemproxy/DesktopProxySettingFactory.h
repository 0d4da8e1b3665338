#pragma once

#include <memory>
#include <string>

#include "systemproxy/DesktopProxySetting.h"

namespace velqor::proxycore {

// The proxy setting of the desktop this process runs on: KDE Plasma's
// (KioProxySetting) where XDG_CURRENT_DESKTOP names KDE, GNOME's
// (GSettingsProxySetting) everywhere else; on a desktop that has neither
// tool, setting it logs one warning and changes nothing.
class DesktopProxySettingFactory {
  public:
    static std::shared_ptr<DesktopProxySetting> forThisDesktop();
    // Whether a XDG_CURRENT_DESKTOP value (a colon-separated list) names KDE.
    static bool namesKde(const std::string& currentDesktop);
};

}  // namespace velqor::proxycore
