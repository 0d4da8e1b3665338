#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/EngineLine.h"

namespace velqor::proxycore {

// One v2ray child at a time, reading its configuration from standard input.
// Every child is forked by one supervisor thread that lives as long as this
// object: the kernel's parent-death signal follows the thread that forked,
// so a child forked from a short-lived request thread would be killed when
// that thread ends. The child also dies with this process. The supervisor
// forwards the child's output line by line, made safe (EngineLine), and
// reaps it; when a child that had started exits without being stopped, the
// exit handler hears how it ended and its last words: only what it wrote
// while it was dying, never what it logged about connections before.
class V2rayProcess {
  public:
    using OutputHandler = std::function<void(const std::string& line)>;
    using ExitHandler = std::function<void(const std::string& words)>;

    // `executable`: the v2ray program; "" finds it (see findExecutable).
    explicit V2rayProcess(std::string executable = {});
    ~V2rayProcess();
    V2rayProcess(const V2rayProcess&) = delete;
    V2rayProcess& operator=(const V2rayProcess&) = delete;

    // Set before the first start.
    void setHandlers(OutputHandler output, ExitHandler exit);

    // Starts a child on `config`; "" once it reports that it started, else
    // why not, in its own words (no child is left then).
    std::string start(const std::string& config, std::chrono::milliseconds limit);
    // Ends the child (if any) and reaps it; its exit is not reported.
    void stop();
    // The running child's process id, or 0.
    pid_t pid() const;

    // VELQOR_V2RAY when set, otherwise "v2ray" on the PATH; "" when none.
    static std::string findExecutable();

  private:
    enum class Command { none, spawn, kill, quit };

    void supervise();
    void spawnLocked(std::unique_lock<std::mutex>& lock);
    void killChild(std::unique_lock<std::mutex>& lock);
    // Reads what the child wrote; true at its end of output.
    bool drainOutput(std::unique_lock<std::mutex>& lock);
    void reapLocked(std::unique_lock<std::mutex>& lock);
    // What the child said while starting (before it started) or dying
    // (shortly before its end), without records about single connections.
    std::string lastWordsLocked() const;
    void wake();
    void runCommand(std::unique_lock<std::mutex>& lock, Command command);

    std::string executable_;
    OutputHandler output_;
    ExitHandler exit_;

    std::mutex operation_;  // one start or stop at a time
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Command command_ = Command::none;
    bool commandDone_ = false;
    std::string config_;
    std::string spawnError_;

    pid_t pid_ = 0;
    int outputFd_ = -1;
    bool started_ = false;
    bool exited_ = false;
    bool stopping_ = false;
    EngineLine::Raw partialLine_;
    std::deque<std::string> startLines_;
    struct Said {
        std::chrono::steady_clock::time_point at;
        std::string line;
    };
    std::deque<Said> recentLines_;
    std::chrono::steady_clock::time_point endedAt_;  // of its output
    std::string exitStatus_;

    int wakeFd_ = -1;
    std::thread supervisor_;
};

}  // namespace velqor::proxycore
