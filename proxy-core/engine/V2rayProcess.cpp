/*
 * Runs one v2ray child from a dedicated supervisor thread. start and stop do not touch the child
 * themselves: they leave a command, wake the thread through an eventfd and wait on a condition
 * variable until it is done. The thread forks, feeds the configuration through standard input,
 * reads the merged output and reaps the child; the end of that output is what tells it the child
 * is gone. Handlers run on this thread with the mutex released, so they must not call start, or
 * stop while a child runs: those would wait for the very thread they are on.
 */
#include "engine/V2rayProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace velqor::proxycore {

namespace {

// Bounds both line lists, so a talkative child cannot make them grow; the oldest line goes first.
constexpr std::size_t kLastLines = 8;
constexpr std::chrono::milliseconds kGraceBeforeKill{1000};
// Lines written this long before the end of output are the dying words.
constexpr std::chrono::milliseconds kDyingWords{1000};

// A record about one connection: its message starts with the session's
// number, "[1234567890] ".
bool aboutAConnection(const std::string& line) {
    // "[1234567890] text" matches, and so does the shortest form "[1]". "[]" and "[abc]" do not,
    // because at least one digit must stand directly before the bracket.
    const auto message = EngineLine::messageOf(line);
    if (message.size() < 3 || message[0] != '[') {
        return false;
    }
    std::size_t at = 1;
    while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at])) != 0) {
        ++at;
    }
    return at > 1 && at < message.size() && message[at] == ']';
}

