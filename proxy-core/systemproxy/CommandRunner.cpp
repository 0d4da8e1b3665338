/*
 * Runs one child process and gathers what it prints. `run` opens one pipe for output and one for
 * errors, spawns the program on them, polls both until end of file or the time limit, then reaps
 * the child for its exit status. CommandPipe owns the descriptors, so an early return closes
 * whatever is still open.
 */
#include "systemproxy/CommandRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace velqor::proxycore {

namespace {

// Both ends close on exec; the child gets its end through dup2, which clears
// that flag on the copy.
struct CommandPipe {
    int read = -1;
    int write = -1;

    bool open() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        read = ends[0];
        write = ends[1];
        return true;
    }
    // Resetting to -1 makes a second close harmless, and poll ignores a negative descriptor, so
    // the loop in `run` can go on with the other pipe alone.
    void closeRead() {
        if (read >= 0) {
            ::close(read);
            read = -1;
        }
    }
    void closeWrite() {
        if (write >= 0) {
            ::close(write);
            write = -1;
        }
    }
    ~CommandPipe() {
        closeRead();
        closeWrite();
    }
};

}  // namespace

CommandRunner::Outcome CommandRunner::run(const std::vector<std::string>& arguments,
                                          std::chrono::milliseconds limit) {
    Outcome outcome;
    if (arguments.empty()) {
        outcome.error = "no program given";
        return outcome;
    }
    CommandPipe out;
    CommandPipe err;
    if (!out.open() || !err.open()) {
        outcome.error = std::string("pipe: ") + std::strerror(errno);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input gets end of file at once instead of waiting on the parent's.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

    // Borrows the characters of `arguments`, which outlive the spawn; the list must end in a null
    // pointer.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends: while a copy is open, reads never reach end of file and
    // the loop would run to the limit.
    out.closeWrite();
    err.closeWrite();
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        outcome.error = arguments[0] + ": " + std::strerror(spawned);
        return outcome;
    }
    outcome.started = true;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<char, 4096> buffer{};
    while (out.read >= 0 || err.read >= 0) {
        // Worked out afresh each round, so steady output cannot stretch the limit. The cast cuts
        // fractions: 0.4 ms left becomes 0 and counts as expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.error =
                arguments[0] + " did not finish within " + std::to_string(limit.count()) + " ms";
            kill(pid, SIGKILL);
            break;
        }
        std::array<pollfd, 2> watched{pollfd{out.read, POLLIN, 0}, pollfd{err.read, POLLIN, 0}};
        const int ready = poll(watched.data(), watched.size(), static_cast<int>(left.count()));
        // After an interrupted poll revents are still zero, so both pipes are skipped and the wait
        // resumes with the time left.
        if (ready < 0 && errno != EINTR) {
            outcome.error = std::string("poll: ") + std::strerror(errno);
            kill(pid, SIGKILL);
            break;
        }
        for (std::size_t i = 0; i < watched.size(); ++i) {
            // A hang-up is reported without being asked for; the read then fetches remaining data
            // or returns 0, which closes this end.
            if (watched[i].fd < 0 || watched[i].revents == 0) {
                continue;
            }
            CommandPipe& pipe = i == 0 ? out : err;
            std::string& text = i == 0 ? outcome.out : outcome.err;
            const ssize_t count = ::read(pipe.read, buffer.data(), buffer.size());
            if (count > 0) {
                text.append(buffer.data(), static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                pipe.closeRead();
            }
        }
    }
    // Reached after a kill too, so the child does not stay behind as a zombie.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace velqor::proxycore
