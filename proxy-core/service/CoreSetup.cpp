/*
 * Starts the process's single CoreServer or updates the one already running. `run` records its
 * arguments for tests, checks them, then takes the mutex that guards the server pointer. Under it,
 * a server on the same address is reconfigured in place; otherwise a new one is created, started
 * and only then stored. Failures it detects come back as text, and an empty string means success.
 */
#include "service/CoreSetup.h"

#include <mutex>

#include "service/CoreServer.h"
#include "testing/TestHooks.h"

namespace velqor::proxycore {

namespace {

std::mutex& setupMutex() {
    static std::mutex mutex;
    return mutex;
}

// Deliberately never destroyed: the library stays loaded until the process
// ends, and so does its server.
CoreServer*& processServer() {
    static CoreServer* server = nullptr;
    return server;
}

// Lets the record be built before the null checks, as making a std::string from a null pointer is
// undefined. Null and empty look alike there.
std::string text(const char* value) {
    return value == nullptr ? std::string() : value;
}

}  // namespace

std::string CoreSetup::run(const char* baseDir, const char* workingDir, const char* tempDir,
                           int mode, const char* listen, const char* secret, long long reserved,
                           bool debug) {
    nlohmann::ordered_json call;
    call["baseDir"] = text(baseDir);
    call["workingDir"] = text(workingDir);
    call["tempDir"] = text(tempDir);
    call["mode"] = mode;
    call["listen"] = text(listen);
    call["reserved"] = reserved;
    call["debug"] = debug;
    TestHooks::record("setup", call);

    if (const auto error = TestHooks::setupError()) {
        return *error;
    }
    if (baseDir == nullptr || workingDir == nullptr || tempDir == nullptr || listen == nullptr ||
        secret == nullptr) {
        return "setup: missing argument";
    }
    if (*listen == '\0' || *workingDir == '\0') {
        return "setup: listen address and working directory are required";
    }
    if (*secret == '\0') {
        return "setup: a secret is required";
    }
    CoreDirectories directories{baseDir, workingDir, tempDir};

    // Held until return, so two set-ups at once cannot both find no server and create one each.
    std::lock_guard lock(setupMutex());
    auto*& server = processServer();
    if (server != nullptr) {
        // Compared as text: another spelling of the same address counts as a different one.
        if (server->address() != listen) {
            return "core is already serving on " + server->address();
        }
        server->engine().configure(std::move(directories), debug);
        server->authorizer().setSecret(secret);
        return {};
    }
    if (TestHooks::setupWithoutServer()) {
        return {};
    }
    auto created = std::make_unique<CoreServer>(std::move(directories), debug, secret);
    // On failure `created` destroys the server and the stored pointer stays null, so a later call
    // can try again.
    if (auto error = created->start(listen); !error.empty()) {
        return error;
    }
    created->engine().log(tvcore::INFO, "tavrin-core serving on " + created->address());
    server = created.release();
    return {};
}

}  // namespace velqor::proxycore