bool saysStarted(const std::string& line) {
    // Matches a warning such as "v2ray.com/core: V2Ray 4.34 started", whatever version stands in
    // the middle. The level is part of the test, so v2ray must run at a log level that still
    // prints warnings.
    const auto message = EngineLine::messageOf(line);
    constexpr std::string_view kStarted = " started";
    return EngineLine::levelOf(line) == EngineLine::Level::warning &&
           message.rfind("v2ray.com/core: V2Ray ", 0) == 0 && message.size() > kStarted.size() &&
           message.substr(message.size() - kStarted.size()) == kStarted;
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    // Directories usually carry the execute bit as well, hence the test for a regular file. stat
    // follows symbolic links, so a link to the program is accepted.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Writes all of `data` to the pipe `fd`; false when the reader went away.
bool writeAll(int fd, const std::string& data) {
    // A pipe may take only part of a large configuration, so the loop goes on from what was
    // written; an interrupted write is simply repeated.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Takes a SIGPIPE raised by a write to a closed pipe off this thread, where
// it is blocked, so that it does not stay pending.
void discardPendingSigpipe() {
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    const timespec none{0, 0};
    // The zero timeout makes this a poll: it collects a pending signal and returns at once when
    // there is none.
    while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {
    }
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) {
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return std::string("signal ") + strsignal(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

}  // namespace

V2rayProcess::V2rayProcess(std::string executable) : executable_(std::move(executable)) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    supervisor_ = std::thread([this] { supervise(); });
}

V2rayProcess::~V2rayProcess() {
    {
        // quit also ends a running child, since supervise sends every command but spawn to
        // killChild. The eventfd may be closed only after the join, as the thread polls it until
        // then. No start or stop may be under way, because this path does not take operation_.
        std::unique_lock lock(mutex_);
        command_ = Command::quit;
        commandDone_ = false;
    }
    wake();
    supervisor_.join();
    close(wakeFd_);
}

void V2rayProcess::setHandlers(OutputHandler output, ExitHandler exit) {
    std::lock_guard lock(mutex_);
    output_ = std::move(output);
    exit_ = std::move(exit);
}

std::string V2rayProcess::findExecutable() {
    // A chosen path is final: when it is no executable file the result is "", and the PATH is not
    // searched.
    if (const char* chosen = std::getenv("VELQOR_V2RAY"); chosen != nullptr && *chosen != '\0') {
        return isExecutableFile(chosen) ? std::string(chosen) : std::string();
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry traditionally means the current folder; it is skipped, so
        // "/opt/bin::/usr/bin" searches two folders.
        if (folder.empty()) {
            continue;
        }
        const auto candidate = folder + "/v2ray";
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

pid_t V2rayProcess::pid() const {
    std::lock_guard lock(mutex_);
    return pid_;
}

// The eventfd only ends the poll; what to do stands in command_. Several wakes before the next
// read add up in the counter and are cleared by that one read.
void V2rayProcess::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
}

// Needs the lock held, and released by the wait so that the supervisor can work. commandDone_ is
// the condition because changed_ is also notified when the child starts or exits. There is one
// command slot, which is why start and stop take operation_ first.
void V2rayProcess::runCommand(std::unique_lock<std::mutex>& lock, Command command) {
    command_ = command;
    commandDone_ = false;
    wake();
    changed_.wait(lock, [this] { return commandDone_; });
}

std::string V2rayProcess::start(const std::string& config, std::chrono::milliseconds limit) {
    std::lock_guard operation(operation_);
    std::unique_lock lock(mutex_);
    if (pid_ != 0) {
        return "v2ray is already running";
    }
    config_ = config;
    // Returns once the child is forked and the configuration has been written, or with spawnError_
    // set; only then is the stored copy cleared.
    runCommand(lock, Command::spawn);
    config_.clear();
    if (!spawnError_.empty()) {
        return spawnError_;
    }
    // Either event ends the wait early. started_ is looked at first: a child that started and then
    // died at once counts as a successful start, and its end is reported through the exit handler.
    const bool settled = changed_.wait_for(lock, limit, [this] { return started_ || exited_; });
    if (started_) {
        return {};
    }
    // Taken before the kill, so that lines v2ray writes while shutting down do not mix with the
    // reason it hung. Only the timeout needs a kill; a child that exited was already reaped.
    std::string words = lastWordsLocked();
    if (!settled) {
        runCommand(lock, Command::kill);
        return "v2ray did not start within " + std::to_string(limit.count()) + " ms" +
               (words.empty() ? std::string() : ": " + words);
    }
    return "v2ray exited (" + exitStatus_ + ")" + (words.empty() ? std::string() : ": " + words);
}

void V2rayProcess::stop() {
    std::lock_guard operation(operation_);
    std::unique_lock lock(mutex_);
    if (pid_ == 0) {
        return;
    }
    runCommand(lock, Command::kill);
}

std::string V2rayProcess::lastWordsLocked() const {
    std::string words;
    const auto add = [&](const std::string& line) {
        if (!aboutAConnection(line)) {
            words += (words.empty() ? "" : " | ") + line;
        }
    };
    // Before the start message everything kept may explain the failure. Afterwards only lines read
    // within the last second count: with the end at 13.0 s, one from 12.4 s is included and one
    // from 11.9 s is not.
    if (!started_) {
        for (const auto& line : startLines_) {
            add(line);
        }
        return words;
    }
    const auto since = endedAt_ - kDyingWords;
    for (const auto& said : recentLines_) {
        if (said.at >= since) {
            add(said.line);
        }
    }
    return words;
}

void V2rayProcess::supervise() {
    // A write to a child that already ended must not raise SIGPIPE in the
    // host process; it is blocked on this thread only.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, nullptr);

    std::unique_lock lock(mutex_);
    for (;;) {
        // pid_ and outputFd_ change only on this thread, so it can poll without the lock. Without
        // a child outputFd_ is -1 and only the eventfd is watched.
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {outputFd_, POLLIN, 0}};
        lock.unlock();
        const int ready = poll(fds, outputFd_ >= 0 ? 2 : 1, -1);
        lock.lock();
        if (ready < 0 && errno != EINTR) {
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
        }
        if (outputFd_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            if (drainOutput(lock)) {
                // An end before the start message is returned by start() instead, so the handler
                // hears only of a running child that ended by itself. Reaping comes first because
                // it fills exitStatus_ and lets pid() answer 0 by the time the handler runs.
                const bool report = started_ && !stopping_;
                reapLocked(lock);
                if (report && exit_) {
                    const auto words =
                        "v2ray exited (" + exitStatus_ + ")" +
                        (lastWordsLocked().empty() ? std::string() : ": " + lastWordsLocked());
                    // A copy is called, since setHandlers may replace exit_ while the lock is
                    // released.
                    auto handler = exit_;
                    lock.unlock();
                    handler(words);
                    lock.lock();
                }
            }
        }
        const Command command = command_;
        if (command == Command::none) {
            continue;
        }
        command_ = Command::none;
        if (command == Command::spawn) {
            spawnLocked(lock);
        } else {
            killChild(lock);
        }
        commandDone_ = true;
        changed_.notify_all();
        if (command == Command::quit) {
            return;
        }
    }
}

void V2rayProcess::spawnLocked(std::unique_lock<std::mutex>& lock) {
    // Whatever the previous child left is cleared; an old exited_ would make start() give up on
    // the new child at once.
    spawnError_.clear();
    started_ = false;
    exited_ = false;
    stopping_ = false;
    partialLine_ = {};
    startLines_.clear();
    recentLines_.clear();
    exitStatus_.clear();
    const std::string program = executable_.empty() ? findExecutable() : executable_;
    if (program.empty()) {
        spawnError_ = "v2ray is not installed (no v2ray on the PATH)";
        return;
    }
    int input[2];
    int output[2];
    // Close-on-exec keeps these ends out of programs started elsewhere in the host process. A
    // stray copy of the output's write end would hide the end of output that marks the child's
    // death.
    if (pipe2(input, O_CLOEXEC) != 0) {
        spawnError_ = std::string("cannot start v2ray: ") + std::strerror(errno);
        return;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        spawnError_ = std::string("cannot start v2ray: ") + std::strerror(errno);
        close(input[0]);
        close(input[1]);
        return;
    }
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-config"),
                               const_cast<char*>("stdin:"), nullptr};
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The kernel ties this signal to the thread that forked, not to the whole process. Forking
        // on the supervisor, which lives as long as this object, keeps the child from being killed
        // when a short-lived caller's thread ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);  // the parent ended before the signal was armed
        }
        // A group of its own: a terminal's Ctrl-C reaches the app, which
        // stops the core, and not the engine under it.
        setpgid(0, 0);
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        syscall(SYS_close_range, 3U, ~0U, 0U);
        // The signal mask survives fork and exec, so v2ray would otherwise inherit the
        // supervisor's blocked SIGPIPE.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program.c_str(), argv.data(), environ);
        // Reached only when execve failed. The closing output then ends the wait in start(), which
        // reports "exit code 127".
        _exit(127);
    }
    // The parent must drop the child's ends: with output[1] still open here, the end of output
    // would never arrive, and with input[0] open, a write to a dead child would not fail.
    close(input[0]);
    close(output[1]);
    if (child < 0) {
        spawnError_ = std::string("cannot start v2ray: ") + std::strerror(errno);
        close(input[1]);
        close(output[0]);
        return;
    }
    pid_ = child;
    outputFd_ = output[0];
    // drainOutput reads until nothing is left; on a blocking pipe its last read would hang with
    // the mutex held.
    fcntl(outputFd_, F_SETFL, fcntl(outputFd_, F_GETFL) | O_NONBLOCK);
    const std::string config = config_;
    // The write may block on a full pipe, so it runs without the lock and pid() stays answerable
    // meanwhile.
    lock.unlock();
    if (!writeAll(input[1], config)) {
        discardPendingSigpipe();
    }
    // Closing the pipe gives v2ray the end of file that completes its configuration.
    close(input[1]);
    lock.lock();
}

