#pragma once

#include <QString>
#include <optional>

namespace velqor::platform {

// Where the running application listens for hand-offs: in the user's runtime
// folder ($XDG_RUNTIME_DIR), else in a folder of this user's own (0700)
// under the temp folder. None when no such private folder can be had (a
// folder of that name owned by someone else, or a link in its place).
class HandOffSocketPath {
  public:
    static constexpr const char* socketName = "velqor.sock";

    static std::optional<QString> resolve();
    // The private folder under `tempDir` for user `userId`, made when
    // missing and tightened to 0700 when it is ours.
    static std::optional<QString> privateTempFolder(const QString& tempDir, quint32 userId);
};

}  // namespace velqor::platform
