#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "systemproxy/DesktopProxySetting.h"
#include "tvcore.pb.h"

namespace velqor::proxycore {

// Points the desktop's proxy setting at the local mixed port while the core
// runs in the system-proxy mode, and puts back what was there. What it
// replaces is kept in the working directory (`system-proxy.json`, owner
// only) before anything is changed, so that a run which ended without
// putting it back (a crash, a kill) is undone at the next set-up or start.
// A key is put back only while it still holds what was set here: a change
// the user made meanwhile stays. Thread-safe.
class SystemProxy {
  public:
    using Log = std::function<void(tvcore::LogLevel, const std::string&)>;

    static constexpr const char* fileName = "system-proxy.json";

    explicit SystemProxy(std::shared_ptr<DesktopProxySetting> setting);
    // Puts the setting back if it is still engaged.
    ~SystemProxy();
    SystemProxy(const SystemProxy&) = delete;
    SystemProxy& operator=(const SystemProxy&) = delete;

    void setWorkingDir(const std::string& workingDir);

    // Undoes what an earlier run left behind, unless this one has the
    // setting engaged.
    void recover(const Log& log);
    // Points the desktop at 127.0.0.1:`port` for HTTP, HTTPS and SOCKS in the
    // manual mode. Where the desktop has no such setting, or what it
    // replaces cannot be kept, it logs one warning and changes nothing; once
    // the process has begun to exit it changes nothing either.
    void engage(int port, const Log& log);
    // Puts back what `engage` replaced; nothing when not engaged.
    void release(const Log& log);

    bool engaged() const;

  private:
    struct Backup {
        int port = 0;
        std::vector<DesktopSettingEntry> replaced;
    };

    // Each needs mutex_ held.
    std::string backupPathLocked() const;
    std::optional<Backup> loadBackupLocked(const Log& log) const;
    // False when it could not; the backup then stays.
    bool restoreLocked(const Backup& backup, const Log& log);

    mutable std::mutex mutex_;
    std::shared_ptr<DesktopProxySetting> setting_;
    std::string workingDir_;
    std::optional<Backup> engaged_;
};

}  // namespace velqor::proxycore
