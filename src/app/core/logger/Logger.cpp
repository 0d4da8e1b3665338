#include "core/logger/Logger.h"

#include <QHash>
#include <cstdio>
#include <memory>

namespace velqor {

// Interim sink until the logger controller lands: one line on stdout.
namespace {
void print(const char* level, const QString& name, const QString& message) {
    std::fprintf(stdout, "[%s] [%s] %s\n", level, qPrintable(name), qPrintable(message));
}
}  // namespace

Logger& Logger::named(const QString& name) {
    static QHash<QString, std::shared_ptr<Logger>> loggers;
    auto& slot = loggers[name];
    if (!slot) {
        slot = std::make_shared<Logger>(name);
    }
    return *slot;
}

void Logger::debug(const QString& m, const std::optional<AnyError>&, const QString&) const {
    print("DEBUG", name_, m);
}
void Logger::info(const QString& m, const std::optional<AnyError>&, const QString&) const {
    print("INFO", name_, m);
}
void Logger::warning(const QString& m, const std::optional<AnyError>&, const QString&) const {
    print("WARNING", name_, m);
}
void Logger::error(const QString& m, const std::optional<AnyError>&, const QString&) const {
    print("ERROR", name_, m);
}

}  // namespace velqor
