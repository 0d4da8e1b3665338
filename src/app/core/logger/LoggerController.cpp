/*
 * Passes each log record to the console and then to a list of named printers, and reconfigures
 * LogRoot as start-up proceeds. init() fills the process-wide slot that restoreEarlyLines(),
 * postInit() and instance() read, so it comes before them. One mutex guards the printer list and
 * the kept early records; printers are called with it released.
 */
#include "core/logger/LoggerController.h"

#include "core/logger/FileLogPrinter.h"
#include "core/logger/LogRoot.h"

namespace velqor {

namespace {
std::shared_ptr<LoggerController>& instanceSlot() {
    // Never deleted, so its reference keeps the controller alive through static destruction.
    static auto* slot = new std::shared_ptr<LoggerController>();
    return *slot;
}
}  // namespace

void LoggerController::preInit() {
    LogRoot::configure(LoggerLevel::all, std::make_shared<ConsolePrinter>());
}

void LoggerController::init(const QString& path) {
    auto file = std::make_shared<FileLogPrinter>(path);
    auto controller = std::make_shared<LoggerController>(
        std::make_shared<ConsolePrinter>(),
        std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>>{
            {QString::fromLatin1(appPrinterName), std::move(file)}});
    // Keeping starts before LogRoot gets the controller, so the first warning that reaches it is
    // already kept.
    controller->keepEarlyRecords();
    // Copied here and moved on the next line: the slot and LogRoot share ownership.
    instanceSlot() = controller;
    LogRoot::configure(LoggerLevel::all, std::move(controller));
}

void LoggerController::restoreEarlyLines() {
    const auto controller = instanceSlot();
    if (!controller) {
        return;
    }
    const auto file = controller->printerNamed(QString::fromLatin1(appPrinterName));
    // Taking the records ends the keeping even when there is no file printer, and the records are
    // then dropped. They go straight to the file, not through onLog(), so the console does not
    // show them twice.
    for (const auto& record : controller->takeEarlyRecords()) {
        if (file) {
            file->onLog(record);
        }
    }
}

void LoggerController::keepEarlyRecords() {
    std::lock_guard lock(mutex_);
    keepingEarly_ = true;
}

std::vector<LogRecord> LoggerController::takeEarlyRecords() {
    std::lock_guard lock(mutex_);
    keepingEarly_ = false;
    // Leaves early_ empty, so a second call returns nothing.
    return std::exchange(early_, {});
}

void LoggerController::postInit() {
    // Stack traces are never added automatically: a record carries one only
    // when its caller passed it.
    LogRoot::configure(LoggerLevel::info, instanceSlot());
}

LoggerController* LoggerController::instance() {
    return instanceSlot().get();
}

LoggerController::LoggerController(
    std::shared_ptr<ConsolePrinter> console,
    std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> printers)
    : console_(std::move(console)), printers_(std::move(printers)) {}

void LoggerController::onLog(const LogRecord& record) {
    console_->onLog(record);
    std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> printers;
    {
        std::lock_guard lock(mutex_);
        printers = printers_;  // a printer may add or remove printers meanwhile
        // Once early_ holds 200 records, later ones are still printed but not kept: the oldest
        // survive.
        if (keepingEarly_ && record.level >= LoggerLevel::warning &&
            early_.size() < maxEarlyRecords) {
            early_.push_back(record);
        }
    }
    // Runs on the copy without the lock, so a printer that changes the list from its onLog() does
    // not block on mutex_. The copied pointers keep a printer alive if it is removed meanwhile.
    for (const auto& [name, printer] : printers) {
        printer->onLog(record);
    }
}

void LoggerController::addPrinter(std::shared_ptr<LogPrinter> sink) {
    const auto name = QString::fromLatin1(analyticsPrinterName);
    // Logged before locking, because the record can come back through onLog(), which takes the
    // same non-recursive mutex. removePrinter() keeps the same order.
    logger().debug(QStringLiteral("adding [%1] printer").arg(name));
    std::lock_guard lock(mutex_);
    for (const auto& entry : printers_) {
        if (entry.first == name) {
            return;
        }
    }
    printers_.emplace_back(name, std::move(sink));
}

void LoggerController::removePrinter(const QString& name) {
    logger().debug(QStringLiteral("removing [%1] printer").arg(name));
    std::shared_ptr<LogPrinter> removed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = printers_.begin(); it != printers_.end(); ++it) {
            if (it->first == name) {
                // Moved out so that closing the file, and releasing the printer, happens after the
                // lock is given up.
                removed = std::move(it->second);
                printers_.erase(it);
                break;
            }
        }
    }
    // A dynamic_cast of null gives null, so an unknown name is skipped here just like a printer of
    // another type.
    if (auto* file = dynamic_cast<FileLogPrinter*>(removed.get())) {
        file->dispose();
    }
}

std::vector<QString> LoggerController::printerNames() const {
    std::lock_guard lock(mutex_);
    std::vector<QString> names;
    names.reserve(printers_.size());
    for (const auto& entry : printers_) {
        names.push_back(entry.first);
    }
    return names;
}

std::shared_ptr<LogPrinter> LoggerController::printerNamed(const QString& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : printers_) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return nullptr;
}

}  // namespace velqor
