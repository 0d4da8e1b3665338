#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// Start-up of the real `velqor` beside the floor program `velqor-floor` (the
// smallest Material window with the same libraries), both launched offscreen
// with their own temporary data, configuration and temp folders, as on a
// first run, one after the other in each round. Measured from the launch: the
// time until the first frame (reported by the scene graph's render-loop timing
// category; for `velqor`, the first one after the log line "bootstrap took"),
// the process's peak resident memory up to that frame, and for `velqor` the
// time that line gives. The report sets `velqor` against the floor and against
// its targets. The peak up to the end of the process (which includes quitting
// on the signal that ends it) is shown beside, for information.
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Targets: what `velqor` may cost beyond the toolkit itself.
constexpr double kBootstrapTargetMs = 150;
constexpr double kFirstFrameRatioTarget = 1.3;
constexpr double kExtraMemoryTargetMiB = 15;
constexpr int kLaunchLimitMs = 30000;

struct Launch {
    std::optional<double> bootstrapTookMs;  // the figure of the "bootstrap took" line
    std::optional<double> firstFrameMs;
    double peakRssMiB = 0;      // up to the first frame
    double exitPeakRssMiB = 0;  // up to the end of the process
    bool coreStarted = false;   // velqor set the core up itself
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
    for (const char* folder :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const auto path = fs::path(sandbox) / folder;
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all);
        variables.push_back(std::string(folder) + "=" + path.string());
    }
    variables.push_back("HOME=" + sandbox);
    variables.push_back("QT_QPA_PLATFORM=offscreen");
    variables.push_back("VELQOR_SECURE_STORE=memory");
    variables.push_back("VELQOR_ELEVATION=none");
    variables.push_back("QT_LOGGING_RULES=qt.scenegraph.time.renderloop.debug=true");
    return variables;
}

// The figure of a line "... bootstrap took [<ms>ms]", if it is one.
std::optional<double> bootstrapFigure(const std::string& line) {
    static const std::string marker = "bootstrap took [";
    const auto at = line.find(marker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const char* digits = line.c_str() + at + marker.size();
    const double value = std::strtod(digits, &end);
    if (end == digits) {
        return std::nullopt;
    }
    return value;
}

// The peak resident memory so far of a running process ("VmHWM"), if it can
// be read (not once the process has ended).
std::optional<double> peakSoFarMiB(pid_t process) {
    FILE* status = std::fopen(("/proc/" + std::to_string(process) + "/status").c_str(), "r");
    if (status == nullptr) {
        return std::nullopt;
    }
    std::optional<double> peak;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        long kib = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) {
            peak = static_cast<double>(kib) / 1024.0;
            break;
        }
    }
    std::fclose(status);
    return peak;
}

// Runs `executable` until its first frame (after its bootstrap line when
// `bootstraps`), reads its peak resident memory so far, then ends it and
// reads its peak over its whole life.
Launch launchOnce(const fs::path& executable, bool bootstraps) {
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

    bool bootstrapSeen = !bootstraps;
    std::string pending;
    const auto deadline = started + std::chrono::milliseconds(kLaunchLimitMs);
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
            if (!bootstrapSeen) {
                if (line.find("] core started") != std::string::npos) {
                    launch.coreStarted = true;
                } else if (const auto figure = bootstrapFigure(line)) {
                    launch.bootstrapTookMs = figure;
                    bootstrapSeen = true;
                }
            } else if (!launch.firstFrameMs &&
                       line.find("qt.scenegraph.time.renderloop") != std::string::npos) {
                launch.firstFrameMs = now;
            }
        }
    }
    // Held still while its peak so far is read; the floor may have quit by
    // itself already, and then its whole life is its start-up.
    kill(child, SIGSTOP);
    const auto firstFramePeak = peakSoFarMiB(child);
    kill(child, SIGTERM);
    kill(child, SIGCONT);
    close(output[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    launch.exitPeakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    launch.peakRssMiB = firstFramePeak.value_or(launch.exitPeakRssMiB);
    std::error_code ignored;
    fs::remove_all(sandbox, ignored);
    return launch;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double maximum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

void BM_StartupBesideFloor(benchmark::State& state) {
    const auto directory = executableDir();
    std::vector<double> floorFrames, floorMemory, frames, memory, exitMemory, bootstraps;
    for (auto _ : state) {
        const auto floor = launchOnce(directory / "velqor-floor", false);
        const auto launch = launchOnce(directory / "velqor", true);
        if (!floor.firstFrameMs) {
            state.SkipWithError("velqor-floor did not reach its first frame within 30 s");
            break;
        }
        if (!launch.bootstrapTookMs || !launch.firstFrameMs) {
            state.SkipWithError("velqor did not reach its first frame within 30 s");
            break;
        }
        if (!launch.coreStarted) {
            state.SkipWithError(
                "velqor did not start the core itself (another program answers on its port): "
                "the figures would leave out the core's set-up");
            break;
        }
        state.SetIterationTime(*launch.firstFrameMs / 1000.0);
        floorFrames.push_back(*floor.firstFrameMs);
        floorMemory.push_back(floor.peakRssMiB);
        frames.push_back(*launch.firstFrameMs);
        memory.push_back(launch.peakRssMiB);
        exitMemory.push_back(launch.exitPeakRssMiB);
        bootstraps.push_back(*launch.bootstrapTookMs);
    }
    if (frames.empty()) {
        return;
    }
    const double floorFrame = median(floorFrames);
    const double frame = median(frames);
    const double bootstrap = median(bootstraps);
    const double floorPeak = maximum(floorMemory);
    const double peak = maximum(memory);
    const double exitPeak = maximum(exitMemory);
    const double ratio = floorFrame > 0 ? frame / floorFrame : 0;
    const double extra = peak - floorPeak;
    const bool bootstrapMet = bootstrap <= kBootstrapTargetMs;
    const bool frameMet = ratio > 0 && ratio <= kFirstFrameRatioTarget;
    const bool memoryMet = extra <= kExtraMemoryTargetMiB;

    state.counters["floor_first_frame_ms"] = floorFrame;
    state.counters["first_frame_ms"] = frame;
    state.counters["first_frame_ratio"] = ratio;
    state.counters["bootstrap_took_ms"] = bootstrap;
    state.counters["floor_peak_rss_MiB"] = floorPeak;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["extra_rss_MiB"] = extra;
    state.counters["peak_rss_to_exit_MiB"] = exitPeak;
    state.counters["targets_met"] = bootstrapMet && frameMet && memoryMet ? 1 : 0;

    std::fprintf(stderr,
                 "\nstart-up over %zu rounds (times: median; memory: peak)\n"
                 "                              floor    velqor   velqor/floor  target\n"
                 "first frame (ms)          %9.0f %9.0f   x%-10.2f  <= x%.1f  %s\n"
                 "peak resident (MiB)       %9.1f %9.1f   %+-10.1f   <= %+.0f   %s\n"
                 "\"bootstrap took\" (ms)             %9.0f                 <= %.0f   %s\n"
                 "peak resident up to the end, quitting included (MiB): %.1f\n\n",
                 frames.size(), floorFrame, frame, ratio, kFirstFrameRatioTarget, verdict(frameMet),
                 floorPeak, peak, extra, kExtraMemoryTargetMiB, verdict(memoryMet), bootstrap,
                 kBootstrapTargetMs, verdict(bootstrapMet), exitPeak);
}
BENCHMARK(BM_StartupBesideFloor)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
