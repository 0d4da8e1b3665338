#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

namespace velqor::bench {

// CPU time in seconds that this process's threads named `name` have run
// (from the scheduler's own count, in nanoseconds).
inline double threadCpuSeconds(const std::string& name) {
    double total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return 0;
    }
    while (const dirent* entry = readdir(tasks)) {
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(folder + "/comm");
        std::string seen;
        std::getline(comm, seen);
        if (seen != name) {
            continue;
        }
        std::ifstream schedstat(folder + "/schedstat");
        double nanoseconds = 0;
        schedstat >> nanoseconds;
        total += nanoseconds / 1e9;
    }
    closedir(tasks);
    return total;
}

}  // namespace velqor::bench
