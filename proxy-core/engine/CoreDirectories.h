#pragma once

#include <string>

namespace velqor::proxycore {

// The three directories `setup` receives, in its argument order.
struct CoreDirectories {
    std::string baseDir;
    std::string workingDir;
    std::string tempDir;
};

}  // namespace velqor::proxycore
