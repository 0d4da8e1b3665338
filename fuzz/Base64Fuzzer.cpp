// Base64 text of subscriptions, decoded leniently.
#include "FuzzInput.h"
#include "utils/SafeDecodeBase64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)velqor::safeDecodeBase64(velqor::fuzz::asQString(data, size));
    return 0;
}
