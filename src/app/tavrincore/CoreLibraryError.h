#pragma once

#include <stdexcept>
#include <string>

namespace velqor {

// The core library could not be opened, or lacks its `setup` export.
class CoreLibraryError : public std::runtime_error {
  public:
    explicit CoreLibraryError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace velqor
