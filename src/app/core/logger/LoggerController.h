#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/logger/ConsolePrinter.h"
#include "core/logger/InfraLogger.h"
#include "core/logger/LogPrinter.h"

namespace velqor {

// The fan-out printer: every record goes to the console, then to each named
// printer in the order they were added ("app": the app.log file printer,
// "analytics": the error-reporting sink while reporting is on).
//
// Start-up moves logging through three stages:
//   preInit()    console only, every level;
//   init(path)   console and the file at `path`, every level;
//   postInit()   console and the file, info and above.
//
// The log repository empties the file during start-up, after init(): the
// warnings and errors written before that (a preference file set aside, a
// failed migration) are kept and written again by restoreEarlyLines(), which
// start-up calls once the file was emptied.
class LoggerController : public LogPrinter, private InfraLogger<LoggerController> {
  public:
    using InfraLogger::logger;

    static constexpr auto analyticsPrinterName = "analytics";
    static constexpr auto appPrinterName = "app";

    static void preInit();
    static void init(const QString& path);
    static void postInit();
    // Writes the kept early warnings and errors to the file printer once
    // more, and keeps no more.
    static void restoreEarlyLines();

    // The most early records kept.
    static constexpr std::size_t maxEarlyRecords = 200;

    // The controller made by init(); null before init() has run.
    static LoggerController* instance();

    LoggerController(std::shared_ptr<ConsolePrinter> console,
                     std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> printers);

    void onLog(const LogRecord& record) override;

    // Registers `sink` as the "analytics" printer unless one is present.
    void addPrinter(std::shared_ptr<LogPrinter> sink);
    // Removes the printer registered under `name` (closing it when it is a
    // file printer); a missing name changes nothing.
    void removePrinter(const QString& name);

    std::vector<QString> printerNames() const;
    std::shared_ptr<LogPrinter> printerNamed(const QString& name) const;

    // Starts keeping the warnings and errors written from now on.
    void keepEarlyRecords();
    // The records kept, and keeps no more.
    std::vector<LogRecord> takeEarlyRecords();

  private:
    std::shared_ptr<ConsolePrinter> console_;
    bool keepingEarly_ = false;
    std::vector<LogRecord> early_;
    mutable std::mutex mutex_;
    std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> printers_;
};

}  // namespace velqor
