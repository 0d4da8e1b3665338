#pragma once

#include <cstdint>

namespace velqor::platform {

// The number of files the process may hold open (RLIMIT_NOFILE). Desktop
// sessions start programs at a soft limit of 1024 under a far higher hard
// one; the app raises its soft limit to the hard one at its start, so that
// the UI, the database, the logs, the core's local proxy and its engine
// (a child, which inherits the limit) all draw on the larger one.
struct DescriptorLimit {
    std::uint64_t soft = 0;
    std::uint64_t hard = 0;

    // The limit now.
    static DescriptorLimit current();
    // Raises the soft limit to the hard one and gives the limit after it.
    // Only system calls: safe in a child between fork and exec.
    static DescriptorLimit raiseToHard();
};

}  // namespace velqor::platform
