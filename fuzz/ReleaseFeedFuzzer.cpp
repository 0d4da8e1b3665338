// The release feed of the release check: any bytes as the list of releases,
// read as the release check reads it (each release until the first that is
// not a pre-release), with every version compared as the prompt compares it.
#include <cstdlib>
#include <stdexcept>

#include "FuzzInput.h"
#include "features/app_update/data/GithubReleaseParser.h"
#include "features/app_update/model/SemanticVersion.h"
#include "platform/json/BoundedJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velqor;
    const auto feed = platform::BoundedJson::parse(fuzz::asText(data, size));
    if (!feed || !feed->is_array()) {
        return 0;
    }
    const auto current = SemanticVersion::parse(QStringLiteral("1.2.3"));
    for (const auto& element : *feed) {
        try {
            const auto release = GithubReleaseParser::parse(element);
            (void)release.toString();
            (void)release.presentVersion();
            if (const auto version = SemanticVersion::parse(release.version)) {
                (void)(*version <=> *current);
            }
            if (!release.preRelease) {
                break;
            }
        } catch (const std::runtime_error&) {
            break;  // the check fails with this error
        }
    }
    return 0;
}
