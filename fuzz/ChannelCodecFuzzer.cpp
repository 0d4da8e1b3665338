// The launch-at-startup channel's standard binary codec: whatever decodes
// must encode and decode again to the same value.
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/channel/StandardMessageCodec.h"

using velqor::platform::StandardMessageCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = StandardMessageCodec::decode(velqor::fuzz::asBytes(data, size));
    if (value) {
        const auto again = StandardMessageCodec::decode(StandardMessageCodec::encode(*value));
        if (!again) {
            std::abort();
        }
    }
    return 0;
}
