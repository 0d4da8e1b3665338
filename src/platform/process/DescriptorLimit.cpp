/*
 * Reads and raises the limit through getrlimit and setrlimit. Going up to the hard limit needs no
 * privilege, and the limit is read again afterwards, so a refused raise shows in the answer.
 */
#include "platform/process/DescriptorLimit.h"

#include <sys/resource.h>

namespace velqor::platform {

DescriptorLimit DescriptorLimit::current() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return {static_cast<std::uint64_t>(limit.rlim_cur), static_cast<std::uint64_t>(limit.rlim_max)};
}

DescriptorLimit DescriptorLimit::raiseToHard() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    return current();
}

}  // namespace velqor::platform
