// The library's C entry, as the app calls it: eight arguments, a result text
// that is "" on success and the error otherwise. The result belongs to the
// library; the caller does not free it.

#include <cstring>
#include <exception>
#include <string>

#include "service/CoreSetup.h"

extern "C" __attribute__((visibility("default"))) char* setup(char* baseDir, char* workingDir,
                                                              char* tempDir, int mode, char* listen,
                                                              char* secret, long long reserved,
                                                              unsigned char debug) {
    static char empty[] = "";
    std::string error;
    try {
        error = velqor::proxycore::CoreSetup::run(baseDir, workingDir, tempDir, mode, listen,
                                                  secret, reserved, debug != 0);
    } catch (const std::exception& e) {
        error = std::string("setup failed: ") + e.what();
    } catch (...) {
        error = "setup failed";
    }
    if (error.empty()) {
        return empty;
    }
    return strdup(error.c_str());
}
