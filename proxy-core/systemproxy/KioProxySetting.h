#pragma once

#include <string>

#include "systemproxy/DesktopProxySetting.h"

namespace velqor::proxycore {

// KDE Plasma's proxy setting: the "Proxy Settings" group of `kioslaverc`,
// read and written with KDE's own `kreadconfig5`/`kwriteconfig5` (package
// libkf5config-bin; Plasma 6's `kreadconfig6`/`kwriteconfig6` where both
// are on the PATH), in the session's config folder (XDG_CONFIG_HOME). After
// every write, running KDE programs are told to read it again with KIO's
// D-Bus signal, sent by `dbus-send`.
//
// Values: "=" followed by the value as the tools print it, or "" for a key
// the file does not hold (written back by deleting the key), so that what
// was there is put back exactly.
class KioProxySetting : public DesktopProxySetting {
  public:
    static constexpr const char* file = "kioslaverc";
    static constexpr const char* group = "Proxy Settings";

    std::vector<DesktopSettingEntry> pointedAt(int port) const override;
    tl::expected<std::vector<DesktopSettingEntry>, std::string> read(
        const std::vector<DesktopSettingEntry>& keys) override;
    tl::expected<void, std::string> write(const std::vector<DesktopSettingEntry>& entries) override;

  private:
    struct Tools {
        std::string read;
        std::string write;
        bool plasma6 = false;
    };
    static Tools tools();
    static void announce(const Tools& tools);
};

}  // namespace velqor::proxycore
