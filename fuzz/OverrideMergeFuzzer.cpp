// A profile's override text merged into an options document.
#include "FuzzInput.h"
#include "features/settings/data/OptionsOverride.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Parsed on the first call only.
    static const auto sample = nlohmann::ordered_json::parse(
        R"({"mixed-port":12334,"smart-proxy-domains":["a","b"],)"
        R"("warp":{"enable":false,"mode":"warp_over_proxy","noise":"1-3","x":{"y":{}}},)"
        R"("region":"other"})");
    // The merge gets its own copy, so the static sample stays as parsed and each input starts from
    // the same document, whatever ran before.
    auto map = sample;
    (void)velqor::OptionsOverride::apply(map, velqor::fuzz::asQString(data, size));
    return 0;
}
