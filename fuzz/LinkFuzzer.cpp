// Subscription links and deep links of the proxy-client schemes.
#include "FuzzInput.h"
#include "utils/LinkParser.h"

// Compares no results, so only a crash while parsing or generating fails an input; the generator
// gets parsed fields and also the raw text, as both arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString link = velqor::fuzz::asQString(data, size);
    if (const auto parsed = velqor::LinkParser::parse(link)) {
        (void)velqor::LinkParser::generateSubShareLink(parsed->url, parsed->name);
    }
    (void)velqor::LinkParser::deep(link);
    (void)velqor::LinkParser::generateSubShareLink(link, link);
    return 0;
}
