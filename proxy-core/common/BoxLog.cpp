/*
 * Appends log records to a file under the working directory, opening and closing it for each
 * record. Until a directory is set, records are dropped. One mutex guards both the directory and
 * the writing, so lines from several threads do not mix.
 */
#include "common/BoxLog.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace velqor::proxycore {

void BoxLog::setWorkingDir(const std::string& workingDir) {
    std::lock_guard lock(mutex_);
    workingDir_ = workingDir;
}

std::string BoxLog::path() const {
    std::lock_guard lock(mutex_);
    return workingDir_.empty() ? std::string()
                               : (std::filesystem::path(workingDir_) / "box.log").string();
}

void BoxLog::append(const tvcore::LogMessage& record) {
    // path() locks mutex_ itself, so it has to finish before the lock below: one thread cannot
    // take a std::mutex twice.
    const std::string file = path();
    if (file.empty()) {
        return;
    }
    const std::time_t seconds = static_cast<std::time_t>(record.time().seconds());
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &parts);
    char millis[8];
    // Whole milliseconds, cut and not rounded: 45999999 ns gives ".045Z".
    std::snprintf(millis, sizeof millis, ".%03dZ", record.time().nanos() / 1000000);

    std::lock_guard lock(mutex_);
    std::error_code ignored;
    std::filesystem::create_directories(workingDir_, ignored);
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << stamp << millis << ' ' << tvcore::LogLevel_Name(record.level()) << ' '
        << record.message() << '\n';
}

}  // namespace velqor::proxycore
