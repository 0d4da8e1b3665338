#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace velqor::proxycore {

// A profile's stored configuration on disk.
class ConfigurationFile {
  public:
    struct Read {
        std::optional<std::string> content;  // none when it could not be read
        std::string error;                   // why not, in the words of `open`
    };

    // The whole file at `path`, read with one allocation of its size.
    static Read read(const std::string& path);

    // Writes `configuration` indented by two spaces (as dump(2) gives it) to
    // `path` through a temporary file beside it and a rename; the file is
    // its owner's only from the moment it exists (profiles hold
    // credentials). The text is streamed to the file, never held whole: a
    // configuration may carry megabytes from a profile. Empty on success,
    // else why not.
    static std::string writeAtomically(const std::string& path,
                                       const nlohmann::ordered_json& configuration);
};

}  // namespace velqor::proxycore
