#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "core/utils/EnumKeys.h"
#include "core/utils/EnumNames.h"

namespace velqor {

// How traffic reaches the core: its local proxy only, the system's proxy
// settings pointed at it, or a full-system tunnel (`tun`, stored as "vpn").
enum class ServiceMode { proxy, systemProxy, tun };

template <>
struct EnumNames<ServiceMode> {
    static constexpr std::string_view typeName = "ServiceMode";
    static constexpr std::array entries{
        std::pair{ServiceMode::proxy, std::string_view("proxy")},
        std::pair{ServiceMode::systemProxy, std::string_view("systemProxy")},
        std::pair{ServiceMode::tun, std::string_view("tun")},
    };
};

template <>
struct EnumKeys<ServiceMode> {
    static constexpr std::array entries{
        std::pair{ServiceMode::proxy, std::string_view("proxy")},
        std::pair{ServiceMode::systemProxy, std::string_view("system-proxy")},
        std::pair{ServiceMode::tun, std::string_view("vpn")},
    };
};

}  // namespace velqor
