#pragma once

#include <string>
#include <tl/expected.hpp>
#include <vector>

namespace velqor::proxycore {

// One key of the desktop's proxy setting and its value, in the text form the
// desktop's own tools print and take (GNOME: GVariant text, 'manual' and
// 12334; KDE: see KioProxySetting).
struct DesktopSettingEntry {
    std::string schema;
    std::string key;
    std::string value;

    bool operator==(const DesktopSettingEntry&) const = default;
};

// The desktop's proxy setting. `read` fills in the values of the keys it is
// given; an error text says why the desktop has no such setting (no tool, no
// schema). `write` sets the entries in order and stops at the first failure.
class DesktopProxySetting {
  public:
    virtual ~DesktopProxySetting() = default;

    // The keys that point the desktop at 127.0.0.1:`port` for HTTP, HTTPS
    // and SOCKS in its manual mode, with their values; the mode last, so
    // that the desktop never points at half-written hosts.
    virtual std::vector<DesktopSettingEntry> pointedAt(int port) const = 0;

    virtual tl::expected<std::vector<DesktopSettingEntry>, std::string> read(
        const std::vector<DesktopSettingEntry>& keys) = 0;
    virtual tl::expected<void, std::string> write(
        const std::vector<DesktopSettingEntry>& entries) = 0;
};

}  // namespace velqor::proxycore
