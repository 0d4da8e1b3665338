/*
 * Chooses the desktop's proxy class from XDG_CURRENT_DESKTOP; an unset variable leads to
 * GSettings.
 */
#include "systemproxy/DesktopProxySettingFactory.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "systemproxy/GSettingsProxySetting.h"
#include "systemproxy/KioProxySetting.h"

namespace velqor::proxycore {

std::shared_ptr<DesktopProxySetting> DesktopProxySettingFactory::forThisDesktop() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktop != nullptr && namesKde(desktop)) {
        return std::make_shared<KioProxySetting>();
    }
    return std::make_shared<GSettingsProxySetting>();
}

// Compares whole names, ignoring case: "ubuntu:kde" matches at its second part, "KDE5" does not,
// and an empty value gives false.
bool DesktopProxySettingFactory::namesKde(const std::string& currentDesktop) {
    std::istringstream names(currentDesktop);
    for (std::string name; std::getline(names, name, ':');) {
        // Taking unsigned char matters: toupper is undefined for negative values other than EOF.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name == "KDE") {
            return true;
        }
    }
    return false;
}

}  // namespace velqor::proxycore