void V2rayProcess::killChild(std::unique_lock<std::mutex>& lock) {
    if (pid_ == 0) {
        return;
    }
    // SIGTERM first, then up to one second of reading on: this both notices the end and keeps a
    // child that is still writing from blocking on a full pipe. The time left is worked out anew
    // each round, so steady output cannot stretch the second.
    stopping_ = true;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kGraceBeforeKill;
    bool ended = false;
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd fd{outputFd_, POLLIN, 0};
        lock.unlock();
        poll(&fd, 1, static_cast<int>(left.count()));
        lock.lock();
        ended = drainOutput(lock);
    }
    if (!ended) {
        kill(pid_, SIGKILL);
    }
    reapLocked(lock);
}

// Returns true once the output has ended, false when it is merely empty for now. The lock is given
// up around the output handler, so a caller must not assume that state guarded by the mutex is
// unchanged afterwards.
bool V2rayProcess::drainOutput(std::unique_lock<std::mutex>& lock) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(outputFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        std::vector<EngineLine::Raw> raw;
        if (n <= 0) {
            // The last words may lack a line break; what is left of the line is passed on at the
            // end of output instead of being lost.
            if (!partialLine_.text.empty() || partialLine_.dropped != 0) {
                raw.push_back(std::exchange(partialLine_, {}));
            }
        } else {
            raw = EngineLine::split(partialLine_,
                                    std::string_view(buffer, static_cast<std::size_t>(n)));
        }
        std::vector<std::string> lines;
        const auto now = std::chrono::steady_clock::now();
        for (const auto& line : raw) {
            std::string safe = EngineLine::sanitize(line.text, line.dropped);
            // The start message itself goes into neither list, only to the output handler. Lines
            // before it serve a failed start, later ones explain an unexpected exit.
            if (!started_ && saysStarted(safe)) {
                started_ = true;
                changed_.notify_all();
            } else if (!started_) {
                startLines_.push_back(safe);
                if (startLines_.size() > kLastLines) {
                    startLines_.pop_front();
                }
            } else {
                recentLines_.push_back({now, safe});
                if (recentLines_.size() > kLastLines) {
                    recentLines_.pop_front();
                }
            }
            lines.push_back(std::move(safe));
        }
        if (!lines.empty() && output_) {
            auto handler = output_;
            lock.unlock();
            for (const auto& line : lines) {
                handler(line);
            }
            lock.lock();
        }
        if (n <= 0) {
            endedAt_ = now;
            return true;
        }
    }
}

void V2rayProcess::reapLocked(std::unique_lock<std::mutex>&) {
    if (pid_ == 0) {
        return;
    }
    int status = 0;
    // Until this wait the kernel keeps the process id reserved, so the kill calls above cannot hit
    // another process; pid_ is set to 0 right after for the same reason. It blocks with the mutex
    // held, so callers come here only after the end of output or a SIGKILL.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exitStatus_ = describeStatus(status);
    close(outputFd_);
    outputFd_ = -1;
    pid_ = 0;
    exited_ = true;
    changed_.notify_all();
}

}  // namespace velqor::proxycore
