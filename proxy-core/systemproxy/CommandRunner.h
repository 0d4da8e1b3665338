#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace velqor::proxycore {

// Runs a short-lived program found on PATH with the process's environment
// and collects what it prints. Safe to call from any thread of a process
// with many: the child is spawned, never forked with the parent's locks.
class CommandRunner {
  public:
    struct Outcome {
        bool started = false;  // false: the program could not be run (see `error`)
        int exitCode = -1;     // -1 when it did not exit normally
        std::string out;
        std::string err;
        std::string error;  // why it did not start, or did not end in time

        bool succeeded() const { return started && exitCode == 0 && error.empty(); }
    };

    // A program still running after `limit` is killed and reported as such.
    static Outcome run(const std::vector<std::string>& arguments,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
};

}  // namespace velqor::proxycore
