/*
 * Puts the desktop's proxy keys on a local port and later restores them, with a JSON copy of the
 * earlier values on disk that outlives the process. engage() saves the current values and then
 * writes its own; release() and recover() both end in restoreLocked(), the first with the copy in
 * memory, the second with the one read from the file. One mutex per instance serialises these
 * calls, and the helpers named Locked expect it to be held. A process-wide list of instances lets
 * an exit handler release what is still engaged.
 */
#include "systemproxy/SystemProxy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/CoreJson.h"

namespace velqor::proxycore {

namespace {

namespace fs = std::filesystem;

const std::string kLoopback = "127.0.0.1";

// Live instances, put back when the process exits without stopping the core
// (the library is never unloaded and its server never destroyed). Every one
// is listed, engaged or not: one may be engaging on another thread right
// then, and its release waits for that; none engages afterwards.
std::mutex& liveRegistryMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<SystemProxy*>& liveRegistry() {
    static std::vector<SystemProxy*> instances;
    return instances;
}
std::atomic<bool>& processExiting() {
    static std::atomic<bool> exiting{false};
    return exiting;
}
void releaseLiveAtExit() {
    // Set before any release. An engage() that takes its mutex after the release sees the flag and
    // returns; one already past that check still holds the mutex, so release() waits for it and
    // then undoes it.
    processExiting() = true;
    std::vector<SystemProxy*> instances;
    {
        std::lock_guard lock(liveRegistryMutex());
        instances = liveRegistry();
    }
    for (auto* instance : instances) {
        instance->release({});
    }
}
void registerLive(SystemProxy* instance) {
    static std::once_flag atExit;
    // The registry and the flag exist before the exit handler is
    // registered, so they are destroyed only after the handler has run.
    processExiting();
    std::lock_guard lock(liveRegistryMutex());
    auto& instances = liveRegistry();
    std::call_once(atExit, [] { std::atexit(releaseLiveAtExit); });
    instances.push_back(instance);
}
void unregisterLive(SystemProxy* instance) {
    std::lock_guard lock(liveRegistryMutex());
    auto& instances = liveRegistry();
    instances.erase(std::remove(instances.begin(), instances.end(), instance), instances.end());
}

void note(const SystemProxy::Log& log, tvcore::LogLevel level, const std::string& message) {
    // An empty Log is allowed and drops the message; the exit handler and the destructor pass one.
    if (log) {
        log(level, message);
    }
}

// Replaces `path` with `content` through a temporary file beside it, both
// readable by the owner alone.
std::string writeOwnerOnlyFile(const std::string& path, const std::string& content) {
    // A folder that cannot be created is not reported here: the open below then fails and gives
    // the reason.
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // The temporary file lies in the target's own folder because rename() cannot move a file
    // across file systems.
    const std::string temporary = path + ".write-" + std::to_string(random());
    // O_EXCL turns a name that already exists into an error instead of writing into that file, and
    // the mode applies from creation, so the content is at no moment readable by other users.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return "write " + path + ": " + std::strerror(errno);
    }
    std::size_t written = 0;
    while (written < content.size()) {
        // write() may take only a part. With 500 bytes and a first count of 200, the next call
        // starts at offset 200 with 300 left.
        const ssize_t count = ::write(fd, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // Saved before close() and unlink(), which may overwrite errno.
            const std::string error = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return "write " + path + ": " + error;
        }
        written += static_cast<std::size_t>(count);
    }
    // Synced before the rename, so that after a crash the final name does not stand for content
    // that never reached the disk.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string error = std::strerror(errno);
        ::unlink(temporary.c_str());
        return "write " + path + ": " + error;
    }
    // An empty string means success; engage() takes any text as the reason for giving up.
    return {};
}

}  // namespace

SystemProxy::SystemProxy(std::shared_ptr<DesktopProxySetting> setting)
    : setting_(std::move(setting)) {
    registerLive(this);
}

SystemProxy::~SystemProxy() {
    release({});
    unregisterLive(this);
}

void SystemProxy::setWorkingDir(const std::string& workingDir) {
    std::lock_guard lock(mutex_);
    // An engaged setting keeps its backup where it was written.
    if (!engaged_) {
        workingDir_ = workingDir;
    }
}

bool SystemProxy::engaged() const {
    std::lock_guard lock(mutex_);
    return engaged_.has_value();
}

void SystemProxy::recover(const Log& log) {
    std::lock_guard lock(mutex_);
    if (engaged_) {
        return;
    }
    // Needs setWorkingDir() first, since without a folder there is no backup to find. The result
    // of the put-back is not needed: when it fails, the file stays for a later recover() or
    // engage().
    if (const auto backup = loadBackupLocked(log)) {
        note(log, tvcore::INFO, "putting back the system proxy an earlier run left set");
        restoreLocked(*backup, log);
    }
}

