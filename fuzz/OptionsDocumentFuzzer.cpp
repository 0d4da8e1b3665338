// The options document read from JSON text, and written back.
#include "FuzzInput.h"
#include "platform/json/BoundedJson.h"
#include "singbox/model/SingboxConfigOption.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = velqor::platform::BoundedJson::parseOrdered(velqor::fuzz::asText(data, size));
    if (!json) {
        return 0;
    }
    if (const auto options = velqor::SingboxConfigOption::fromJson(*json)) {
        (void)options->toJson();
    }
    return 0;
}
