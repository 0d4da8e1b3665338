#pragma once

#include <string>

namespace velqor::proxycore {

// The work behind the library's `setup` export: starts the process-wide core
// server on `listen`, or finds it already serving there. Returns "" once the
// server accepts, otherwise the error text. The server lives until the process
// ends (the library is never unloaded). The core service answers only calls
// that carry `secret` (the latest set-up's); it is never logged or recorded.
struct CoreSetup {
    static std::string run(const char* baseDir, const char* workingDir, const char* tempDir,
                           int mode, const char* listen, const char* secret, long long reserved,
                           bool debug);
};

}  // namespace velqor::proxycore
