#pragma once

#include <nlohmann/json.hpp>

#include "features/app_update/model/RemoteVersionEntity.h"

namespace velqor {

// Reads one release object of the release feed. Of the object only
// "tag_name", "prerelease", "published_at" and "html_url" are read.
//
// The tag: a leading "v" is dropped, everything from the first "-" on is
// cut off, the rest splits at "+" into the version and the build number
// (further pieces dropped). The flavour suffix ".prod" or then ".dev" is
// looked for at the end of the version and then of the build number; the
// first hit is removed and names the flavour (prod when none matches).
class GithubReleaseParser {
  public:
    // Throws std::runtime_error when a member is missing or of another JSON
    // type, or "published_at" is not an ISO-8601 date and time.
    static RemoteVersionEntity parse(const nlohmann::json& release);
};

}  // namespace velqor
