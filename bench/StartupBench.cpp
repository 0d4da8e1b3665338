#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// Start-up of the real `velqor`: launched offscreen with its own temporary
// data, configuration and temp folders, as on a first run. Measures, from the
// launch, the time until the log line "bootstrap took" and until the first
// frame rendered after it (reported by the scene graph's render-loop timing
// category), and the process's peak resident memory.
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Launch {
    std::optional<double> bootstrapMs;
    std::optional<double> firstFrameMs;
    double peakRssMiB = 0;
};

fs::path executableDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "velqor-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

std::vector<std::string> childEnvironment(const std::string& sandbox) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto name = text.substr(0, text.find('='));
        if (name.rfind("XDG_", 0) == 0 || name == "TMPDIR" || name == "HOME" ||
            name == "QT_QPA_PLATFORM" || name == "QT_LOGGING_RULES") {
            continue;
        }
        variables.push_back(text);
    }
    for (const char* folder : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const auto path = fs::path(sandbox) / folder;
        fs::create_directories(path);
        variables.push_back(std::string(folder) + "=" + path.string());
    }
    variables.push_back("HOME=" + sandbox);
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("VELQOR_SECURE_STORE=memory");
    variables.push_back("VELQOR_ELEVATION=none");
    variables.push_back("QT_LOGGING_RULES=qt.scenegraph.time.renderloop.debug=true");
    return variables;
}

Launch launchOnce(const fs::path& executable, int limitMs) {
    Launch launch;
    const auto sandbox = makeTempDir();
    auto environment = childEnvironment(sandbox);
    std::vector<char*> envp;
    for (auto& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0) {
        return launch;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string program = executable.string();
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    const auto started = Clock::now();
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return launch;
    }

    std::string pending;
    const auto deadline = started + std::chrono::milliseconds(limitMs);
    while (!launch.firstFrameMs && Clock::now() < deadline) {
        pollfd fd{output[0], POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[4096];
        const auto count = read(output[0], buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        const double now =
            std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        pending.append(buffer, static_cast<std::size_t>(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const auto line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!launch.bootstrapMs && line.find("bootstrap took [") != std::string::npos) {
                launch.bootstrapMs = now;
            } else if (launch.bootstrapMs && !launch.firstFrameMs &&
                       line.find("qt.scenegraph.time.renderloop") != std::string::npos) {
                launch.firstFrameMs = now;
            }
        }
    }
    kill(child, SIGTERM);
    close(output[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    launch.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
    return launch;
}

void BM_StartupOffscreen(benchmark::State& state) {
    const auto executable = executableDir() / "velqor";
    double bootstrap = 0;
    double frame = 0;
    double memory = 0;
    int complete = 0;
    for (auto _ : state) {
        const auto launch = launchOnce(executable, 30000);
        if (!launch.bootstrapMs || !launch.firstFrameMs) {
            state.SkipWithError("velqor did not reach its first frame within 30 s");
            break;
        }
        state.SetIterationTime(*launch.firstFrameMs / 1000.0);
        bootstrap += *launch.bootstrapMs;
        frame += *launch.firstFrameMs;
        memory = std::max(memory, launch.peakRssMiB);
        ++complete;
    }
    if (complete > 0) {
        state.counters["bootstrap_took_ms"] = bootstrap / complete;
        state.counters["first_frame_ms"] = frame / complete;
        state.counters["peak_rss_MiB"] = memory;
    }
}
BENCHMARK(BM_StartupOffscreen)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
