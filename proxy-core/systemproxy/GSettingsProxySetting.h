#pragma once

#include <string>

#include "systemproxy/DesktopProxySetting.h"

namespace velqor::proxycore {

// GNOME's proxy setting through the `gsettings` tool, with whatever back end
// the session uses (GSETTINGS_BACKEND picks another, as tests do). Keys are
// read in one listing of each schema; the listing's other keys (a stored
// proxy password among them) are dropped unread.
class GSettingsProxySetting : public DesktopProxySetting {
  public:
    std::vector<DesktopSettingEntry> pointedAt(int port) const override;
    static std::vector<DesktopSettingEntry> keysPointedAt(int port);
    tl::expected<std::vector<DesktopSettingEntry>, std::string> read(
        const std::vector<DesktopSettingEntry>& keys) override;
    tl::expected<void, std::string> write(const std::vector<DesktopSettingEntry>& entries) override;
};

}  // namespace velqor::proxycore
