#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velqor::proxycore {

// Standard Base64; decoding also takes the URL-safe alphabet, missing padding
// and embedded white space.
struct Base64 {
    static std::string encode(std::string_view bytes);
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace velqor::proxycore
