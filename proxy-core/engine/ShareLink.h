#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace velqor::proxycore {

// One share link of a profile (vless://, vmess://, trojan://, ss://,
// hysteria2://, tuic://, wireguard://, socks:// and their short forms) as
// an outbound of the stored configuration.
class ShareLink {
  public:
    // The outbound `line` describes; none when it is no link of a known
    // scheme or lacks what its kind needs.
    static std::optional<nlohmann::ordered_json> read(std::string_view line);
};

}  // namespace velqor::proxycore
