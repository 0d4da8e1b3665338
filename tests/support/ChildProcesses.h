/*
 * Walks the numbered folders of /proc and keeps those whose stat line names this process as parent
 * and the wanted command.
 */
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velqor::testing {

// The process ids of this process's children whose command is `name`
// (live ones and those not yet reaped), from /proc.
inline std::vector<pid_t> childProcesses(const std::string& name) {
    std::vector<pid_t> found;
    const pid_t self = getpid();
    std::error_code error;
    // With the error code, an unreadable /proc gives an empty result instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may vanish between the listing and this read; it is skipped.
        if (!std::getline(stat, line)) {
            continue;
        }
        // pid (comm) state ppid ...
        const auto open = line.find('(');
        // A command may itself contain brackets, so the last one closes it: "12 (a) b) S 7" gives
        // "a) b", then state S and parent 7.
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        // Linux cuts this name to 15 characters, so a longer `name` finds nothing.
        const std::string comm = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == self && comm == name) {
            found.push_back(static_cast<pid_t>(std::stoi(id)));
        }
    }
    return found;
}

}  // namespace velqor::testing
