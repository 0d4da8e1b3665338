#pragma once

#include <QString>
#include <tl/expected.hpp>

namespace velqor {

// Profile and work files hold proxy credentials: the configs directory is
// readable by its owner only (0700) and so is every file written there (0600).
class PrivateFiles {
  public:
    // Creates the directory (and its parents) when missing and sets mode 0700
    // on it, tightening an existing one. The error is a short text.
    static tl::expected<void, QString> ensureDirectory(const QString& path);
    // Sets mode 0600 on an existing file.
    static tl::expected<void, QString> restrictFile(const QString& path);
};

}  // namespace velqor