void SystemProxy::engage(int port, const Log& log) {
    std::lock_guard lock(mutex_);
    if (processExiting()) {
        return;  // the exit handler has put every setting back
    }
    const auto skip = [&](const std::string& why) {
        note(log, tvcore::WARNING,
             "system proxy not set (" + why + "); the local proxy on port " + std::to_string(port) +
                 " works as before");
    };
    // What is kept must be the user's own setting, never one set here.
    bool putBack = true;
    // Changing ports goes through a full put-back. Going from 2080 to 2081, the keys still on 2080
    // are restored first, so the read further down finds the user's values and not 2080.
    if (engaged_) {
        putBack = restoreLocked(*engaged_, log);
        // Reset even when the put-back failed: the backup file is still there then, and the next
        // engage() or recover() loads it.
        engaged_.reset();
    } else if (const auto left = loadBackupLocked(log)) {
        note(log, tvcore::INFO, "putting back the system proxy an earlier run left set");
        putBack = restoreLocked(*left, log);
    }
    if (!putBack) {
        return skip("the earlier setting is not put back yet");
    }
    if (workingDir_.empty()) {
        return skip("no working directory to keep the current setting in");
    }
    const auto wanted = setting_->pointedAt(port);
    const auto current = setting_->read(wanted);
    if (!current) {
        return skip(current.error());
    }
    // Reaching this point means that no earlier backup is pending: it was restored, dropped as
    // unreadable or never there. Overwriting the file therefore loses nothing.
    Backup backup{port, *current};
    nlohmann::ordered_json document;
    document["port"] = port;
    document["replaced"] = nlohmann::ordered_json::array();
    for (const auto& entry : backup.replaced) {
        document["replaced"].push_back(
            {{"schema", entry.schema}, {"key", entry.key}, {"value", entry.value}});
    }
    if (const auto error = writeOwnerOnlyFile(backupPathLocked(), document.dump(2) + "\n");
        !error.empty()) {
        return skip(error);
    }
    if (const auto written = setting_->write(wanted); !written) {
        // A failed write may have changed some of the keys already. This puts back those that hold
        // the new values and removes the file, or keeps it if that fails as well.
        restoreLocked(backup, log);
        return skip(written.error());
    }
    // Filled only after the write succeeded, so engaged() does not report a set-up that was
    // skipped.
    engaged_ = std::move(backup);
    note(log, tvcore::INFO, "system proxy set to " + kLoopback + ":" + std::to_string(port));
}

void SystemProxy::release(const Log& log) {
    std::lock_guard lock(mutex_);
    if (!engaged_) {
        return;
    }
    restoreLocked(*engaged_, log);
    engaged_.reset();
}

std::string SystemProxy::backupPathLocked() const {
    // Joining an empty folder with the file name would give a path relative to the current
    // directory, so the empty string stands for "no backup possible" and callers test for it.
    return workingDir_.empty() ? std::string() : (fs::path(workingDir_) / fileName).string();
}

std::optional<SystemProxy::Backup> SystemProxy::loadBackupLocked(const Log& log) const {
    const std::string path = backupPathLocked();
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Backup backup;
    try {
        const auto parsed = CoreJson::parse(text.str());
        if (!parsed.ok()) {
            // Thrown so that a parse error ends in the same catch as a missing key or a wrong
            // type.
            throw std::runtime_error(parsed.error);
        }
        const auto& document = parsed.value;
        backup.port = document.at("port").get<int>();
        for (const auto& entry : document.at("replaced")) {
            backup.replaced.push_back(DesktopSettingEntry{entry.at("schema").get<std::string>(),
                                                          entry.at("key").get<std::string>(),
                                                          entry.at("value").get<std::string>()});
        }
    } catch (const std::exception&) {
        note(log, tvcore::WARNING, "dropping an unreadable " + std::string(fileName));
        // Removed so that the same broken file is not met again at the next set-up or start.
        fs::remove(path, error);
        return std::nullopt;
    }
    return backup;
}

bool SystemProxy::restoreLocked(const Backup& backup, const Log& log) {
    // The backup holds the port but not the values that were set; pointedAt() with the same port
    // yields them again for the comparison below.
    const auto ours = setting_->pointedAt(backup.port);
    const auto current = setting_->read(ours);
    if (!current) {
        // The backup stays for the next set-up or start.
        note(log, tvcore::WARNING, "system proxy not put back (" + current.error() + ")");
        return false;
    }
    // Mode first, so the desktop stops using the port before its hosts change.
    std::vector<DesktopSettingEntry> putBack;
    // This is the reverse of the order pointedAt() gives: entries A, B, C are put back as C, B, A.
    for (auto it = ours.rbegin(); it != ours.rend(); ++it) {
        const bool stillOurs = std::find(current->begin(), current->end(), *it) != current->end();
        const auto original = std::find_if(
            backup.replaced.begin(), backup.replaced.end(),
            [&](const auto& entry) { return entry.schema == it->schema && entry.key == it->key; });
        // An entry that no longer equals ours was changed since and is left out, as is one the
        // backup has no earlier value for. The list may end up empty, and the backup then still
        // counts as done with.
        if (stillOurs && original != backup.replaced.end()) {
            putBack.push_back(*original);
        }
    }
    if (const auto written = setting_->write(putBack); !written) {
        note(log, tvcore::WARNING, "system proxy not put back (" + written.error() + ")");
        return false;
    }
    std::error_code ignored;
    // Removed only after the write succeeded; earlier, a failed write would leave nothing to try
    // again from.
    fs::remove(backupPathLocked(), ignored);
    note(log, tvcore::INFO, "system proxy put back");
    return true;
}

}  // namespace velqor::proxycore
