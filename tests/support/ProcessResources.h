#pragma once

#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velqor::testing {

// The entries of a /proc directory of this process whose names are numbers
// (descriptors in fd, threads in task), without the one used to read it.
inline std::vector<int> numberedProcEntries(const char* path) {
    std::vector<int> found;
    DIR* directory = opendir(path);
    if (directory == nullptr) {
        return found;
    }
    const int own = dirfd(directory);
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const int number = std::atoi(name.c_str());
        if (number != own || std::string(path) != "/proc/self/fd") {
            found.push_back(number);
        }
    }
    closedir(directory);
    return found;
}

// The descriptors this process has open.
inline std::vector<int> openDescriptors() {
    return numberedProcEntries("/proc/self/fd");
}

// How many threads this process runs.
inline std::size_t threadCount() {
    return numberedProcEntries("/proc/self/task").size();
}

}  // namespace velqor::testing
